/*
 * Keeps a path with its state and paints both as one row; a change of name, state or highlight
 * only schedules the repaint, and paintEvent reads the stored values later.
 */
#include "app/io/IOCell.h"

#include <QPainter>

#include "kit/StringPaths.h"

IOCell::IOCell(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void IOCell::setName(const std::string& name) {
  name_ = name;
  // The tooltip keeps the full path, since the drawn one may be shortened.
  setToolTip(QString::fromStdString(name));
  update();
}

void IOCell::setState(int state) {
  state_ = state;
  update();
}

void IOCell::highlight(bool flag) {
  if (flag == highlighted_) return;
  highlighted_ = flag;
  update();
}

QRect IOCell::adjustTextRect(const QRect& frame) {
  // A frame 300 wide leaves 280 for the text; one narrower than 20 gives width 0, not a negative
  // one.
  return QRect(frame.x() + 20, frame.y(), std::max(0, frame.width() - 20), frame.height());
}

QSize IOCell::sizeHint() const { return QSize(300, fontMetrics().height() + 6); }

void IOCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool on = state_ != 0 || highlighted_;
  painter.fillRect(rect(), palette().color(on ? QPalette::Highlight : QPalette::Window));
  painter.setPen(palette().color(on ? QPalette::HighlightedText : QPalette::WindowText));
  const QRect text = adjustTextRect(rect());
  // No wrapping: a long path is cut at its start, where it says least.
  const QString shown = fontMetrics().elidedText(
      QString::fromStdString(stringByAbbreviatingWithTildeInPath(name_)), Qt::ElideLeft, text.width());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
