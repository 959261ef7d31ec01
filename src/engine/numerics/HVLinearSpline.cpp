/*
 * Blends the two samples around the fractional index t, component 0 included.
 */
#include "engine/numerics/HVLinearSpline.h"

#include "platform/Archiver.h"

#include <cstring>

OV_REGISTER_ARCHIVABLE(HVLinearSpline, 1, HVConstantSpline)

void HVLinearSpline::getVector(double* vector, double t) {
  const unsigned n = numSamples_;
  if (n == 0) {
    clearValues(vector);
    return;
  }
  if (n == 1) {
    std::memcpy(vector, sampleAt(0), dimension_ * sizeof(double));
    return;
  }
  // Stopping at n - 2 keeps p1 on a stored sample: with 4 samples and t = 3, k is 2 and f is 1.
  const int k = clampIndex(t, 0, static_cast<int>(n) - 2);
  const double f = t - k;
  const double* p0 = sampleAt(static_cast<unsigned>(k));
  const double* p1 = p0 + dimension_;
  for (unsigned c = 0; c < dimension_; ++c) vector[c] = f * p1[c] + (1.0 - f) * p0[c];
}
