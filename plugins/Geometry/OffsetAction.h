#pragma once
// Shifts the content by a length in each direction. What fills the gap is
// the row cache's wrap mode: transparent black, the repeated edge, or
// (tiling) the part shifted out on the other side.
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

class OffsetAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  HVMeasurementUnit dx{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit dy{0.0, HVMeasurementUnit::point};
  int xOffset = 0, yOffset = 0;  // pixels
};
