#include "actionmanager/ActionShelf.h"

#include <QPainter>

#include "actionmanager/ActionManager.h"

ActionShelf::ActionShelf(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setMinimumHeight(0);
}

int ActionShelf::visibleRows() const {
  return (height() + ActionManager::kShelfRowHeight / 2) / ActionManager::kShelfRowHeight;
}

void ActionShelf::loadRepresentation(const PlistValue& info) {
  representation_ = info.isDictionary() ? info : PlistValue(PlistValue::Dictionary{});
}

void ActionShelf::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  // The row lines, so the shelf reads as boxes of whole rows.
  QPainter painter(this);
  painter.setPen(palette().mid().color());
  for (int y = ActionManager::kShelfRowHeight; y < height(); y += ActionManager::kShelfRowHeight)
    painter.drawLine(0, y, width(), y);
}
