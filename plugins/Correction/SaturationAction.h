#pragma once
// Scales each channel's distance from the pixel's grey level by one factor,
// through a table by grey level and channel value.
#include "engine/core/Action.h"

#include <cstdint>
#include <vector>

class SaturationAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  double saturation = 1.0;        // the factor (1 + value)²
  std::vector<uint8_t> transfer;  // [g * 256 + v]
};
