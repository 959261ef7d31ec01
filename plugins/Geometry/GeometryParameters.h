#pragma once
// The parameters of the Geometry roots, declared once in their tables
// (engine/modules/ParameterTable.h). Centres are fractions of the bounds, shown in
// percent; lengths are measurement text with their unit.
#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"

#include <string>

namespace geometry {

inline const std::string centerXKey = "CenterX";
inline const std::string centerYKey = "CenterY";
inline constexpr ParameterDisplay percent{.scale = 100.0, .decimals = 2};

namespace flip {
inline const std::string rootName = "Flip";
// Bit 0 mirrors left-right, bit 1 top-bottom.
inline const std::string flipTypeKey = "FlipType";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).integer(flipTypeKey, 1, 0, 3);
  return table;
}
}  // namespace flip

namespace offset {
inline const std::string rootName = "Offset";
inline const std::string dxKey = "dx";  // positive moves the content right
inline const std::string dyKey = "dy";  // positive moves the content up
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .length(dxKey, 0.0, -20.0, 20.0, HVMeasurementUnit::point)
                                          .length(dyKey, 0.0, -20.0, 20.0, HVMeasurementUnit::point);
  return table;
}
}  // namespace offset

namespace rotate {
inline const std::string rootName = "Rotate";
inline const std::string angleKey = "Angle";  // degrees; the action takes the integer part
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(angleKey, 10.0, -180.0, 180.0, "°", {.decimals = 1})
                                          .real(centerXKey, 0.5, 0.0, 1.0, "%", percent)
                                          .real(centerYKey, 0.5, 0.0, 1.0, "%", percent);
  return table;
}
}  // namespace rotate

namespace scale {
inline const std::string rootName = "Scale";
inline const std::string scaleXKey = "ScaleX";
inline const std::string scaleYKey = "ScaleY";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(scaleXKey, 1.0, -4.0, 4.0, "%", {.scale = 100.0, .decimals = 1})
                                          .real(scaleYKey, 1.0, -4.0, 4.0, "%", {.scale = 100.0, .decimals = 1})
                                          .real(centerXKey, 0.5, 0.0, 1.0, "%", percent)
                                          .real(centerYKey, 0.5, 0.0, 1.0, "%", percent);
  return table;
}
}  // namespace scale

namespace distort {
inline const std::string rootName = "DistortFunction";
inline const std::string function1Key = "Function1";  // x' or, polar, r' in points
inline const std::string function2Key = "Function2";  // y' or, polar, a' in degrees
inline const std::string parameterKey = "Parameter";  // the variable "s"
inline const std::string polarKey = "Polar";
inline const std::string accuracyKey = "Accuracy";  // of the distance labels
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(centerXKey, 0.5, 0.0, 1.0, "%", percent)
                                          .real(centerYKey, 0.5, 0.0, 1.0, "%", percent)
                                          .real(parameterKey, 0.0, -10.0, 10.0, "", {.decimals = 2})
                                          .boolean(polarKey, false);
  return table;
}
}  // namespace distort

namespace points {
// Source point i at ("PointX<i>", "PointY<i>"), its destination at
// ("PointU<i>", "PointV<i>"), in layer pixels with rows from the bottom.
inline std::string key(char axis, int i) { return std::string("Point") + axis + std::to_string(i); }
// Every default pair maps a corner of a 100-pixel square onto itself. The
// sweep moves each coordinate by up to 50 pixels, which never makes the
// points collinear at the range ends.
inline ParameterTable table(const std::string& rootName, int n) {
  ParameterTable t(rootName);
  const double corner[4][2] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
  for (int i = 0; i < n; ++i)
    for (char axis : {'X', 'Y', 'U', 'V'}) {
      const double v = corner[i][axis == 'X' || axis == 'U' ? 0 : 1];
      t.real(key(axis, i), v, v - 50.0, v + 50.0, "px", {.decimals = 3});
    }
  return t;
}
}  // namespace points

namespace threepoint {
inline const std::string rootName = "ThreePointMapping";
inline const ParameterTable& parameters() {
  static const ParameterTable table = points::table(rootName, 3);
  return table;
}
}  // namespace threepoint

namespace fourpoint {
inline const std::string rootName = "FourPointMapping";
inline const ParameterTable& parameters() {
  static const ParameterTable table = points::table(rootName, 4);
  return table;
}
}  // namespace fourpoint

}  // namespace geometry
