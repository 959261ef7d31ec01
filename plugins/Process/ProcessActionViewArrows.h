#pragma once
// Arrows as the action-graph editor draws them, and the module's two
// exported arrow procedures. Coordinates are the painter's own; the path
// is the current path, its current position the current point.
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace process {

// Strokes the path with a line from (x0, y0) to (x1, y1), then fills the
// head: the triangle from the tip through the points `size` back along the
// line, turned by +20 and -20 degrees.
inline void drawArrowLine(QPainter& p, QPainterPath& path, double x0, double y0, double x1, double y1,
                          double size) {
  if (path.elementCount() == 0) path.moveTo(x0, y0);
  path.lineTo(x1, y1);
  p.strokePath(path, p.pen());
  const double length = std::hypot(x0 - x1, y0 - y1);
  if (length <= 0) return;
  const double wx = (x0 - x1) / length * size, wy = (y0 - y1) / length * size;
  const double c = std::cos(20 * M_PI / 180), s = std::sin(20 * M_PI / 180);
  const QPolygonF head{QPointF(x1, y1), QPointF(x1 + c * wx - s * wy, y1 + s * wx + c * wy),
                       QPointF(x1 + c * wx + s * wy, y1 - s * wx + c * wy)};
  QPainterPath triangle;
  triangle.addPolygon(head);
  triangle.closeSubpath();
  p.fillPath(triangle, p.pen().color());
}

// From the current point a stroked line to (x, y) and a filled head at
// (x, y) pointing along it: in a frame turned to the line and scaled by
// 1.5 times the line width (a hairline counts as 1), the polygon from the
// tip through (-7, 2), (-6, 0) and (-7, -2). The path is cleared.
inline void PSArrowLineto(QPainter& p, QPainterPath& path, double x, double y) {
  const QPointF from = path.elementCount() ? path.currentPosition() : QPointF(x, y);
  if (path.elementCount() == 0) path.moveTo(from);
  path.lineTo(x, y);
  p.strokePath(path, p.pen());
  p.save();
  p.translate(x, y);
  p.rotate(std::atan2(y - from.y(), x - from.x()) * 180 / M_PI);
  const double scale = 1.5 * std::max(1.0, p.pen().widthF());
  p.scale(scale, scale);
  QPainterPath head;
  head.addPolygon(QPolygonF{QPointF(0, 0), QPointF(-7, 2), QPointF(-6, 0), QPointF(-7, -2)});
  head.closeSubpath();
  p.fillPath(head, p.pen().color());
  p.restore();
  path = QPainterPath();
}

// The same with the end given from the current point.
inline void PSArrowRLineto(QPainter& p, QPainterPath& path, double dx, double dy) {
  const QPointF from = path.elementCount() ? path.currentPosition() : QPointF();
  PSArrowLineto(p, path, from.x() + dx, from.y() + dy);
}

}  // namespace process
