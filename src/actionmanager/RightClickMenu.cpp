/*
 * Runs a pop-up menu as a blocking call that returns the chosen row. The static entry point builds
 * and places the window, grabs the mouse and processes events until the release of the right
 * button sets done_. Meanwhile presses and moves go through trackTo, which updates the selected
 * row that painting highlights and the call finally returns.
 */
#include "actionmanager/RightClickMenu.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/shell/Orvella3.h"

namespace {
QPointer<RightClickMenu> running;
}

RightClickMenu::RightClickMenu(const QStringList& items, QFont font)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      items_(items) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(font);
  setMouseTracking(true);
  const QFontMetrics metrics(font);
  int width = 0;
  for (const auto& item : items) width = std::max(width, metrics.horizontalAdvance(item));
  rowHeight_ = metrics.height() + 2;
  // The height is an exact multiple of the row height, which rowFrame relies on when it counts up
  // from the bottom edge.
  resize(width + 12, rowHeight_ * static_cast<int>(items.size()));
}

RightClickMenu* RightClickMenu::current() { return running; }

QRect RightClickMenu::rowFrame(int row) const {
  if (row < 0 || row >= numberOfRows()) return {};
  // With three rows of height 20, row 0 starts at y = 40 and row 2 at y = 0.
  return {0, height() - (row + 1) * rowHeight_, width(), rowHeight_};
}

int RightClickMenu::rowAt(QPoint point) const {
  for (int row = 0; row < numberOfRows(); ++row)
    if (rowFrame(row).contains(point)) return row;
  return -1;
}

int RightClickMenu::selectedIndexWithItems(const QStringList& items, int defaultIndex, QPoint p) {
  if (items.isEmpty()) return -1;
  auto* menu = new RightClickMenu(items, Orvella3::baseFontOfSize(12.0f));
  // The middle of the default row under the pointer.
  menu->move(p.x() - menu->width() / 2, p.y() - menu->height() + menu->rowHeight_ * defaultIndex + menu->rowHeight_ / 2);
  menu->show();
  menu->raise();
  running = menu;
  // Selects the row under the pointer at once, so a release without any movement still answers
  // with it.
  menu->trackTo(menu->mapFromGlobal(p));
  menu->grabMouse();
  QEventLoop loop;
  QObject::connect(menu, &QObject::destroyed, &loop, &QEventLoop::quit);
  while (!menu->done_) loop.processEvents(QEventLoop::WaitForMoreEvents);
  menu->releaseMouse();
  // Read before the menu is deleted.
  const int answer = menu->selected_;
  running = nullptr;
  delete menu;
  return answer;
}

void RightClickMenu::trackTo(QPoint local) {
  const int row = rowAt(local);
  // Leaving the rows gives -1, which is ignored, so the last row stays selected.
  if (row >= 0 && row != selected_) {
    selected_ = row;
    update();
  }
}

void RightClickMenu::mousePressEvent(QMouseEvent* event) { trackTo(event->position().toPoint()); }

void RightClickMenu::mouseMoveEvent(QMouseEvent* event) { trackTo(event->position().toPoint()); }

void RightClickMenu::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) done_ = true;
}

void RightClickMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  for (int row = 0; row < numberOfRows(); ++row) {
    const QRect frame = rowFrame(row);
    if (row == selected_) painter.fillRect(frame, palette().highlight());
    painter.setPen(row == selected_ ? palette().highlightedText().color() : palette().text().color());
    painter.drawText(frame, Qt::AlignCenter, items_[row]);
  }
  painter.setPen(palette().mid().color());
  // A one-pixel outline extends past the right and bottom of its rectangle, so both are pulled in
  // to stay visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
