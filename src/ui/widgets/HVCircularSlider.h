#pragma once
// An angle dial: a circular outline with a knob that travels on a circle at
// the current angle (0° to the right, growing counter-clockwise) and a small
// field in the middle showing the value with one decimal. Values are kept in
// a window [minimum, maximum] that may straddle zero; a typed value is taken
// as it is. Only a ring around the knob's circle grabs the knob; the action
// is sent on the press and on every drag, not on the release.
#include <QLineEdit>
#include <QPointF>
#include <QWidget>

#include <functional>

class HVCircularSlider : public QWidget {
 public:
  explicit HVCircularSlider(QWidget* parent = nullptr, QSize size = QSize(80, 80));

  // Normalised into the window and shown in the field.
  void setDoubleValue(double value);
  void setFloatValue(float value) { setDoubleValue(value); }
  void setIntValue(int value) { setDoubleValue(value); }
  double doubleValue() const { return angle_; }
  float floatValue() const { return float(angle_); }
  int intValue() const;
  // Each re-limits the current angle at once.
  void setMinValue(double value);
  void setMaxValue(double value);
  double minValue() const { return minValue_; }
  double maxValue() const { return maxValue_; }
  void setEnabled(bool enabled);
  bool acceptsFirstMouse() const { return true; }

  void setAction(std::function<void(HVCircularSlider&)> action) { action_ = std::move(action); }
  QLineEdit* field() const { return field_; }
  double radius() const { return radius_; }
  QPointF center() const { return center_; }
  // The knob's centre for the current angle, in widget coordinates.
  QPointF knobCentre() const;

  // What setDoubleValue stores for a value in a window.
  static double normalised(double value, double min, double max);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void textDidChange();
  void textDidEndEditing();
  void track(QPointF widgetPoint);
  void sendAction() {
    if (action_) action_(*this);
  }

  double angle_ = 0, minValue_ = 0, maxValue_ = 360;
  double radius_ = 0;
  QPointF center_;  // in the dial's own coordinates, y upwards
  QLineEdit* field_ = nullptr;
  bool tracking_ = false;
  std::function<void(HVCircularSlider&)> action_;
};
