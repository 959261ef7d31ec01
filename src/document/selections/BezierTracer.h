#pragma once
// A tracer whose segments are least-squares cubic Bezier curves.
#include "document/selections/Tracer.h"

class BezierTracer : public Tracer {
 public:
  BezierTracer() = default;

  // The curve fitted to pending points 0 .. n - 1.
  void findBezier(QPointF& p0, QPointF& p1, QPointF& p2, QPointF& p3, int n) const;
  // The largest distance between pending point i and the curve at i / (n - 1).
  double distanceToBezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, int n) const;

  bool canCollapseSegment(int n) override;
  void collapseSegment(int n) override;
};
