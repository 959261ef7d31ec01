#pragma once
// A point (x, y) picked inside a rectangle of values: a knob moves freely
// over a light grey pad. The control's coordinates are the values (its
// bounds are the range, y growing upwards); the cell holds the point and
// tracks the mouse, and the action is sent after every tracking step.
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>

class HV2DSliderCell {
 public:
  double xValue() const { return currX_; }
  double yValue() const { return currY_; }
  // Stored unchanged: only setRange and the mouse clamp.
  void setXValue(double x) { currX_ = x; }
  void setYValue(double y) { currY_ = y; }
  void setXValue(double x, double y) { currX_ = x, currY_ = y; }
  // Stores the range and clamps the point into it.
  void setRange(const QRectF& range);
  const QRectF& range() const { return range_; }

  // Cell tracking, points in value space; each answers YES.
  bool startTrackingAt(QPointF point);
  bool continueTracking(QPointF last, QPointF current);
  void stopTracking(QPointF last, QPointF current);
  static bool prefersTrackingUntilMouseUp() { return true; }

  // The knob's size in value units is its pixel size over the zoom
  // (frame size / bounds size), so it keeps its natural size.
  void setZoom(QSizeF zoom) { zoom_ = zoom; }
  QSizeF zoom() const { return zoom_; }

 private:
  double currX_ = 0, currY_ = 0;
  QRectF range_;
  QSizeF zoom_{1, 1};
};

class HV2DSlider : public QWidget {
 public:
  explicit HV2DSlider(QWidget* parent = nullptr);

  double xValue() const { return cell_.xValue(); }
  double yValue() const { return cell_.yValue(); }
  void setXValue(double x);
  void setYValue(double y);
  void setXValue(double x, double y);
  template <class Sender>
  void takeDoubleXValueFrom(const Sender& sender) { setXValue(sender.doubleValue()); }
  template <class Sender>
  void takeDoubleYValueFrom(const Sender& sender) { setYValue(sender.doubleValue()); }
  void setRange(const QRectF& range);
  QRectF range() const { return cell_.range(); }
  bool refusesFirstResponder() const { return true; }
  bool acceptsFirstMouse() const { return true; }

  // The target's action, sent while the mouse is held down.
  void setAction(std::function<void(HV2DSlider&)> action) { action_ = std::move(action); }
  HV2DSliderCell& cell() { return cell_; }

  // A point of the widget in value space, and back.
  QPointF valueAt(QPointF widgetPoint) const;
  QPointF widgetPointFor(QPointF value) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void sendAction();

  HV2DSliderCell cell_;
  std::function<void(HV2DSlider&)> action_;
  bool tracking_ = false;
  QPointF last_;
};
