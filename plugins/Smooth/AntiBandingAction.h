#pragma once
// Removes the steps of a gradient stored with too few levels: every
// channel becomes the mean of those neighbours in a square window whose
// value lies within the tolerance of the pixel's own, with 8 fractional
// bits, and the fraction is ordered-dithered with the module's matrix, so
// the local average follows the smooth mean. Edges, where neighbours differ
// by more than the tolerance, stay sharp. The dedither is the same with a
// smaller window and a larger tolerance.
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

#include <cstdint>
#include <memory>

class AntiBandingAction : public Action {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void postEndMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  template <int P>
  void filter(uint8_t* pixels, uint8_t* buffer, int x, int y, int count);

  HVMeasurementUnit size{0.0, HVMeasurementUnit::point};
  int window = 3;
  int level = 1;
  int rowPixels_ = 0;  // of one buffer row
  std::unique_ptr<uint8_t[]> rgba, cmyka;
};

class DeditherAction : public AntiBandingAction {};
