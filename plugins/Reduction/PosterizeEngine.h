#pragma once
// The posterize modifier: learns a palette of a few colours by online
// clustering of random samples of the main layer, then maps every pixel to
// its nearest palette colour.
#include "ReductionEngine.h"

#include <array>
#include <cstdint>
#include <optional>

class PosterizeEngine : public ReductionEngine {
 public:
  bool initWithEngineData(const EngineData& data) override;
  void preLaunchMainThread() override;
  void runEngine() override;

  void initClusters();
  // One learning step for count pixels at time t (0 … 1 over the pass).
  void addRow(const RGBAPixel* pixels, int count, double t);
  void buildPalette();

 private:
  uint32_t seed_ = 0;
  std::optional<uint32_t> fixedSeed_;
  std::array<std::array<double, 3>, 256> cluster_{};
  double phase_ = 0, range_ = 0.5;
};
