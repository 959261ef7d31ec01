// The ellipse shape: four quarter arcs on the unit circle.
#include <cmath>

#include "document/selections/BezierMarquee.h"

void BezierMarquee::buildEllipticPath() {
  const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1);
  UserPath& p = userPath();
  p.clear();
  p.moveTo({-1, 0});
  p.curveTo({-1, k}, {-k, 1}, {0, 1});
  p.curveTo({k, 1}, {1, k}, {1, 0});
  p.curveTo({1, -k}, {k, -1}, {0, -1});
  p.curveTo({-k, -1}, {-1, -k}, {-1, 0});
  p.closePath();
  bezierType_ = kEllipse;
}
