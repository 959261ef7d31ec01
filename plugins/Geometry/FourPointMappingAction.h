#pragma once
// The projective map that takes four source points onto four destination
// points (the eight-parameter homography, a[8] = 1), solved directly for
// destination -> source. Where the denominator nearly vanishes the result
// is transparent black.
#include "engine/core/Action.h"

#include <array>
#include <memory>

class PixelInterpolation;

class FourPointMappingAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  // Refuses points that leave the map unsolvable.
  bool canWorkWithData(const ActionData& data) const override;
  std::string refusalReason(const ActionData& data) const override;
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  // Solves for a; false (a the identity) when the system is singular.
  bool solve();
  void readPoints(const ActionData& data);

  std::shared_ptr<PixelInterpolation> interpolator;
  // X, Y, U, V of each point in turn.
  std::array<double, 16> points{};
  std::array<double, 9> a{1, 0, 0, 0, 1, 0, 0, 0, 1};

 private:
  template <class Pixel>
  void mapRun(Pixel* pixels, int x, int y, int count);
};
