#pragma once
// Unsharp masking over the five-tap binomial blur: every colour value moves
// away from its blurred value by the strength, through a 256 × 256 table
// built once per run; differences up to the noise level stay, changes are
// limited to the largest change. Alpha is never changed.
#include "engine/core/SeparableConvolutionAction.h"

#include <array>
#include <cstdint>

class SharpAction : public SeparableConvolutionAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  double kernelWidth() override { return 5; }
  double horizontalKernelAt(double offset) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  // [source × 256 + blurred], filled before the first row.
  const std::array<uint8_t, 65536>& transferTable() const { return transfer; }

 private:
  template <class Pixel>
  void pass(Pixel* pixels, int x, int y, int count);

  double minChange = 0, maxChange = 0, strength = 0;
  std::array<uint8_t, 65536> transfer{};
};
