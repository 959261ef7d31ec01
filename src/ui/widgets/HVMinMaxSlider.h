#pragma once
// A sub-range [minimum, maximum] picked between a lower and an upper limit
// with two triangular handles on one bar. The cell keeps low <= min <= max
// <= high for the limits in force when a setter runs (a new limit moves no
// handle); a drag moves the handle chosen at its start and pushes the other
// ahead of it, and the action is sent after every tracking step.
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>

class HVMinMaxSliderCell {
 public:
  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  void setMinValue(double value);
  void setMaxValue(double value);
  double lowerLimit() const { return low_; }
  double upperLimit() const { return high_; }
  void setLowerLimit(double value) { low_ = value; }
  void setUpperLimit(double value) { high_ = value; }

  // The handle just moved: 0.0 before any drag.
  double doubleValue() const;
  float floatValue() const { return float(doubleValue()); }
  int intValue() const { return int(doubleValue()); }
  int16_t lastDragged() const { return lastDragged_; }

  int handleWidth() const { return 16; }  // the handles are drawn, not images
  int minHandlePosition(const QRect& frame) const { return handlePosition(frame, min_); }
  int maxHandlePosition(const QRect& frame) const { return handlePosition(frame, max_); }
  // With the frame of the last draw.
  double valueForLocation(double x) const;
  void setLastCellFrame(const QRect& frame) { lastCellFrame_ = frame; }

  bool startTrackingAt(double x);
  bool continueTracking(double x);
  void stopTracking(double lastX) { continueTracking(lastX); }
  static bool prefersTrackingUntilMouseUp() { return true; }

 private:
  double scale(const QRect& frame) const;
  int handlePosition(const QRect& frame, double value) const;

  double min_ = 3.0, max_ = 10.0, low_ = 3.0, high_ = 10.0;
  QRect lastCellFrame_;
  int16_t lastDragged_ = 0;
};

class HVMinMaxSlider : public QWidget {
 public:
  explicit HVMinMaxSlider(QWidget* parent = nullptr);

  double minValue() const { return cell_.minValue(); }
  double maxValue() const { return cell_.maxValue(); }
  double lowerLimit() const { return cell_.lowerLimit(); }
  double upperLimit() const { return cell_.upperLimit(); }
  void setMinValue(double value);
  void setMaxValue(double value);
  void setLowerLimit(double value);
  void setUpperLimit(double value);
  template <class Sender>
  void takeMinValueByRequestingDoubleFrom(const Sender& s) { setMinValue(s.doubleValue()); }
  template <class Sender>
  void takeMaxValueByRequestingDoubleFrom(const Sender& s) { setMaxValue(s.doubleValue()); }
  template <class Sender>
  void takeLowerLimitByRequestingDoubleFrom(const Sender& s) { setLowerLimit(s.doubleValue()); }
  template <class Sender>
  void takeUpperLimitByRequestingDoubleFrom(const Sender& s) { setUpperLimit(s.doubleValue()); }
  double doubleValue() const { return cell_.doubleValue(); }
  bool refusesFirstResponder() const { return true; }

  void setAction(std::function<void(HVMinMaxSlider&)> action) { action_ = std::move(action); }
  HVMinMaxSliderCell& cell() { return cell_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void sendAction() {
    if (action_) action_(*this);
  }

  HVMinMaxSliderCell cell_;
  std::function<void(HVMinMaxSlider&)> action_;
  bool tracking_ = false;
  double lastX_ = 0;
};
