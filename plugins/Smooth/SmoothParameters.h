#pragma once
// The parameters of the Smooth roots, declared once in their tables
// (engine/modules/ParameterTable.h). Lengths are kept as measurement text with
// their unit ("3.00000000 point").
#include "engine/core/EngineData.h"
#include "engine/modules/ParameterTable.h"
#include "kit/HVMaths.h"
#include "kit/HVMeasurementUnit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace smooth {

inline const std::string widthKey = "Width";
inline const std::string heightKey = "Height";

namespace boxblur {
inline const std::string rootName = "BoxBlur";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .length(widthKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point)
                                          .length(heightKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point);
  return table;
}
}  // namespace boxblur

namespace boundblur {
inline const std::string rootName = "BoundBlur";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .length(widthKey, 9.0, 0.0, 30.0, HVMeasurementUnit::point)
                                          .length(heightKey, 9.0, 0.0, 30.0, HVMeasurementUnit::point);
  return table;
}
}  // namespace boundblur

// The length stored under the key; a missing one is 0 points.
inline HVMeasurementUnit lengthForKey(const EngineData* data, const std::string& key) {
  const PlistValue v = data ? data->objectForKey(key) : PlistValue();
  return v.isString() ? HVMeasurementUnit(v.asString()) : HVMeasurementUnit(0.0, HVMeasurementUnit::point);
}

// A window size in pixels at the resolution: the length rounded, at least 1.
// Lengths beyond any layer are held where the pixel arithmetic stays sound.
inline int windowPixels(const HVMeasurementUnit& length, double dpi) {
  const double p = HVRound(length.valueInUnit(HVMeasurementUnit::pixel, dpi > 0 ? dpi : 72.0));
  if (!(p >= 1)) return 1;
  return static_cast<int>(std::min(p, 65535.0));
}

}  // namespace smooth

namespace smooth::gaussianblur {
inline const std::string rootName = "GaussianBlur";
// σ of the Gaussian in points.
inline const std::string standardDeviationKey = "StandardDeviation";
inline const ParameterTable& parameters() {
  static const ParameterTable table =
      ParameterTable(rootName).real(standardDeviationKey, 0.75, 0.0, 10.0, "points", {.decimals = 2});
  return table;
}
}  // namespace smooth::gaussianblur

namespace smooth::noisereduction {
inline const std::string rootName = "NoiseReduction";
// The largest difference treated as noise and how far noise moves towards
// the blurred value, both fractions, shown in percent.
inline const std::string noiseLevelKey = "NoiseLevel";
inline const std::string reductionKey = "Reduction";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(noiseLevelKey, 0.04, 0.0, 1.0, "%", {.scale = 100.0, .decimals = 1})
                                          .real(reductionKey, 0.75, 0.0, 1.0, "%", {.scale = 100.0, .decimals = 1});
  return table;
}
}  // namespace smooth::noisereduction

namespace smooth::median {
inline const std::string rootName = "Median";
// How many times the centre pixel counts.
inline const std::string centerWeightKey = "CenterWeight";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .length(widthKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point)
                                          .length(heightKey, 3.0, 0.0, 30.0, HVMeasurementUnit::point)
                                          .integer(centerWeightKey, 1, 1, 50);
  return table;
}
}  // namespace smooth::median

namespace smooth::antibanding {
// The side of the square window and the tolerance, a fraction of full
// scale shown in percent.
inline const std::string sizeKey = "Size";
inline const std::string levelKey = "Level";
inline ParameterTable tableFor(const std::string& root, double size, double level) {
  return ParameterTable(root)
      .length(sizeKey, size, 0.0, 60.0, HVMeasurementUnit::point)
      .real(levelKey, level, 0.0, 0.2, "%", {.scale = 100.0, .decimals = 2});
}
inline const ParameterTable& antiBandingParameters() {
  static const ParameterTable table = tableFor("AntiBanding", 15.0, 0.005);
  return table;
}
inline const ParameterTable& deditherParameters() {
  static const ParameterTable table = tableFor("Dedither", 4.0, 0.04);
  return table;
}
}  // namespace smooth::antibanding

namespace smooth::deinterlace {
inline const std::string rootName = "Deinterlace";
// YES: the odd rows (counted from the bottom row 0) are replaced.
inline const std::string oddLinesKey = "OddLines";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).boolean(oddLinesKey, true);
  return table;
}
}  // namespace smooth::deinterlace
