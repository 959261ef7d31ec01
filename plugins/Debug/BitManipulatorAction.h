#pragma once
// Rebuilds every colour sample bit by bit: bit k of the result is the parity
// of the sample's bits that mask k selects (an 8 × 8 matrix over the
// two-element field). Alpha is untouched.
#include <array>

#include "engine/core/Action.h"

class BitManipulatorAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  std::array<int, 8> masks_{};
  std::array<uint8_t, 256> map_{};  // every sample value's result, built once a run
};
