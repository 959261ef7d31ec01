/*
 * Narrows a bracket around a minimum by comparing function values, without derivatives. The
 * golden-section search drops one outer segment per step and keeps one inner value, so a step
 * costs one call of f. The Brent search keeps the best point x with two earlier points w and v,
 * and tries a parabola through them before it falls back on a golden step.
 */
#include "engine/numerics/HVMinimisers.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMaxSteps = 96;
}

double HVGoldenSectionOptimization(double a, double b, double c, HVOptimizationFunction f, void* userData,
                                   double tolerance) {
  // C + R = 1 and R * R is about C, so the inner point that survives a cut already sits at a
  // golden position of the smaller bracket.
  constexpr double C = 0.38196601;
  constexpr double R = 0.61803399;
  double x0 = a, x1, x2, x3 = c;
  // The new point goes into the larger of the two segments.
  if (std::fabs(c - b) > std::fabs(b - a)) {
    x1 = b;
    x2 = b + C * (c - b);
  } else {
    x2 = b;
    x1 = b - C * (b - a);
  }
  double f1 = f(x1, userData);
  double f2 = f(x2, userData);
  for (int step = 0; step < kMaxSteps && tolerance * (std::fabs(x1) + std::fabs(x2)) < std::fabs(x2 - x0); ++step) {
    // With points 0, 0.382, 0.618, 1 and f2 lower, the bracket becomes 0.382 to 1 and the new x2
    // is 0.618 * 0.618 + 0.382 = 0.764.
    if (f2 < f1) {
      x0 = x1;
      x1 = x2;
      x2 = R * x2 + C * x3;
      f1 = f2;
      f2 = f(x2, userData);
    } else {
      x3 = x2;
      x2 = x1;
      x1 = R * x1 + C * x0;
      f2 = f1;
      f1 = f(x1, userData);
    }
  }
  return f1 < f2 ? x1 : x2;
}

double HVBrentOptimization(double a, double b, double c, HVOptimizationFunction f, void* userData,
                           double tolerance) {
  constexpr double kGolden = 0.381966;
  // Keeps tol1 above zero when x is 0.
  constexpr double kTiny = 1e-100;
  double lower = std::min(a, c), upper = std::max(a, c);
  double x = b, w = b, v = b;
  double fx = f(x, userData), fw = fx, fv = fx;
  double d = 0, e = 0;  // the last step and the one before it

  for (int step = 0; step < kMaxSteps; ++step) {
    const double middle = 0.5 * (lower + upper);
    const double tol1 = tolerance * std::fabs(x) + kTiny;
    const double tol2 = 2 * tol1;
    // True once both bracket ends lie within tol2 of x.
    if (std::fabs(x - middle) <= tol2 - 0.5 * (upper - lower)) break;

    bool golden = true;
    if (std::fabs(e) > tol1) {
      // Parabola through x, w and v.
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double previous = e;
      e = d;
      // Accept it only when it falls inside the bracket and moves less than
      // half the step before last; q = 0 always fails the first test.
      if (!(std::fabs(p) >= std::fabs(0.5 * q * previous) || p <= q * (lower - x) || p >= q * (upper - x))) {
        d = p / q;
        const double u = x + d;
        if (u - lower < tol2 || upper - u < tol2) d = std::copysign(tol1, middle - x);
        golden = false;
      }
    }
    if (golden) {
      e = (x >= middle) ? lower - x : upper - x;
      d = kGolden * e;
    }
    // A step shorter than tol1 is lengthened to it, so f is not called again practically at x.
    const double u = (std::fabs(d) >= tol1) ? x + d : x + std::copysign(tol1, d);
    const double fu = f(u, userData);
    if (fu <= fx) {
      if (u >= x)
        lower = x;
      else
        upper = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      if (u < x)
        lower = u;
      else
        upper = u;
      // While the points still coincide, u takes the duplicate's place even when its value is
      // worse.
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  return x;
}
