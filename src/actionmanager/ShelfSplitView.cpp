#include "actionmanager/ShelfSplitView.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

ShelfSplitView::ShelfSplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
  setHandleWidth(kBaseThickness + static_cast<int>(kExtraThickness));
}

QSplitterHandle* ShelfSplitView::createHandle() { return new ShelfSplitHandle(orientation(), this); }

void ShelfSplitHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF r = rect();
  painter.fillRect(r, palette().window());
  // A line through the middle of the divider in the grid colour ...
  QPen pen(palette().color(QPalette::Mid));
  pen.setWidthF(3.0);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  const double middle = r.top() + r.height() / 2;
  painter.drawLine(QPointF(r.left(), middle), QPointF(r.right() + 1, middle));
  // ... with a gap of the control colour where the grip is.
  const double gapX = std::floor(r.left() + r.width() / 2) - 15.0;
  painter.fillRect(QRectF(gapX, r.top(), 31.0, r.height()), palette().button());
}
