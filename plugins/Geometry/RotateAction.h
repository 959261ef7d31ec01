#pragma once
// Turns the content about a centre inside the bounds: each result pixel is
// the interpolated source at the inversely turned position, stepped along
// the row by adding the cosine and sine. Quarter turns land on whole
// pixels, so they move pixels exactly, whatever the kernel.
#include "engine/Action.h"

#include <memory>

class PixelInterpolation;

class RotateAction : public Action {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  std::shared_ptr<PixelInterpolation> interpolator;
  int centerX = 0, centerY = 0;
  double offsetX = 0.5, offsetY = 0.5;  // the centre fractions
  double angle = 0;                     // radians, already negated
  int quarterTurns = -1;                // 0 to 3 for a multiple of 90 degrees, else -1

 private:
  template <class Pixel>
  void quarterRun(Pixel* pixels, int x, int y, int count);
  template <class Pixel>
  void turnRun(Pixel* pixels, int x, int y, int count);
};
