#pragma once
// A length: a value in one of seven units, converted at a resolution in
// dots per inch (72 when none is given), parsed from what a user types
// ("12 pt", "1.5inches", "2 M"), shown with the unit's own decimals
// ("12.0 points") and kept in parameter dictionaries as "%.8f <unit>"
// ("3.00000000 point").
#include <string>
#include <string_view>

class HVMeasurementUnit {
 public:
  // Unit codes.
  static constexpr int inch = 0, pica = 1, point = 2, pixel = 3, metre = 4, centimetre = 5, millimetre = 6;

  explicit HVMeasurementUnit(std::string_view text);  // parsed as setStringValue
  HVMeasurementUnit(double value, int unit);

  double value() const { return value_; }
  int measurementUnit() const { return unit_; }
  void setValue(double value) { value_ = value; }
  void setValue(double value, int unit);  // no conversion

  // The length in another unit; the stored value itself for its own unit.
  double valueInUnit(int unit, double dpi = 72.0) const;
  // Converts the stored length into the unit and keeps that unit.
  void setMeasurementUnit(int unit, double dpi = 72.0);

  // Display text: the value quantised to 1/1024, the unit's decimals, the
  // singular name for exactly 1 and the plural name otherwise.
  std::string stringValue() const { return stringValueInUnit(unit_); }
  std::string stringValueInUnit(int unit, double dpi = 72.0) const;
  // Storage text: "%.8f" and the singular unit name.
  std::string fullStringValue() const;

  // Reads a number followed by an optional unit name; an unknown or absent
  // name means points.
  void setStringValue(std::string_view text);

  // Rounds the value to the unit's number of decimals.
  void roundToDigits();

 private:
  double value_ = 0;
  int unit_ = point;
};

// Helpers for text fields that show a length in whatever unit the user last
// typed ("anything with a string value": stringValue(), setStringValue()).
// They share one measurement and belong to the main thread.
HVMeasurementUnit& HVSharedOutletMeasurement();

// Writes `points` back into the control in the unit it shows (points when none).
template <class Control>
void setOutletValueFromPoints(Control& control, double points, double dpi) {
  HVMeasurementUnit& m = HVSharedOutletMeasurement();
  m.setStringValue(control.stringValue());
  int shown = m.measurementUnit();
  m.setValue(points, HVMeasurementUnit::point);
  control.setStringValue(m.stringValueInUnit(shown, dpi));
}

template <class Control>
double pointsValueFromOutlet(const Control& control, double dpi) {
  HVMeasurementUnit& m = HVSharedOutletMeasurement();
  m.setStringValue(control.stringValue());
  return m.valueInUnit(HVMeasurementUnit::point, dpi);
}

template <class Control>
double pixelsValueFromOutlet(const Control& control, double dpi) {
  HVMeasurementUnit& m = HVSharedOutletMeasurement();
  m.setStringValue(control.stringValue());
  return m.valueInUnit(HVMeasurementUnit::pixel, dpi);
}
