/*
 * Paints a cell's background and centred picture, and repaints the cell when its highlight
 * changes.
 */
#include "ui/tools/BrushCell.h"

#include <QPainter>
#include <QWidget>

void BrushCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame, const QWidget& view, bool on) const {
  const QPalette& palette = view.palette();
  painter.fillRect(frame, on || highlighted_ ? palette.color(QPalette::Light) : palette.color(QPalette::Button));
  if (image_.isNull()) return;
  const QPoint origin(frame.x() + (frame.width() - image_.width()) / 2, frame.y() + (frame.height() - image_.height()) / 2);
  painter.drawImage(origin, image_);
}

void BrushCell::highlight(bool flag, const QRect& frame, QWidget& view) {
  if (flag == highlighted_) return;
  // Set before the repaint, which paints synchronously and has to find the new state.
  highlighted_ = flag;
  view.repaint(frame);
}
