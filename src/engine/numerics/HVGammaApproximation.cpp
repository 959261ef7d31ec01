#include "engine/numerics/HVGammaApproximation.h"

#include "platform/Archiver.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_ARCHIVABLE(HVGammaApproximation, 1, HVConstantSpline)

void HVGammaApproximation::initializeSpline() {
  HVConstantSpline::initializeSpline();
  gamma_ = 1.0;
  const unsigned n = numSamples_;
  if (n <= 2) return;
  const unsigned L = n - 1;
  const double* first = sampleAt(0);
  const double* lastSample = sampleAt(L);
  const double span = lastSample[0] - first[0];
  // All abscissae equal: there is no curve to fit.
  if (!(span > 0.0)) return;
  // Least squares of log(w) = log(u) / gamma through the origin.
  double sxy = 0.0, sxx = 0.0;
  for (unsigned i = 1; i + 1 < n; ++i) {
    const double* s = sampleAt(i);
    const double u = (s[0] - first[0]) / span;
    if (!(u > 1e-10)) continue;
    const double lu = std::log(u);
    for (unsigned c = 1; c < dimension_; ++c) {
      const double rise = lastSample[c] - first[c];
      // A component that ends where it starts says nothing about the curve.
      if (rise == 0.0) continue;
      const double w = std::clamp((s[c] - first[c]) / rise, 1e-10, 1.0);
      sxy += std::log(w) * lu;
      sxx += lu * lu;
    }
  }
  // No usable sample, or every one already at the top (log w = 0): keep the
  // straight line rather than divide by zero.
  if (sxy > 0.0 && std::isfinite(sxx / sxy)) gamma_ = sxx / sxy;
}

double HVGammaApproximation::gamma() {
  initializeSplineIfNeeded();
  return gamma_;
}

void HVGammaApproximation::getVector(double* vector) {
  initializeSplineIfNeeded();
  const unsigned n = numSamples_;
  if (n == 0) {
    clearValues(vector);
    return;
  }
  const double x = vector[0];
  const double* first = sampleAt(0);
  const double* lastSample = sampleAt(n - 1);
  if (x <= first[0]) {
    HVConstantSpline::getVector(vector, 0.0);
  } else if (x < lastSample[0] && lastSample[0] - first[0] >= 1e-10) {
    const double p = std::pow((x - first[0]) / (lastSample[0] - first[0]), 1.0 / gamma_);
    for (unsigned c = 1; c < dimension_; ++c) vector[c] = first[c] + (lastSample[c] - first[c]) * p;
  } else {
    HVConstantSpline::getVector(vector, n - 1.0);
  }
}
