#pragma once
// The parameters of the Edge filters beside the convolution, declared once
// in their tables (engine/modules/ParameterTable.h). Lengths are kept as
// measurement text with their unit; fractions are shown in percent.
#include "engine/core/Action.h"
#include "engine/core/ActionResolution.h"
#include "engine/core/EngineData.h"
#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace edge {

inline const std::string widthKey = "Width";
inline const std::string heightKey = "Height";
inline const std::string sizeKey = "Size";
inline const std::string noiseLevelKey = "NoiseLevel";
inline const std::string maxChangeKey = "MaxChange";

inline constexpr ParameterDisplay kPercent{.scale = 100.0, .decimals = 1};

// The length stored under the key; a missing one is 0 points.
inline HVMeasurementUnit lengthForKey(const EngineData* data, const std::string& key) {
  const PlistValue v = data ? data->objectForKey(key) : PlistValue();
  return v.isString() ? HVMeasurementUnit(v.asString()) : HVMeasurementUnit(0.0, HVMeasurementUnit::point);
}

// The resolution the lengths turn into pixels at: the processed layer's, or
// the source's when the action runs without a layer.
inline double actionDpi(Action& action) { return actionResolution(action); }

// A length in whole pixels, truncated, at least `least`. Lengths beyond any
// layer are held where window buffers stay addressable.
inline int truncatedPixels(const HVMeasurementUnit& length, double dpi, int least) {
  const double p = std::trunc(length.valueInUnit(HVMeasurementUnit::pixel, dpi));
  if (!(p >= least)) return least;
  return static_cast<int>(std::min(p, 4095.0));
}

namespace sharp {
inline const std::string rootName = "Sharp";
inline const std::string strengthKey = "Strength";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(strengthKey, 0.75, -1.0, 5.0, "%", kPercent)
                                          .real(noiseLevelKey, 0.02, 0.0, 1.0, "%", kPercent)
                                          .real(maxChangeKey, 0.2, 0.0, 1.0, "%", kPercent);
  return table;
}
}  // namespace sharp

namespace gaussiansharp {
inline const std::string rootName = "GaussianSharp";
inline const std::string standardDeviationKey = "StandardDeviation";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(noiseLevelKey, 0.02, 0.0, 1.0, "%", kPercent)
                                          .real(maxChangeKey, 0.2, 0.0, 1.0, "%", kPercent)
                                          .real(standardDeviationKey, 0.75, 0.0, 10.0, "points", {.decimals = 2});
  return table;
}
}  // namespace gaussiansharp

namespace dilation {
inline const std::string slopeKey = "Slope";
inline const std::string slopeTypeKey = "SlopeType";
inline const std::string shapeTypeKey = "ShapeType";
inline const std::string alphaKey = "Alpha";
inline ParameterTable tableFor(const std::string& root) {
  return ParameterTable(root)
      .length(widthKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point)
      .length(heightKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point)
      .real(slopeKey, 0.0, 0.0, 1.0, "%", kPercent)
      .integer(slopeTypeKey, 1, 0, 2)
      .integer(shapeTypeKey, 2, 0, 3)
      .boolean(alphaKey, false);
}
inline const ParameterTable& dilationParameters() {
  static const ParameterTable table = tableFor("Dilation");
  return table;
}
inline const ParameterTable& erosionParameters() {
  static const ParameterTable table = tableFor("Erosion");
  return table;
}
}  // namespace dilation

namespace gradient {
inline const std::string scaleKey = "Scale";
inline const std::string alphaChannelKey = "AlphaChannel";
inline ParameterTable tableFor(const std::string& root) {
  return ParameterTable(root)
      .length(sizeKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point)
      .real(scaleKey, 1.0, 0.0, 10.0, "%", kPercent)
      .boolean(alphaChannelKey, false);
}
inline const ParameterTable& sobelParameters() {
  static const ParameterTable table = tableFor("Sobel");
  return table;
}
inline const ParameterTable& prewittParameters() {
  static const ParameterTable table = tableFor("Prewitt");
  return table;
}
inline const ParameterTable& abdouParameters() {
  static const ParameterTable table = tableFor("Abdou");
  return table;
}
}  // namespace gradient

namespace extremum {
inline const std::string rootName = "Extremum";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .length(widthKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point)
                                          .length(heightKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point);
  return table;
}
}  // namespace extremum

namespace span {
inline const std::string rootName = "Span";
inline const ParameterTable& parameters() {
  static const ParameterTable table =
      ParameterTable(rootName).length(sizeKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point);
  return table;
}
}  // namespace span

}  // namespace edge
