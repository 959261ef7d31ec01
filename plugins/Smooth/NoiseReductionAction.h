#pragma once
// Noise reduction: each colour value moves towards its 5 × 5 binomial mean
// as far as the difference looks like noise. Differences up to `fade` move
// by `reduction`, differences above `level` stay, with a linear fade
// between; one table look-up per colour byte.
#include "engine/core/SeparableConvolutionAction.h"

#include <array>
#include <cstdint>
#include <vector>

class NoiseReductionAction : public SeparableConvolutionAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  double kernelWidth() override { return 5; }
  double horizontalKernelAt(double offset) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  int noiseLevel() const { return level; }
  int fadeLevel() const { return fade; }
  // [source × 256 + blurred], filled before the first row.
  const std::array<uint8_t, 65536>& transferTable() const { return transfer; }

 private:
  template <class Pixel>
  void pass(Pixel* pixels, int x, int y, int count);

  int level = 0, fade = 0;
  double reduction = 0;
  std::array<uint8_t, 65536> transfer{};
};
