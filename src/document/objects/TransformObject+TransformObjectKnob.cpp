// Handles and hit tests of transform objects, computed in local coordinates.
#include <array>
#include <cmath>

#include "document/objects/TransformObject.h"

namespace {

// Handles number a 3 by 3 grid row by row from the box's minimum corner. 4 would be the centre,
// which is no knob and is left out.
constexpr std::array<int, 8> kHandles = {0, 1, 2, 3, 5, 6, 7, 8};

// The remainder by 3 is the column and the quotient the row: in a unit box, handle 5 has column 2
// and row 1 and lies at (1, 0.5).
QPointF handlePoint(const QRectF& box, int handle) {
  return QPointF(box.x() + box.width() * (handle % 3) / 2, box.y() + box.height() * (handle / 3) / 2);
}

QPointF localCenter(const QRectF& box) { return QPointF(box.x() + box.width() / 2, box.y() + box.height() / 2); }

// Lets 4 through as well; rotating then stops at the zero length, and scaling gets the factor 1 on
// both axes.
bool validHandle(int handle) { return handle >= 0 && handle <= 8; }

}  // namespace

int TransformObject::boundsKnobAtPoint(QPointF point, double zoom) const {
  if (!(zoom > 0)) return -1;
  // Testing in local space keeps the box upright, so a turned object needs only comparisons along
  // the axes.
  const QPointF q = transform().inverseTransform().transformPoint(point);
  double m[6];
  transform().getMatrix(m);
  // The length of the local x axis after the transform, in other words document units per local
  // unit.
  const double sx = std::sqrt(m[0] * m[0] + m[3] * m[3]);
  const double sy = std::sqrt(m[1] * m[1] + m[4] * m[4]);
  // Four screen points along each axis, in local units.
  const double tx = 8.0 / (2.0 * sx * zoom);
  // With sy = 100 and zoom 2 this is 0.02 local units, which is 2 document units or 4 on screen.
  const double ty = 8.0 / (2.0 * sy * zoom);
  const QRectF box = untransformedBoundingBox();
  // Where knobs overlap on a small object, the lowest number wins.
  for (int handle : kHandles) {
    const QPointF h = handlePoint(box, handle);
    if (std::fabs(q.x() - h.x()) <= tx && std::fabs(q.y() - h.y()) <= ty) return handle;
  }
  return -1;
}

void TransformObject::rotateBoundsKnob(int handle, QPointF point) {
  if (!validHandle(handle)) return;
  const QPointF q = transform().inverseTransform().transformPoint(point);
  const QRectF box = untransformedBoundingBox();
  const QPointF c = localCenter(box);
  const QPointF v = handlePoint(box, handle) - c;
  const double length = std::hypot(v.x(), v.y());
  if (length < 0.0001) return;  // the centre, or a box without size
  const double ux = v.x() / length, uy = v.y() / length;
  const QPointF w = q - c;
  // d and e are the pointer's parts along and across the direction to the handle. For handle 5 of
  // a unit box and a local pointer at (0.5, 1.5), d = 0 and e = 1, a quarter turn.
  const double d = ux * w.x() + uy * w.y();
  const double e = ux * w.y() - uy * w.x();
  if (d * d + e * e < 1e-8) return;  // the pointer is on the centre
  rotateAboutCenter(std::atan2(e, d));
}

void TransformObject::scaleBoundsKnob(int handle, QPointF point, bool centered, bool proportional) {
  if (!validHandle(handle)) return;
  const QPointF q = transform().inverseTransform().transformPoint(point);
  const QRectF box = untransformedBoundingBox();
  const int i = handle % 3, j = handle / 3;
  // The fixed point: the centre, or the handle opposite (the middle of the
  // box on the axis of a middle handle).
  const QPointF o = centered ? localCenter(box)
                             : QPointF(box.x() + box.width() * (2 - i) / 2, box.y() + box.height() * (2 - j) / 2);
  double dx = box.x() + box.width() * i / 2 - o.x();
  double dy = box.y() + box.height() * j / 2 - o.y();
  // Keeps the divisions below finite when the box has no width; a middle handle also ends up here,
  // but its factor is fixed at 1.
  if (std::fabs(dx) < 0.001) dx = 0.001;
  if (std::fabs(dy) < 0.001) dy = 0.001;
  // Handle 8 of a unit box dragged to local (2, 0.5) gives fx = 2 and fy = 0.5, or 1.25 for both
  // when proportional. A pointer beyond the fixed point gives a negative factor, which mirrors the
  // object.
  double fx = i == 1 ? 1.0 : (q.x() - o.x()) / dx;
  double fy = j == 1 ? 1.0 : (q.y() - o.y()) / dy;
  if (proportional) fx = fy = (fx + fy) / 2;
  if (!std::isfinite(fx) || !std::isfinite(fy)) return;
  if (std::fabs(fx) < 1e-6 || std::fabs(fy) < 1e-6) return;  // on the fixed point: nothing to scale by
  transform_->appendScaleBy(fx, fy, o);
}

bool TransformObject::isPointInObject(QPointF point, double) const {
  const QPointF q = transform().inverseTransform().transformPoint(point);
  const QRectF box = untransformedBoundingBox();
  return q.x() >= box.left() && q.x() <= box.right() && q.y() >= box.top() && q.y() <= box.bottom();
}

bool TransformObject::isPointOnObject(QPointF point, double zoom) const {
  // Points outside are turned away first, so the band lies only on the inner side of the edges.
  if (!(zoom > 0) || !isPointInObject(point, zoom)) return false;
  const QPointF q = transform().inverseTransform().transformPoint(point);
  const QRectF box = untransformedBoundingBox();
  const double band = 2.0 / zoom;
  return std::fabs(q.x() - box.left()) <= band || std::fabs(q.x() - box.right()) <= band ||
         std::fabs(q.y() - box.top()) <= band || std::fabs(q.y() - box.bottom()) <= band;
}
