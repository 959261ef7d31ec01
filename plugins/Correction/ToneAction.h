#pragma once
// Scales each channel's distance from the pixel's grey level by one of six
// factors, chosen by the channel and the side of grey it lies on: red above
// and cyan below for red, green and magenta for green, blue and yellow for
// blue. Inks are toned as their complements.
#include "engine/core/Action.h"

#include <cstdint>
#include <vector>

class ToneAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  std::vector<uint8_t> transferR, transferG, transferB;  // [g * 256 + v]
  double red = 1, yellow = 1, green = 1, cyan = 1, blue = 1, magenta = 1;  // the factors
};
