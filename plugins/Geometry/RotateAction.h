#pragma once
// Turns the content about a centre inside the bounds: each result pixel is
// the interpolated source at the inversely turned position, stepped along
// the row by adding the cosine and sine. Quarter turns land on whole
// pixels, so they move pixels exactly, whatever the kernel.
#include "engine/core/Action.h"

#include <cstdint>
#include <memory>
#include <vector>

class PixelInterpolation;

class RotateAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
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
  // A slanted walk meets each source row over a few columns at a time, and
  // the row cache would read a row's growing window again at every step:
  // each row is read whole the first time the walk reaches it instead.
  template <class Pixel>
  void warmRows(double v0, double v1);
  std::vector<uint8_t> warmed_;       // per source row
  std::vector<CMYKAPixel> scratch_;   // one source row
  int reach_ = 0;                     // rows the vertical kernel reaches

  template <class Pixel>
  void quarterRun(Pixel* pixels, int x, int y, int count);
  template <class Pixel>
  void turnRun(Pixel* pixels, int x, int y, int count);
};
