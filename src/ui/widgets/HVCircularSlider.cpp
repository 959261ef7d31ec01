/*
 * Turns mouse positions and typed text into one angle in degrees and draws a knob there. Mouse and
 * program values go through setDoubleValue, which fits them into the window and rewrites the
 * field; typed text goes straight into the angle. The centre is held with y upwards, so drawing
 * and hit testing flip y with the widget's height.
 */
#include "ui/widgets/HVCircularSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "engine/modules/Interface.h"
#include "kit/HVMaths.h"
#include "platform/Bundle.h"

namespace {

struct DialImages {
  QImage outline, knob;
};

// Both loaded once; a missing one stays null.
const DialImages& images() {
  static const DialImages loaded = [] {
    auto load = [](const char* name) {
      auto path = Bundle::mainBundle().pathForResource(name, "tiff");
      return path ? Interface::imageWithContentsOfFile(*path) : QImage();
    };
    return DialImages{load("CircularSliderOutline"), load("CircularSliderKnob")};
  }();
  return loaded;
}

const double kPi = 4 * std::atan(1.0);

}  // namespace

HVCircularSlider::HVCircularSlider(QWidget* parent, QSize size) : QWidget(parent) {
  resize(size);
  const QImage& outline = images().outline;
  // Three quarters of the outline's mean half-size: a 64 by 64 picture gives 128 * 0.75 / 4 = 24.
  radius_ = (outline.width() + outline.height()) * 0.75 / 4;
  center_ = QPointF(width() / 2.0, height() / 2.0);
  field_ = new QLineEdit(this);
  // (center.x − 22, center.y − 8, 44, 16) with y upwards.
  field_->setGeometry(int(center_.x() - 22), int(height() - (center_.y() - 8) - 16), 44, 16);
  field_->setFrame(false);
  field_->setAlignment(Qt::AlignCenter);
  field_->setAutoFillBackground(false);
  field_->setStyleSheet(QStringLiteral("background: transparent"));
  QObject::connect(field_, &QLineEdit::textEdited, this, [this] { textDidChange(); });
  QObject::connect(field_, &QLineEdit::editingFinished, this, [this] { textDidEndEditing(); });
  // Comes after the field exists, because it writes the text.
  setDoubleValue(0);
}

// Brings the value to less than one turn above min, so min + 360 comes back as min. What still
// lies past max goes to the limit nearer around the circle: in the window -90 to 90, 200 is 110
// from the maximum but 360 - 290 = 70 from the minimum, and becomes -90.
double HVCircularSlider::normalised(double v, double min, double max) {
  double r = std::fmod(v - min, 360.0);
  if (r < 0) r += 360;
  double w = min + r;
  while (w <= min - 360) w += 360;
  while (w >= max + 360) w -= 360;
  if (w < min || w > max) {
    double dmin = std::fabs(w - min), dmax = std::fabs(w - max);
    if (dmin > 180) dmin = 360 - dmin;
    if (dmax > 180) dmax = 360 - dmax;
    w = dmax <= dmin ? max : min;  // a tie goes to the maximum
  }
  return w;
}

void HVCircularSlider::setDoubleValue(double value) {
  angle_ = normalised(value, minValue_, maxValue_);
  // setText does not emit textEdited, so this does not come back through textDidChange. The angle
  // keeps the digits the field rounds away.
  field_->setText(QString::asprintf("%.1f", angle_));
  repaint();
}

int HVCircularSlider::intValue() const { return int(HVRound(angle_)); }

// The order of setting both limits can matter: going from 0..360 to -180..180 with the angle at
// 270, minimum first gives -90, while maximum first gives 180 and then -180.
void HVCircularSlider::setMinValue(double value) {
  minValue_ = value;
  setDoubleValue(angle_);
}

void HVCircularSlider::setMaxValue(double value) {
  maxValue_ = value;
  setDoubleValue(angle_);
}

void HVCircularSlider::setEnabled(bool enabled) {
  QWidget::setEnabled(enabled);
  field_->setEnabled(enabled);
}

// Taken as typed: no normalisation.
void HVCircularSlider::textDidChange() {
  angle_ = field_->text().toDouble();
  repaint();
}

void HVCircularSlider::textDidEndEditing() {
  angle_ = field_->text().toDouble();
  sendAction();
  repaint();
}

QPointF HVCircularSlider::knobCentre() const {
  const double a = angle_ * kPi / 180;
  return QPointF(center_.x() + std::cos(a) * radius_, height() - (center_.y() + std::sin(a) * radius_));
}

void HVCircularSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button().color());
  const QImage& outline = images().outline;
  const QImage& knob = images().knob;
  const QPointF c(center_.x(), height() - center_.y());
  if (!outline.isNull()) p.drawImage(QPointF(c.x() - outline.width() / 2.0, c.y() - outline.height() / 2.0), outline);
  if (!knob.isNull()) {
    const QPointF k = knobCentre();
    p.drawImage(QPointF(k.x() - knob.width() / 2.0, k.y() - knob.height() / 2.0), knob);
  }
}

// In an 80 by 80 dial the point (40, 70) gives x = 0 and y = (80 - 70) - 40 = -30, so atan2 yields
// -90 degrees and the angle becomes 270.
void HVCircularSlider::track(QPointF widgetPoint) {
  const double x = widgetPoint.x() - center_.x(), y = (height() - widgetPoint.y()) - center_.y();
  double a = std::atan2(y, x) * 180 / kPi;
  if (a < 0) a += 360;
  setDoubleValue(a);
  sendAction();
}

void HVCircularSlider::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QImage& knob = images().knob;
  // The ring reaches one knob diagonal to either side of the circle; once a press is accepted,
  // moves count at any distance.
  const double k = std::hypot(knob.width(), knob.height());
  const QPointF p = event->position();
  const double d = std::hypot(p.x() - center_.x(), (height() - p.y()) - center_.y());
  if (d < radius_ - k || d > radius_ + k) return QWidget::mousePressEvent(event);
  tracking_ = true;
  track(p);
}

void HVCircularSlider::mouseMoveEvent(QMouseEvent* event) {
  if (tracking_) track(event->position());
}

void HVCircularSlider::mouseReleaseEvent(QMouseEvent*) { tracking_ = false; }
