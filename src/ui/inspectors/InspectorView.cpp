/*
 * Hosts one borrowed box at a time. setInspector returns the previous box to its former parent,
 * remembers the new one's parent, then places and shows the new box.
 */
#include "ui/inspectors/InspectorView.h"

#include <QPainter>
#include <QPalette>

InspectorView::InspectorView(QWidget* parent) : QWidget(parent) {}

static void giveBack(QWidget* box, QWidget* mother) {
  box->hide();
  box->setParent(mother);  // a box from no view goes back to none
  if (mother) box->show();
}

void InspectorView::setInspector(QWidget* box) {
  if (box == currBox_) return;
  if (currBox_) giveBack(currBox_, boxMother_);
  currBox_ = box;
  if (!box) return;
  // Read before setParent below, after which the box's parent would be this view.
  boxMother_ = box->parentWidget();
  const QSize size = box->size();
  int x = 0, y = 0;
  switch (hor_) {
    case 1: x = 0; break;
    // A box 260 wide in a view 300 wide starts at x = 40.
    case 2: x = width() - size.width(); break;
    default: x = (width() - size.width()) / 2;
  }
  // Vertical codes count from the bottom: 1 is flush with the bottom edge.
  switch (vert_) {
    // Qt's y grows downwards, so the bottom edge needs the full offset.
    case 1: y = height() - size.height(); break;
    case 2: y = 0; break;
    default: y = (height() - size.height()) / 2;
  }
  box->setParent(this);
  box->setGeometry(QRect(QPoint(x, y), size));
  box->show();
  QWidget::update();
}

void InspectorView::invalidate() {
  if (currBox_) giveBack(currBox_, boxMother_);
}

void InspectorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
}
