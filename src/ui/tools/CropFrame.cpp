/*
 * Hit-tests, reshapes and draws a crop rectangle. indexForPoint gives the edges to drag, and
 * dragIndex moves them and returns the index to pass to its next call, since a flip changes which
 * edge the mouse holds.
 */
#include "ui/tools/CropFrame.h"

#include <QPainter>

#include <cmath>

bool CropFrame::pointIsInside(QPointF p, double) const {
  return p.x() >= frame_.left() && p.x() <= frame_.right() && p.y() >= frame_.top() && p.y() <= frame_.bottom();
}

int CropFrame::indexForPoint(QPointF p, double zoom) const {
  // Ten screen pixels in document points: 5 at zoom 2. Distances are to the edges' full lines, so
  // a point beyond a corner can still match, and 0 also comes back for a point far outside.
  const double t = 10 / zoom;
  // In document space y grows upwards: QRectF's top() is the bottom edge.
  const double dl = std::abs(p.x() - frame_.left()), dr = std::abs(p.x() - frame_.right());
  const double db = std::abs(p.y() - frame_.top()), dt = std::abs(p.y() - frame_.bottom());
  int index = kInside;
  if (dl < dr && dl <= t) index |= kLeft;
  if (dr <= dl && dr <= t) index |= kRight;
  if (db < dt && db <= t) index |= kBottom;
  if (dt <= db && dt <= t) index |= kTop;
  return index;
}

int CropFrame::dragIndex(int index, QPointF p) {
  double left = frame_.x(), right = frame_.x() + frame_.width();
  double bottom = frame_.y(), top = frame_.y() + frame_.height();
  if (index & kLeft) left = p.x();
  if (index & kRight) right = p.x();
  if (index & kBottom) bottom = p.y();
  if (index & kTop) top = p.y();
  if (right < left) {
    std::swap(left, right);
    // Dragging the left edge of 10...50 to 60 gives 50...60, and index 1 becomes 2: the mouse now
    // holds the right edge.
    index ^= kLeft | kRight;
  }
  if (top < bottom) {
    std::swap(top, bottom);
    index ^= kTop | kBottom;
  }
  frame_ = QRectF(left, bottom, right - left, top - bottom);
  return index;
}

void CropFrame::drawWithZoom(QPainter& painter, double zoom, double phase) {
  if (!(frame_.width() > 0) || !(frame_.height() > 0)) return;
  const double d = 10 / zoom;
  painter.save();
  painter.setBrush(Qt::NoBrush);
  // Cosmetic pens: one screen pixel wide, dashes in screen units.
  QPen pen(Qt::red, 0);
  painter.setPen(pen);
  painter.drawRect(frame_);
  pen.setColor(Qt::yellow);
  pen.setDashPattern({10, 10});
  pen.setDashOffset(std::trunc(2 * d * phase) * zoom);
  painter.setPen(pen);
  painter.drawRect(frame_);
  painter.restore();
}
