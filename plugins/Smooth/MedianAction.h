#pragma once
// The median of every channel, alpha included, over a rectangular window,
// the centre counted `weight` times; the window slides along the row over
// per-channel histograms of two resolutions (16 coarse and 256 fine bins),
// so a pixel's cost does not grow with the window's area. For an even
// count it is the upper of the two middle values.
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

#include <cstdint>
#include <memory>

class MedianAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void postEndExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  template <int P>
  void median(uint8_t* pixels, uint8_t* window, int x, int y, int count);

  HVMeasurementUnit xSize{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit ySize{0.0, HVMeasurementUnit::point};
  int weight = 1;
  int64_t threshold = 0;
  int xr = 1, yr = 1, xr2 = 0, yr2 = 0;
  int width = 0, height = 0;  // buffer row length (pixels) and rows
  std::unique_ptr<uint8_t[]> rgbArray, cmykArray;
};
