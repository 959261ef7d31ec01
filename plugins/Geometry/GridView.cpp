/*
 * Keeps the positions of 17 x 17 nodes in two flat arrays, row by row, and paints them as a bent
 * grid over a straight one. Painting sets up a coordinate system of 1.4 units with y upwards, so
 * both grids are drawn in node coordinates plus the margin. setGridNode only stores; it asks for
 * no repaint.
 */
#include "GridView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {
// The unit square and a margin on both sides: 1 + 2 x 0.2 = 1.4.
constexpr double kBounds = 1.4, kMargin = 0.2;
}

GridView::GridView(QWidget* parent) : QWidget(parent) {
  // The nodes start at their regular places, so the two grids coincide until nodes are moved.
  for (int j = 0; j < 17; ++j)
    for (int i = 0; i < 17; ++i) setGridNode(i, j, i / 16.0, j / 16.0);
  setMinimumSize(140, 140);
}

void GridView::setGridNode(int i, int j, double x, double y) {
  if (i < 0 || i >= 17 || j < 0 || j >= 17) return;
  gridX_[size_t(17 * j + i)] = x;
  gridY_[size_t(17 * j + i)] = y;
}

// In a view 140 pixels across, one pixel is 1.4 / 140 = 0.01 units. The lower bound of 1 avoids
// dividing by zero in an empty view.
double GridView::gridLineWidth() const { return kBounds / std::max(1, std::min(width(), height())); }

void GridView::drawRegularGrid(QPainter& p) const {
  QPainterPath path;
  for (int k = 0; k <= 16; k += 2) {
    const double v = k / 16.0 + kMargin;
    path.moveTo(v, kMargin);
    path.lineTo(v, 1.0 + kMargin);
    path.moveTo(kMargin, v);
    path.lineTo(1.0 + kMargin, v);
  }
  p.drawPath(path);
}

void GridView::drawDistortedGrid(QPainter& p) const {
  // Nodes far outside are drawn at a distance that still shows their
  // direction, so the painter is never asked for absurd coordinates.
  auto at = [this](int i, int j) {
    return QPointF(std::clamp(gridX(i, j), -100.0, 100.0) + kMargin, std::clamp(gridY(i, j), -100.0, 100.0) + kMargin);
  };
  QPainterPath path;
  // Every second line is drawn, as in the regular grid, but each passes through all 17 of its
  // nodes.
  for (int j = 0; j <= 16; j += 2) {
    path.moveTo(at(0, j));
    for (int i = 1; i <= 16; ++i) path.lineTo(at(i, j));
  }
  for (int i = 0; i <= 16; i += 2) {
    path.moveTo(at(i, 0));
    for (int j = 1; j <= 16; ++j) path.lineTo(at(i, j));
  }
  p.drawPath(path);
}

void GridView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  p.setRenderHint(QPainter::Antialiasing);
  // A square of kBounds units, y upwards, centred in the view.
  const double side = std::min(width(), height());
  // The origin goes to the lower left of the centred square, and the negative scale turns y
  // upwards. A view of 200 x 140 has side 140, origin (30, 140) and 100 pixels to the unit.
  p.translate((width() - side) / 2.0, (height() + side) / 2.0);
  p.scale(side / kBounds, -side / kBounds);
  p.setClipRect(QRectF(0, 0, kBounds, kBounds));
  QPen pen(source_ ? Qt::darkGray : Qt::black);
  pen.setWidthF(gridLineWidth());
  p.setPen(pen);
  drawRegularGrid(p);
  pen.setColor(source_ ? Qt::black : Qt::darkGray);
  p.setPen(pen);
  drawDistortedGrid(p);
}
