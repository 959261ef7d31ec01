#pragma once
// Scatters the image: every pixel is a whole source pixel taken from a
// pseudo-random place in a rectangle around it. The offset depends only on
// the pixel's position, so the result is the same however rows are split.
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

class DiffusionAction : public Action {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  template <class Pixel>
  void scatter(Pixel* pixels, int x, int y, int count);

  HVMeasurementUnit distanceX{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit distanceY{0.0, HVMeasurementUnit::point};
  int xr = 1, yr = 1;
};
