/*
 * Turns a run of pending points into one cubic curve by least squares. The ends of the run stay
 * fixed; only the two inner control points are solved for. The test fits a trial curve and holds
 * its worst distance against the tolerance, while the collapse fits anew and appends the curve to
 * the path, so nothing is kept between the two calls.
 */
#include "document/selections/BezierTracer.h"

#include <cmath>
#include <utility>

#include "document/selections/BezierFunctions.h"

void BezierTracer::findBezier(QPointF& p0, QPointF& p1, QPointF& p2, QPointF& p3, int n) const {
  p0 = pendingPoint(0);
  p3 = pendingPoint(n - 1);
  auto straight = [&] {
    // From (0, 0) to (10, 0) the control points are (3.4, 0) and (6.6, 0).
    p1 = 0.66 * p0 + 0.34 * p3;
    p2 = 0.34 * p0 + 0.66 * p3;
  };
  if (n < 4) {
    straight();
    return;
  }
  double a11 = 0, a12 = 0, a22 = 0, rx1 = 0, rx2 = 0, ry1 = 0, ry2 = 0;
  for (int i = 1; i <= n - 2; ++i) {
    const double t = double(i) / n, u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
    // What remains of the point without the share of the fixed ends; b1 * p1 + b2 * p2 has to come
    // close to it.
    const double rx = xData_[size_t(i)] - b0 * p0.x() - b3 * p3.x();
    const double ry = yData_[size_t(i)] - b0 * p0.y() - b3 * p3.y();
    a11 += b1 * b1;
    a12 += b1 * b2;
    a22 += b2 * b2;
    rx1 += b1 * rx;
    rx2 += b2 * rx;
    ry1 += b1 * ry;
    ry2 += b2 * ry;
  }
  // Rows (a11 a12 | r1) and (a12 a22 | r2); the larger first coefficient pivots.
  double u1 = a11, u2 = a12, ux = rx1, uy = ry1;  // pivot row
  double w1 = a12, w2 = a22, wx = rx2, wy = ry2;
  if (std::fabs(a12) > std::fabs(a11)) {
    std::swap(u1, w1);
    std::swap(u2, w2);
    std::swap(ux, wx);
    std::swap(uy, wy);
  }
  if (u1 == 0) {
    straight();
    return;
  }
  const double f = w1 / u1;
  const double d = w2 - f * u2;
  // A singular system gives no usable control points, so the straight form stands in.
  if (d == 0 || !std::isfinite(d)) {
    straight();
    return;
  }
  const double x2 = (wx - f * ux) / d, y2 = (wy - f * uy) / d;
  const double x1 = (ux - u2 * x2) / u1, y1 = (uy - u2 * y2) / u1;
  p1 = QPointF(x1, y1);
  p2 = QPointF(x2, y2);
}

double BezierTracer::distanceToBezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, int n) const {
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    const double t = n > 1 ? double(i) / (n - 1) : 0;
    const double dx = bezierEval(t, p0.x(), p1.x(), p2.x(), p3.x()) - xData_[size_t(i)];
    const double dy = bezierEval(t, p0.y(), p1.y(), p2.y(), p3.y()) - yData_[size_t(i)];
    worst = std::fmax(worst, std::sqrt(dx * dx + dy * dy));
  }
  return worst;
}

bool BezierTracer::canCollapseSegment(int n) {
  // Runs of up to four points pass without being measured.
  if (n < 5) return true;
  QPointF p0, p1, p2, p3;
  findBezier(p0, p1, p2, p3, n);
  return distanceToBezier(p0, p1, p2, p3, n) <= tolerance_;
}

void BezierTracer::collapseSegment(int n) {
  if (n <= 0) return;
  QPointF p0, p1, p2, p3;
  findBezier(p0, p1, p2, p3, n);
  // p0 is not handed over, so the path must already end at pending point 0.
  path_->curveTo(p1, p2, p3);
}
