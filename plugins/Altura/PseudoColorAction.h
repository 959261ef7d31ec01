#pragma once
// Pseudo colour: every pixel replaced by the colour a gradient holds at the
// pixel's weighted brightness (RGBA) or ink (CMYKA), through a palette of
// 1786 entries sampled from the gradient once per run.
#include <array>
#include <memory>

#include "engine/core/Action.h"

class HVColorSpread;

class PseudoColorAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  static constexpr int kEntries = 1786;

  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  std::shared_ptr<HVColorSpread> spread;
  std::array<RGBAPixel, kEntries> rgbaPalette{};
  std::array<CMYKAPixel, kEntries> cmykaPalette{};
};
