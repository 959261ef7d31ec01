// The rectangle shapes in the square -1 .. 1; straight edges are curves with
// their control points at the thirds, so that they can be bent later.
#include <algorithm>
#include <cmath>

#include "document/selections/BezierMarquee.h"

void BezierMarquee::buildRectangularPath() {
  const double t = 1.0 / 3.0;
  UserPath& p = userPath();
  p.clear();
  p.moveTo({-1, -1});
  p.curveTo({-1, -t}, {-1, t}, {-1, 1});
  p.curveTo({-t, 1}, {t, 1}, {1, 1});
  p.curveTo({1, t}, {1, -t}, {1, -1});
  p.curveTo({t, -1}, {-t, -1}, {-1, -1});
  p.closePath();
  bezierType_ = kRectangle;
}

void BezierMarquee::buildRoundRectangularPathWithRadius(double r) {
  const double d = std::clamp(2 * r, 0.0, 1.0);
  // Without a corner size the arcs would shrink to points, so the plain rectangle is built, with
  // its own type and 13 points instead of 25.
  if (!(d > 0)) return buildRectangularPath();
  const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1);
  // The straight edges end at e, and c places the arcs' control points: r = 0.25 gives d = 0.5, e
  // = 0.5 and c about 0.776.
  const double e = 1 - d;
  const double c = k * d + e;
  UserPath& p = userPath();
  p.clear();
  p.moveTo({-1, -e});
  p.curveTo({-1, -e / 3}, {-1, e / 3}, {-1, e});
  p.curveTo({-1, c}, {-c, 1}, {-e, 1});
  p.curveTo({-e / 3, 1}, {e / 3, 1}, {e, 1});
  p.curveTo({c, 1}, {1, c}, {1, e});
  p.curveTo({1, e / 3}, {1, -e / 3}, {1, -e});
  p.curveTo({1, -c}, {c, -1}, {e, -1});
  p.curveTo({e / 3, -1}, {-e / 3, -1}, {-e, -1});
  p.curveTo({-c, -1}, {-1, -c}, {-1, -e});
  p.closePath();
  bezierType_ = kRoundRectangle;
}

// Read back from the first point, which lies at y = d - 1: for r = 0.25 that is -0.5, and (-0.5 +
// 1) / 2 = 0.25. A radius above 0.5 comes back as 0.5.
double BezierMarquee::roundRadius() const {
  if (bezierType_ != kRoundRectangle) return 0;
  return (userPath().pointAtIndex(0).y() + 1) / 2;
}
