#include "app/HVProgressBar.h"

#include <QPainter>

#include <algorithm>

namespace {

// The colour moved the fraction of the way to the other colour.
QColor blended(const QColor& from, const QColor& to, double fraction) {
  auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                          mix(from.blueF(), to.blueF()), from.alphaF());
}

}  // namespace

HVProgressBar::HVProgressBar(QWidget* parent) : QWidget(parent) { setBarColor(QColor(Qt::blue)); }

void HVProgressBar::setDoubleValue(double value) {
  value_ = value;
  repaint();
}

void HVProgressBar::setBarColor(const QColor& color) {
  bar_ = color;
  shadow_ = blended(color, Qt::black, 0.4);
  highlight_ = blended(color, Qt::white, 0.3);
  repaint();
}

void HVProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect();
  // The trough: sunken, so its shadow is at the top left.
  painter.fillRect(frame, QColor(0, 0, 0, 60));
  painter.setPen(QColor(0, 0, 0, 120));
  painter.drawLine(frame.topLeft(), frame.topRight());
  painter.drawLine(frame.topLeft(), frame.bottomLeft());
  painter.setPen(QColor(255, 255, 255, 120));
  painter.drawLine(frame.bottomLeft(), frame.bottomRight());
  painter.drawLine(frame.topRight(), frame.bottomRight());

  const QRect inner = frame.adjusted(1, 1, -1, -1);
  const int width = static_cast<int>(inner.width() * std::clamp(value_, 0.0, 1.0) + 0.5);
  if (width <= 0) return;
  const QRect bar(inner.left(), inner.top(), width, inner.height());
  painter.fillRect(bar, bar_);
  // The bar is raised: highlight above and left, shadow below and right.
  painter.setPen(highlight_);
  painter.drawLine(bar.topLeft(), bar.topRight());
  painter.drawLine(bar.topLeft(), bar.bottomLeft());
  painter.setPen(shadow_);
  painter.drawLine(bar.bottomLeft(), bar.bottomRight());
  painter.drawLine(bar.topRight(), bar.bottomRight());
}
