/*
 * Keeps a lower and an upper value in order while code or the mouse moves them. A mouse x becomes
 * a value in valueForLocation, continueTracking writes it to the chosen handle, and the widget
 * then repaints and calls the action. The cell converts positions with the frame last stored in
 * it, so the widget stores its rectangle before tracking starts.
 */
#include "ui/widgets/HVMinMaxSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Below low takes low first, then above high takes high.
double limited(double v, double low, double high) {
  if (v < low) v = low;
  // Testing high last decides crossed limits: with low 5 and high 3, a value of 4 becomes 5 and
  // then 3.
  if (v > high) v = high;
  return v;
}

}  // namespace

void HVMinMaxSliderCell::setMinValue(double value) {
  value = limited(value, low_, high_);
  // The value is limited first, so the push stops at the limit: with 3 and 5 set and limits 3 to
  // 10, asking for 12 makes both 10.
  if (max_ < value) max_ = value;
  min_ = value;
}

void HVMinMaxSliderCell::setMaxValue(double value) {
  value = limited(value, low_, high_);
  if (value < min_) min_ = value;
  max_ = value;
}

double HVMinMaxSliderCell::doubleValue() const {
  if (lastDragged_ > 0) return max_;
  if (lastDragged_ < 0) return min_;
  return 0.0;
}

// Pixels per value unit; equal limits have no scale, and every handle then
// sits at the start of the bar.
double HVMinMaxSliderCell::scale(const QRect& frame) const {
  const double span = high_ - low_;
  return span > 0 ? (frame.width() - 2.0 * handleWidth()) / span : 0.0;
}

int HVMinMaxSliderCell::handlePosition(const QRect& frame, double value) const {
  // The added handle width leaves room for the lower triangle. A frame 232 wide at x 0 with limits
  // 0 to 10 has 20 pixels per unit, so value 3 lands at 76.
  return int(frame.x() + int((value - low_) * scale(frame) + handleWidth()));
}

double HVMinMaxSliderCell::valueForLocation(double x) const {
  const QRect& f = lastCellFrame_;
  const int hw = handleWidth();
  if (x < f.x() + hw) return low_;
  if (x > f.x() + f.width() - hw) return high_;
  const double s = scale(f);
  // Avoids dividing by zero when the limits are equal. Otherwise the next line inverts
  // handlePosition: 76 gives (76 - 16) / 20 = 3.
  if (s == 0) return low_;
  return (x - f.x() - hw) / s + low_;
}

bool HVMinMaxSliderCell::startTrackingAt(double x) {
  lastDragged_ = 0;
  return continueTracking(x);
}

bool HVMinMaxSliderCell::continueTracking(double x) {
  const double v = valueForLocation(x);
  // Chosen once per drag, so passing the other handle does not swap them. With 3 and 10 set, 6
  // takes the lower handle and 7 the upper.
  if (lastDragged_ == 0) {
    if (v <= min_)
      lastDragged_ = -1;
    else if (v >= max_)
      lastDragged_ = 1;
    else
      lastDragged_ = (v - min_) <= (max_ - v) ? -1 : 1;  // a tie takes the lower handle
  }
  if (lastDragged_ < 0) {
    min_ = v;
    if (max_ < v) max_ = v;
  } else {
    max_ = v;
    if (v < min_) min_ = v;
  }
  return true;
}

HVMinMaxSlider::HVMinMaxSlider(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void HVMinMaxSlider::setMinValue(double value) {
  cell_.setMinValue(value);
  repaint();
}
void HVMinMaxSlider::setMaxValue(double value) {
  cell_.setMaxValue(value);
  repaint();
}
void HVMinMaxSlider::setLowerLimit(double value) {
  cell_.setLowerLimit(value);
  repaint();
}
void HVMinMaxSlider::setUpperLimit(double value) {
  cell_.setUpperLimit(value);
  repaint();
}

void HVMinMaxSlider::paintEvent(QPaintEvent*) {
  const QRect f = rect();
  cell_.setLastCellFrame(f);
  const int hw = cell_.handleWidth();
  const int minPos = cell_.minHandlePosition(f), maxPos = cell_.maxHandlePosition(f);
  const QPalette& pal = palette();
  const QColor control = pal.button().color(), shadow = pal.mid().color(), dark = pal.shadow().color();
  QPainter p(this);
  p.fillRect(f, control);
  p.setPen(shadow);
  p.drawRect(f.adjusted(0, 0, -1, -1));
  p.setPen(Qt::NoPen);
  // Qt counts y from the top: the bar's bottom edge is f.bottom() + 1.
  const double top = f.y(), bottom = f.y() + f.height(), middle = f.y() + f.height() / 2.0;
  p.fillRect(QRectF(f.x(), top, minPos - f.x(), f.height()), shadow);
  QPainterPath wedge;  // full height at the lower handle, nothing at the upper one
  wedge.moveTo(minPos, bottom);
  wedge.lineTo(maxPos, top);
  wedge.lineTo(minPos, top);
  wedge.closeSubpath();
  p.fillPath(wedge, shadow);
  // The triangles point away from each other, so they do not overlap even when both values are
  // equal.
  QPainterPath handles;
  handles.moveTo(minPos, bottom);
  handles.lineTo(minPos, top);
  handles.lineTo(minPos - hw, middle);
  handles.closeSubpath();
  handles.moveTo(maxPos, bottom);
  handles.lineTo(maxPos, top);
  handles.lineTo(maxPos + hw, middle);
  handles.closeSubpath();
  p.fillPath(handles, dark);
}

void HVMinMaxSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  cell_.setLastCellFrame(rect());
  tracking_ = true;
  lastX_ = event->position().x();
  cell_.startTrackingAt(lastX_);
  repaint();
  sendAction();
}

void HVMinMaxSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!tracking_) return;
  lastX_ = event->position().x();
  cell_.continueTracking(lastX_);
  repaint();
  sendAction();
}

void HVMinMaxSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_ || event->button() != Qt::LeftButton) return;
  tracking_ = false;
  // Repeats the step at the last recorded x; the release position itself is not read.
  cell_.stopTracking(lastX_);
  repaint();
  sendAction();
}
