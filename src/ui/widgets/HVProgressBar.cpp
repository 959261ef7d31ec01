/*
 * Draws a fraction as a raised bar: the setters store and repaint, and paintEvent works out the
 * pixel size anew before laying two-pixel edges over the fill.
 */
#include "ui/widgets/HVProgressBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "kit/ColorAdjustment.h"

HVProgressBar::HVProgressBar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setBarColor(Color::calibratedWhite(1.0f / 3.0f, 1.0f));  // dark grey
}

void HVProgressBar::setDoubleValue(double value) {
  percent_ = value;
  repaint();
}

void HVProgressBar::setBarColor(const Color& color) {
  barColor_ = color;
  barShadowColor_ = darkerColor(color, 0.4);
  barHighlightColor_ = lighterColor(color, 0.3);
  repaint();
}

void HVProgressBar::paintEvent(QPaintEvent*) {
  // NaN is replaced first because clamp would let it through to the integer conversion.
  const double p = std::clamp(std::isnan(percent_) ? 0.0 : percent_, 0.0, 1.0);
  const int X = 0, Y = 0;
  const int H = int(std::floor(height() + 0.5)), W = int(std::floor(p * width() + 0.5));
  // Two-pixel edges at both ends need four pixels; 0.01 of a width of 300 gives 3 and draws
  // nothing.
  if (W < 4) return;
  QPainter painter(this);
  // Rectangles are given with y from the bottom edge, as the bevel is
  // described; Qt counts from the top.
  auto fill = [&](int x, int y, int w, int h, const Color& c) {
    if (w > 0 && h > 0) painter.fillRect(QRect(x, height() - y - h, w, h), c.toQColor());
  };
  fill(X, Y, W, H, barColor_);
  for (int i = 0; i < 2; ++i) {
    fill(X + 1 + i, Y + i, W - 1 - i, 1, barShadowColor_);      // bottom
    fill(X + W - 1 - i, Y, 1, H - 1 - i, barShadowColor_);      // right end
  }
  // Each line starts or stops one pixel further in, so the bottom left and top right corners keep
  // the bar colour along a diagonal.
  for (int i = 0; i < 2; ++i) {
    fill(X, Y + H - 1 - i, W - 1 - i, 1, barHighlightColor_);   // top
    fill(X + i, Y + 1 + i, 1, H - 1 - i, barHighlightColor_);   // left end
  }
}
