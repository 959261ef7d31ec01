/*
 * Draws one cell of the brush matrix: a raised button when off, a white framed square when on,
 * with the icon centred and an optional title at the lower right. A cell without an icon is only
 * filled with the window colour.
 */
#include "ui/inspectors/BrushShapeCell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

QFont BrushShapeCell::titleFont() {
  QFont font = QApplication::font();
  font.setPixelSize(10);
  return font;
}

void BrushShapeCell::drawInteriorWithFrame(QPainter& painter, const QRect& r, const QWidget& view) const {
  if (icon_.isNull()) {
    painter.fillRect(r, view.palette().color(QPalette::Window));
    return;
  }
  if (!on_) {
    QStyleOptionButton option;
    option.initFrom(&view);
    option.rect = r;
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    view.style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, &view);
  } else {
    painter.fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
    painter.setPen(view.palette().color(QPalette::Dark));
    // The outline reaches one pixel beyond the rectangle's size, hence the reduction by 1.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
  // A 28 pixel icon in a 34 pixel cell starts at (34 - 28) / 2 = 3.
  painter.drawImage(QPoint(r.x() + (r.width() - icon_.width()) / 2, r.y() + (r.height() - icon_.height()) / 2), icon_);
  if (!title_.isEmpty()) {
    painter.setFont(titleFont());
    painter.setPen(Qt::black);
    painter.drawText(QRect(r.x(), r.y(), r.width() - 4, r.height() - 5), Qt::AlignRight | Qt::AlignBottom, title_);
  }
}
