#pragma once
// A circular gradient around a centre given as a fraction of the bounds:
// the centre gets the palette's first entry, the bounds corner farthest
// from it the last. One square root per pixel.
#include "TexturePalette.h"
#include "engine/core/Action.h"

class RadialGradientAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  double offsetX = 0, offsetY = 0;
  int centerX = 0, centerY = 0;
  double r = 0;  // palette entries per pixel of distance
  TexturePalette palette;

 private:
  template <class Pixel>
  void serve(Pixel* pixels, int x, int y, int count) const;
};
