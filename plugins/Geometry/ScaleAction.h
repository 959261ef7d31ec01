#pragma once
// Scales the content about a centre inside the bounds: one interpolated run
// per row, the kernels widened for factors below 1.
#include "engine/core/Action.h"

#include <memory>

class PixelInterpolation;

class ScaleAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  std::shared_ptr<PixelInterpolation> interpolator;
  double factorX = 1, factorY = 1;  // the factors themselves
  double scaleX = 1, scaleY = 1;    // their inverses
  double offsetX = 0.5, offsetY = 0.5;
  int centerX = 0, centerY = 0;
};
