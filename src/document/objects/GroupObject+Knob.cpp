// The eight resize handles of a node's bounding box.
#include <QBrush>
#include <QColor>
#include <QPainter>

#include <array>
#include <cmath>

#include "document/objects/GroupObject.h"

namespace {

// Handles in hit-test order; 4, the centre, is none.
constexpr std::array<int, 8> kHandles = {0, 1, 2, 3, 5, 6, 7, 8};

// Splits the number into column (handle % 3) and row (handle / 3), each 0 to 2 half-sides from the
// origin. In a box of 100 by 40 at (0, 0), handle 5 is column 2, row 1: (100, 20).
QPointF handlePoint(const QRectF& box, int handle) {
  return QPointF(box.x() + box.width() * (handle % 3) / 2, box.y() + box.height() * (handle / 3) / 2);
}

}  // namespace

int GroupObject::boundsKnobAtPoint(QPointF point, double zoom) const {
  // Written as a negation so that a NaN zoom is refused too.
  if (!(zoom > 0)) return -1;
  const double t = 4.0 / zoom;
  const QRectF box = boundingBox();
  // In a small box the handles overlap, and the lowest number wins.
  for (int handle : kHandles) {
    const QPointF h = handlePoint(box, handle);
    if (std::fabs(point.x() - h.x()) <= t && std::fabs(point.y() - h.y()) <= t) return handle;
  }
  return -1;
}

void GroupObject::drawKnobsWithZoom(QPainter& painter, double zoom) const {
  if (!(zoom > 0)) return;
  const double side = 8.0 / zoom;
  const QRectF box = boundingBox();
  std::array<QRectF, 8> squares;
  for (size_t i = 0; i < kHandles.size(); ++i) {
    const QPointF h = handlePoint(box, kHandles[i]);
    squares[i] = QRectF(h.x() - side / 2, h.y() - side / 2, side, side);
  }
  painter.save();
  painter.setPen(Qt::NoPen);
  // The shadow falls to the lower right in document coordinates (y upwards).
  std::array<QRectF, 8> shadows = squares;
  for (QRectF& s : shadows) s.translate(2.0 / zoom, -2.0 / zoom);
  painter.setBrush(Qt::black);
  // All shadows are painted before any square, so no shadow covers a neighbouring handle.
  painter.drawRects(shadows.data(), static_cast<int>(shadows.size()));
  painter.setBrush(QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
  painter.drawRects(squares.data(), static_cast<int>(squares.size()));
  painter.restore();
}
