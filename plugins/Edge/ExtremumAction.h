#pragma once
// Sharpening by order statistics: every pixel becomes whichever of the
// darkest and the brightest pixel of its window lies closer to the window's
// opacity-weighted mean brightness, so soft transitions snap to one side.
// An even size reaches one pixel further left (and down) than right (and up).
#include "EdgeWindow.h"
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

class ExtremumAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

 private:
  template <int P>
  void filter(uint8_t* pixels, int x, int y, int count);

  HVMeasurementUnit xSize{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit ySize{0.0, HVMeasurementUnit::point};
  int xr = 1, xr2 = 0, yr = 1, yr2 = 0;
  edge::WindowRows window_;
};
