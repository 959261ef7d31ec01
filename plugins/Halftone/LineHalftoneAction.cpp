/*
 * Sets each threshold by the distance across the screen's lines, so it stays constant along the
 * screen direction.
 */
#include "LineHalftoneAction.h"

#include <cmath>

#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(LineHalftoneAction, Action)

double distanceToWhole(double t) {
  double f = std::fmod(t, 1.0);
  // fmod keeps the sign of its argument: -0.25 stays -0.25, becomes 0.75 here and ends as 0.25.
  if (f < 0) f += 1.0;
  return f > 0.5 ? 1.0 - f : f;
}

void LineHalftoneAction::buildMatrix(int* m, int w, int h, double p, double a) {
  const double ca = std::cos(a), sa = std::sin(a);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double u = i / p, v = j / p;
      // Distances of 0 … 0.5 period become thresholds 0 … 255.
      m[j * w + i] = int(HVRound(distanceToWhole(v * ca - u * sa) * 255.0 / 0.5));
    }
}
