#pragma once
// The Mandelbrot set: z -> z^2 + c from z_1 = c, c the pixel's point.
#include <cmath>

#include "FractalAction.h"

class MandelbrotAction : public FractalAction<MandelbrotAction> {
 public:
  // n + 1 - ln|z_n|^2 / ln 10^4 at the first n >= 1 with |z_n|^2 >= 10^4;
  // -1 when none below the limit escapes (so always with a limit of 1).
  double smoothValue(double u, double v) const {
    double x = u, y = v, xx = x * x, yy = y * y;
    for (int n = 1; n < count; ++n) {
      const double m = xx + yy;
      if (m >= 10000.0) return n + 1 - 0.10857362486075432 * std::log(m);
      y = 2 * x * y + v;
      x = xx - yy + u;
      xx = x * x, yy = y * y;
    }
    return -1.0;
  }
};

// The shared part is compiled once, with the module.
extern template class FractalAction<MandelbrotAction>;
