#pragma once
// The Julia set of z -> z^2 + c for a fixed c, from each pixel's point.
#include <cmath>

#include "FractalAction.h"

class JuliaSetAction : public FractalAction<JuliaSetAction> {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // n + 1 - ln|z_n|^2 / ln 10^4 at the first n with |z_n|^2 >= 10^4; -1
  // when no step of the limit escapes.
  double smoothValue(double u, double v) const {
    double x = u, y = v, xx = x * x, yy = y * y;
    for (int n = 0; n < count; ++n) {
      const double m = xx + yy;
      if (m >= 10000.0) return n + 1 - std::log(m) / 9.21034;
      y = 2 * x * y + cy;
      x = xx - yy + cx;
      xx = x * x, yy = y * y;
    }
    return -1.0;
  }

  double cx = 0, cy = 0;
};

// The shared part is compiled once, with the module.
extern template class FractalAction<JuliaSetAction>;
