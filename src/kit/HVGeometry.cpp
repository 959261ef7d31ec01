/*
 * Rounds and compares rectangles in single precision, without normalizing negative sizes.
 */
#include "kit/HVGeometry.h"

#include <cmath>

NSPoint HVIntegralPoint(NSPoint p) { return {std::trunc(p.x - 0.5f), std::trunc(p.y - 0.5f)}; }

// For sizes from zero up this rounds halves upward: 10.4 gives 10 and 10.5 gives 11. Points are
// shifted the other way, so 10.7 gives 10.
NSSize HVIntegralSize(NSSize s) { return {std::trunc(s.width + 0.5f), std::trunc(s.height + 0.5f)}; }

NSRect HVIntegralRect(NSRect r) { return {HVIntegralPoint(r.origin), HVIntegralSize(r.size)}; }

bool HVContainsRect(NSRect a, NSRect b) {
  return a.origin.x <= b.origin.x && a.origin.y <= b.origin.y &&
         b.origin.x + b.size.width <= a.origin.x + a.size.width &&
         b.origin.y + b.size.height <= a.origin.y + a.size.height;
}

NSRect HVRectFromPoints(NSPoint p, NSPoint q) {
  return {{std::fmin(p.x, q.x), std::fmin(p.y, q.y)}, {std::fabs(p.x - q.x), std::fabs(p.y - q.y)}};
}
