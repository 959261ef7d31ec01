/*
 * Evaluates a smooth curve at a position counted in samples: the whole part of t picks a segment,
 * the fraction moves along it, and the samples on either side set the slopes.
 */
#include "engine/numerics/HVCatmullRomSpline.h"

#include "platform/Archiver.h"

#include <cmath>

OV_REGISTER_ARCHIVABLE(HVCatmullRomSpline, 1, HVConstantSpline)

void HVCatmullRomSpline::getVector(double* vector, double t) {
  const unsigned n = numSamples_;
  const unsigned d = dimension_;
  if (answerWithoutNeighbours(vector)) return;
  const int last = static_cast<int>(n) - 1;
  // Needs at least two samples, since k and k + 1 are both read. Only k is clamped, so a t beyond
  // the ends extends the end segment's polynomial.
  const int k = clampIndex(std::floor(t), 0, last - 1);
  const double f = t - k;
  const int km = k == 0 ? k : k - 1;
  const int kp = k + 2 > last ? k + 1 : k + 2;
  const double* pm = sampleAt(static_cast<unsigned>(km));
  const double* p0 = sampleAt(static_cast<unsigned>(k));
  const double* p1 = sampleAt(static_cast<unsigned>(k + 1));
  const double* pp = sampleAt(static_cast<unsigned>(kp));
  const double dXm = p1[0] - pm[0], dXp = pp[0] - p0[0], dX = p1[0] - p0[0];
  const bool first = k == 0, lastSegment = k + 1 == last;
  // Starts at 1 because component 0 holds the sample's position, which only scales the tangents.
  for (unsigned c = 1; c < d; ++c) {
    const double y0 = p0[c], y1 = p1[c], D = y1 - y0;
    // The slope across both neighbours is scaled to this segment's width: positions 0, 1, 3 give
    // the middle sample a factor of 2/3. Nearly coincident positions get a flat tangent instead of
    // a division by almost zero.
    const double m0 = first || dXm <= 1e-10 ? 0.0 : (p1[c] - pm[c]) * dX / dXm;
    const double m1 = lastSegment || dXp <= 1e-10 ? 0.0 : dX * (pp[c] - p0[c]) / dXp;
    double y;
    if (first && lastSegment)
      y = (1.0 - f) * y0 + f * y1;
    else if (first)
      y = y0 + (2.0 * D - m1) * f + (m1 - D) * f * f;
    else if (lastSegment)
      y = y0 + m0 * f + (D - m0) * f * f;
    else
      y = y0 + m0 * f + (3.0 * D - m1 - 2.0 * m0) * f * f + (m0 + m1 - 2.0 * D) * f * f * f;
    vector[c] = y;
  }
}
