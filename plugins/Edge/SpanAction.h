#pragma once
// Local contrast: every channel, alpha included, becomes 255 minus the
// range (largest minus smallest) of that channel over a disc around the
// pixel, giving dark lines where the image changes.
#include "EdgeWindow.h"
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

#include <vector>

class SpanAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

 private:
  template <int P>
  void filter(uint8_t* pixels, int x, int y, int count);

  int outer = 1;
  HVMeasurementUnit size{0.0, HVMeasurementUnit::point};
  edge::WindowRows window_;
  std::vector<uint8_t> map;  // s × s: 1 inside the disc
  // Per disc row: the runs of columns inside it, as (row, first, last).
  struct Run {
    int k, first, last;
  };
  std::vector<Run> runs_;
  std::vector<uint8_t> low_, high_;  // per byte of a piece of a span
};
