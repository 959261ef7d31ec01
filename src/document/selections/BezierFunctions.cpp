#include "document/selections/BezierFunctions.h"

#include <cmath>
#include <initializer_list>

double bezierEval(double t, double p0, double p1, double p2, double p3) {
  const double c = 3 * (p1 - p0);
  const double b = 3 * (p2 - p1) - c;
  const double a = p3 - p0 - c - b;
  return p0 + t * (c + t * (b + t * a));
}

double bezierMax(double p0, double p1, double p2, double p3) {
  double best = p0 > p3 ? p0 : p3;
  const double c = 3 * (p1 - p0);
  const double b = 3 * (p2 - p1) - c;
  const double a = p3 - p0 - c - b;
  // Without a cubic term the stationary points of the formula are not
  // finite; the end values are the answer then.
  if (a == 0) return best;
  const double disc = 4 * b * b - 12 * a * c;
  if (!(disc >= 0)) return best;
  const double s = std::sqrt(disc);
  for (double t : {(-2 * b + s) / (6 * a), (-2 * b - s) / (6 * a)}) {
    if (t > 0 && t < 1) {
      const double v = bezierEval(t, p0, p1, p2, p3);
      if (v > best) best = v;
    }
  }
  return best;
}

double bezierMin(double p0, double p1, double p2, double p3) { return -bezierMax(-p0, -p1, -p2, -p3); }

void bezierCutBegin(double t, double* p0, double* p1, double* p2, double* p3) {
  // A zero or undefined length cannot be stretched to the whole segment.
  if (!(t != 0) || !std::isfinite(t)) return;
  const double c = 3 * (*p1 - *p0);
  const double b = 3 * (*p2 - *p1) - c;
  const double a = *p3 - *p0 - c - b;
  const double c2 = c / t, b2 = b / (t * t), a2 = a / (t * t * t);
  *p1 = *p0 + c2 / 3;
  *p2 = *p1 + (c2 + b2) / 3;
  *p3 = *p0 + c2 + b2 + a2;
}

void bezierCutEnd(double t, double* p0, double* p1, double* p2, double* p3) {
  bezierCutBegin(1 - t, p3, p2, p1, p0);
}
