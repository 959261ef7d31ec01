#pragma once
// The colour-space modifier: rebuilds the main layer in RGB, CMYK or grey,
// with or without alpha, at another sample depth, with error diffusion
// when the depth drops. RGB and CMYK meet through the printing model.
#include "engine/core/LayerModifierEngine.h"
#include "raster/PixelRow.h"

#include <string>
#include <vector>

class ColorspaceEngine : public LayerModifierEngine {
 public:
  bool initWithEngineData(const EngineData& data) override;
  void preLaunchMainThread() override;
  void runEngine() override;

  static void convertRGBA(const RGBAPixel* from, CMYKAPixel* to, int count);
  static void convertCMYKA(const CMYKAPixel* from, RGBAPixel* to, int count);

 private:
  // One row in place, quantised to the result's depth; channels bytes a pixel.
  void ditherRow(uint8_t* samples, int channels, int row, int count);

  std::string space_;
  std::vector<int> dither_;  // six rows of errors, five a pixel, six pixels of margin a side
  int depth_ = 8, channels_ = 3, dithering_ = 0;
  bool alpha_ = false;
};
