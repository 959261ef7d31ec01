#pragma once
// The affine map that takes three source points onto three destination
// points, solved directly for destination -> source, read through the
// interpolator with kernels widened for the map's shrinking.
#include "engine/core/Action.h"

#include <memory>

class PixelInterpolation;

class ThreePointMappingAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  // Refuses points whose destinations leave the map unsolvable.
  bool canWorkWithData(const ActionData& data) const override;
  std::string refusalReason(const ActionData& data) const override;
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  // Solves for the coefficients; false when the destination points leave
  // the system singular.
  bool solve();
  void readPoints(const ActionData& data);

  std::shared_ptr<PixelInterpolation> interpolator;
  double x0 = 0, y0 = 0, u0 = 0, v0 = 0, x1 = 0, y1 = 0, u1 = 0, v1 = 0, x2 = 0, y2 = 0, u2 = 0, v2 = 0;
  double a11 = 1, a12 = 0, a21 = 0, a22 = 1;

 private:
  template <class Pixel>
  void mapRun(Pixel* pixels, int x, int y, int count);
};
