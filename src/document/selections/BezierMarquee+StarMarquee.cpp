// The star shape: vertices clockwise from the top, alternately on the unit
// circle and on the inner circle.
#include <cmath>

#include "document/selections/BezierMarquee.h"

void BezierMarquee::buildStarPathWithInnerRadius(double q, int n) {
  if (n < 1) n = 1;
  const double pi = 4 * std::atan(1.0);
  UserPath& p = userPath();
  p.clear();
  QPointF prev(0, 1);
  p.moveTo(prev);
  for (int i = 1; i <= n; ++i) {
    const double a = 2 * pi * i / n;
    QPointF v(std::sin(a), std::cos(a));
    if (i % 2) v *= q;
    p.curveTo(prev + (v - prev) / 3, prev + 2 * (v - prev) / 3, v);
    prev = v;
  }
  p.closePath();
  bezierType_ = kStar;
}

double BezierMarquee::innerRadius() const {
  if (bezierType_ != kStar) return 0;
  if (userPath().pointCount() < 4) return 1;
  const QPointF v = userPath().pointAtIndex(3);
  return std::hypot(v.x(), v.y());
}

int BezierMarquee::pointCount() const {
  if (bezierType_ != kStar) return 0;
  return (userPath().pointCount() - 1) / 3;
}
