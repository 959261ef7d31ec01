/*
 * Builds a lasso shape point by point. Each addPoint converts to local coordinates, adds the turn
 * to the orientation sum and replaces the path with the trace so far; endTrace closes the sum,
 * recentres the path and drops the tracer, whose absence makes further addPoint and endTrace calls
 * do nothing.
 */
#include "document/selections/FreehandMarquee.h"

#include <cmath>

#include "document/selections/BezierTracer.h"

FreehandMarquee::FreehandMarquee(QPointF anchor) : BezierMarquee(anchor), tracer_(std::make_shared<BezierTracer>()) {
  setName("Freehand");
  tracer_->setEarlyCollapse(true);
  tracer_->moveTo(QPointF(0, 0));
}

FreehandMarquee::FreehandMarquee(const FreehandMarquee& other) = default;

FreehandMarquee::~FreehandMarquee() = default;

std::shared_ptr<GroupObject> FreehandMarquee::copy() const {
  return std::shared_ptr<GroupObject>(new FreehandMarquee(*this));
}

void FreehandMarquee::addPoint(QPointF point) {
  if (!tracer_) return;
  const QPointF p = transform().inverseTransform().transformPoint(point);
  addOrientationPoint(p);
  tracer_->lineTo(p);
  userPath() = *tracer_->completeUserPath();
}

// Adds the signed turn between the last two steps, from the sine given by their cross product.
// Steps (10, 0) then (0, 10) give s = 1 and add a quarter turn. Repeated points are skipped, and
// the first step only sets a direction.
void FreehandMarquee::addOrientationPoint(QPointF p) {
  const QPointF prev = q1_ - q2_, next = p - q1_;
  const double nextLen = std::hypot(next.x(), next.y());
  if (nextLen == 0) return;
  const double prevLen = std::hypot(prev.x(), prev.y());
  q2_ = q1_;
  q1_ = p;
  if (prevLen == 0) return;
  const double s = (prev.x() * next.y() - prev.y() * next.x()) / (prevLen * nextLen);
  const double halfPi = 3.141592654 / 2;
  orientation_ += s >= 1 ? halfPi : s <= -1 ? -halfPi : std::asin(s);
}

void FreehandMarquee::endTrace() {
  if (!tracer_) return;
  addOrientationPoint(QPointF(0, 0));
  tracer_->endPath();
  UserPath path = tracer_->userPath();
  tracer_.reset();
  path.recalculateFrame();
  const QPointF c = path.center();
  path.translatePath(-c.x(), -c.y());
  // Uses the transform from before setAnchor. With the anchor at (100, 50) and centre (5, 5), the
  // new anchor is (105, 55), and the old origin, now (-5, -5), still lands at (100, 50).
  const QPointF newAnchor = transform().transformPoint(c);
  userPath() = path;
  setAnchor(newAnchor);
}

void FreehandMarquee::encodeWithCoder(Archiver& coder) const {
  BezierMarquee::encodeWithCoder(coder);
  coder.encodeDouble(orientation_);
}

bool FreehandMarquee::initWithCoder(Unarchiver& coder) {
  if (!BezierMarquee::initWithCoder(coder)) return false;
  orientation_ = coder.decodeDouble();
  q1_ = q2_ = QPointF(0, 0);
  tracer_.reset();
  return !coder.failed();
}

OV_REGISTER_ARCHIVABLE(FreehandMarquee, 0, BezierMarquee, PathMarquee, PostScriptMarquee, Marquee, TransformObject,
                       GroupObject)
