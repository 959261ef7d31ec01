/*
 * Maps mouse positions on a pad to points in a rectangle of values and draws the knob back at the
 * matching place. Presses and moves pass through valueAt into the cell, which limits them to the
 * range; then the widget repaints and sends its action. The setters repaint too but send no
 * action, so an action handler can call them without starting itself again.
 */
#include "ui/widgets/HV2DSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include "engine/modules/Interface.h"
#include "platform/Bundle.h"

namespace {

// The knob, loaded on first use and kept; null when the resource is missing.
const QImage& knobImage() {
  // Runs the load once; a failed load is kept as a null image and not tried again.
  static const QImage image = [] {
    auto path = Bundle::mainBundle().pathForResource("Knob", "tiff");
    return path ? Interface::imageWithContentsOfFile(*path) : QImage();
  }();
  return image;
}

// Single-precision comparisons, as the range is kept in floats.
double clampTo(double v, float low, float high) {
  // Only the comparison is rounded to float: a value inside comes back with its full double
  // precision, one outside becomes the limit.
  const float f = float(v);
  if (f < low) return low;
  if (f > high) return high;
  return v;
}

}  // namespace

void HV2DSliderCell::setRange(const QRectF& range) {
  range_ = range;
  const double x0 = range.x(), x1 = range.x() + range.width(), y0 = range.y(), y1 = range.y() + range.height();
  if (currX_ < x0)
    currX_ = x0;
  else if (currX_ > x1)
    currX_ = x1;
  if (currY_ < y0)
    currY_ = y0;
  else if (currY_ > y1)
    currY_ = y1;
}

// continueTracking does not read its first point, so an empty one will do.
bool HV2DSliderCell::startTrackingAt(QPointF point) { return continueTracking(QPointF(), point); }

bool HV2DSliderCell::continueTracking(QPointF, QPointF current) {
  currX_ = clampTo(current.x(), float(range_.x()), float(range_.x() + range_.width()));
  currY_ = clampTo(current.y(), float(range_.y()), float(range_.y() + range_.height()));
  return true;
}

// The mouse-up's own location is not applied: the last step's point is.
void HV2DSliderCell::stopTracking(QPointF last, QPointF) { continueTracking(QPointF(), last); }

HV2DSlider::HV2DSlider(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setRange(QRectF(0, 0, 1, 1));
}

void HV2DSlider::setXValue(double x) {
  cell_.setXValue(x);
  repaint();
}
void HV2DSlider::setYValue(double y) {
  cell_.setYValue(y);
  repaint();
}
void HV2DSlider::setXValue(double x, double y) {
  cell_.setXValue(x, y);
  repaint();
}
void HV2DSlider::setRange(const QRectF& range) {
  cell_.setRange(range);
  repaint();
}

// Not clamped, so a drag outside the widget gives values beyond the range until the cell limits
// them. With a 200 by 100 widget and a range of 0 to 1 on both axes, (50, 25) gives x = 50 / 200 =
// 0.25 and y = (100 - 25) / 100 = 0.75.
QPointF HV2DSlider::valueAt(QPointF p) const {
  const QRectF r = cell_.range();
  // At least 1, so that a widget without extent does not divide by zero.
  const double w = std::max(1, width()), h = std::max(1, height());
  return QPointF(r.x() + p.x() / w * r.width(), r.y() + (h - p.y()) / h * r.height());
}

QPointF HV2DSlider::widgetPointFor(QPointF v) const {
  const QRectF r = cell_.range();
  // A range without extent has no scale; the knob then sits at the left or bottom edge.
  const double sx = r.width() != 0 ? (v.x() - r.x()) / r.width() : 0;
  const double sy = r.height() != 0 ? (v.y() - r.y()) / r.height() : 0;
  return QPointF(sx * width(), height() - sy * height());
}

void HV2DSlider::paintEvent(QPaintEvent*) {
  const QRectF r = cell_.range();
  cell_.setZoom(QSizeF(r.width() != 0 ? width() / r.width() : 1, r.height() != 0 ? height() / r.height() : 1));
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3));  // light grey pad
  const QPointF centre = widgetPointFor(QPointF(cell_.xValue(), cell_.yValue()));
  const QImage& knob = knobImage();
  if (!knob.isNull()) {
    // Natural pixel size, centred on the point.
    painter.drawImage(QPointF(centre.x() - knob.width() / 2.0, centre.y() - knob.height() / 2.0), knob);
  } else {
    painter.setPen(QPen(palette().windowText().color(), 2));
    painter.drawLine(centre, centre + QPointF(2, -2));
  }
}

void HV2DSlider::sendAction() {
  if (action_) action_(*this);
}

void HV2DSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  tracking_ = true;
  last_ = valueAt(event->position());
  cell_.startTrackingAt(last_);
  repaint();
  sendAction();
}

void HV2DSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!tracking_) return;
  const QPointF point = valueAt(event->position());
  cell_.continueTracking(last_, point);
  last_ = point;
  repaint();
  sendAction();
}

void HV2DSlider::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button leaves the drag running.
  if (!tracking_ || event->button() != Qt::LeftButton) return;
  tracking_ = false;
  cell_.stopTracking(last_, valueAt(event->position()));
  repaint();
  sendAction();
}
