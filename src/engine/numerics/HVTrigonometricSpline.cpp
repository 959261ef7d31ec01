/*
 * Blends four neighbouring samples by the fraction of t and leaves vector[0] untouched.
 */
#include "engine/numerics/HVTrigonometricSpline.h"

#include "platform/Archiver.h"

#include <cmath>

OV_REGISTER_ARCHIVABLE(HVTrigonometricSpline, 1, HVConstantSpline)

void HVTrigonometricSpline::getVector(double* vector, double t) {
  const unsigned n = numSamples_;
  const unsigned d = dimension_;
  // The code below needs at least two samples, as k + 1 must be a valid index.
  if (answerWithoutNeighbours(vector)) return;
  const int last = static_cast<int>(n) - 1;
  const int k = clampIndex(t, 0, last - 1);
  const double f = t - k;
  const int a = k < 1 ? 0 : k - 1, b = k, c1 = k + 1;
  // At the ends the end sample stands in for the missing neighbour: with 4 samples and k = 2, dd
  // is 3.
  const int dd = k + 1 < last ? k + 2 : last;
  const double angle = (3.141592654 / 2.0) * (1.0 - f);
  const double s = std::sin(angle), co = std::cos(angle);
  // The weights add up to 1 because s² + co² = 1. At f = 0 only wb remains, at f = 1 only wc.
  const double wa = co * (co - 1.0) / 2.0, wb = s * (s + 1.0) / 2.0;
  const double wc = co * (co + 1.0) / 2.0, wd = s * (s - 1.0) / 2.0;
  const double* pa = sampleAt(static_cast<unsigned>(a));
  const double* pb = sampleAt(static_cast<unsigned>(b));
  const double* pc = sampleAt(static_cast<unsigned>(c1));
  const double* pd = sampleAt(static_cast<unsigned>(dd));
  for (unsigned c = 1; c < d; ++c) vector[c] = wa * pa[c] + wb * pb[c] + wc * pc[c] + wd * pd[c];
}
