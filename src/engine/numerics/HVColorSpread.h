#pragma once
// A colour gradient definition: colour stops at locations (usually 0..1) in
// the order they were added, and whether colours blend between stops or
// each location takes the nearest stop's colour. Modules evaluate it by
// turning it into a spline.
#include "platform/Color.h"

#include <climits>
#include <memory>
#include <optional>
#include <vector>

class HVConstantSpline;
class PlistValue;

class HVColorSpread {
 public:
  static constexpr int notFound = INT_MAX;

  HVColorSpread();  // blending, black at 0.0 and white at 1.0

  void clear();
  void addColor(const Color& color, double location);
  int count() const { return static_cast<int>(colors_.size()); }
  std::optional<Color> colorAtIndex(int index) const;  // empty out of range
  double locationAtIndex(int index) const;              // 0.0 out of range
  void removeColorAtIndex(int index);                   // out of range: ignored
  // The stop nearest to the location, the highest index among equally near
  // ones; notFound without stops.
  int nearestIndexForLocation(double location) const;

  bool interpolate() const { return interpolate_; }
  void setInterpolate(bool interpolate) { interpolate_ = interpolate; }

  // Splines over the stops sorted by location: location, R, G, B, A
  // (calibrated RGB), or location, C, M, Y, K, A (device CMYK); linear when
  // blending, nearest stop otherwise.
  std::shared_ptr<HVConstantSpline> rgbaSpline() const;
  std::shared_ptr<HVConstantSpline> cmykaSpline() const;

  // "Color%d" key strings, "Location%d" with five decimals (stops counted
  // from 1 in stop order) and "Interpolate" = "Yes" / "No".
  PlistValue parameterDictionary() const;
  static std::shared_ptr<HVColorSpread> colorSpreadFromParameterDictionary(const PlistValue& dict);

 private:
  std::shared_ptr<HVConstantSpline> makeSpline(bool cmyk) const;

  std::vector<Color> colors_;
  std::vector<double> locations_;
  bool interpolate_ = true;
};
