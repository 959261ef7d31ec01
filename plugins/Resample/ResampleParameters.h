/*
 * Holds the names that panels and engines must agree on: the keys under which values are stored,
 * the engine class names, and a table of defaults and ranges for each modifier. A panel writes its
 * values under these keys and the engine reads them back, so a key changed here also cuts off data
 * stored under the old one. Each modifier has its own namespace, which lets names such as
 * engineName and parameters repeat.
 */
#pragma once
// The parameters of the Resample modifiers, declared once in their tables
// (engine/modules/ParameterTable.h). Margins and sizes are measurement text.
#include "engine/core/EngineData.h"
#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"

#include <string>

namespace resample {

// A measurement under the key; a missing one is 0 points.
inline HVMeasurementUnit measurementForKey(const EngineData& data, const std::string& key) {
  // A value that isn't a string counts as missing too, so a bare number stored here reads as 0
  // points.
  const PlistValue v = data.objectForKey(key);
  return v.isString() ? HVMeasurementUnit(v.asString()) : HVMeasurementUnit(0.0, HVMeasurementUnit::point);
}

// Shared by the resample and the set-resolution modifiers, whose tables give it different upper
// ends.
inline const std::string dpiKey = "Dpi";

namespace crop {
inline const std::string rootName = "Crop";
inline const std::string topKey = "Top";
inline const std::string bottomKey = "Bottom";
inline const std::string leftKey = "Left";
inline const std::string rightKey = "Right";
inline const std::string backgroundKey = "Background";
inline const std::string engineName = "CropEngine";
// The table is a local static, built on the first call and then shared, so the returned reference
// stays valid while the program runs.
inline const ParameterTable& parameters() {
  // Negative margins add bands; the ends reach past a small layer.
  static const ParameterTable table = ParameterTable(rootName)
                                          .length(topKey, 0.0, -20.0, 20.0, HVMeasurementUnit::point)
                                          .length(bottomKey, 0.0, -20.0, 20.0, HVMeasurementUnit::point)
                                          .length(leftKey, 0.0, -20.0, 20.0, HVMeasurementUnit::point)
                                          .length(rightKey, 0.0, -20.0, 20.0, HVMeasurementUnit::point);
  return table;
}
}  // namespace crop

namespace resize {
inline const std::string rootName = "Resize";
// Decides which pair counts: the engine reads ScaleX and ScaleY when it is true, Width and Height
// when false.
inline const std::string relativeKey = "Relative";
inline const std::string proportionalKey = "Proportional";
// True when the height leads a proportional change and the width follows; without Proportional it
// has no effect on the engine.
inline const std::string adjustVerticalKey = "AdjustVertical";
inline const std::string widthKey = "Width";
inline const std::string heightKey = "Height";
// Stored as a fraction, while the panel shows percent: 0.5 appears as 50.00.
inline const std::string scaleXKey = "ScaleX";
inline const std::string scaleYKey = "ScaleY";
inline const std::string engineName = "ResizeEngine";
inline const ParameterTable& parameters() {
  // ResizeInterface::modifyDataToReflectDefaults writes the same defaults by hand, 100 points and
  // 0.5, so the two have to be changed together.
  static const ParameterTable table =
      ParameterTable(rootName)
          .boolean(relativeKey, true)
          .boolean(proportionalKey, true)
          .boolean(adjustVerticalKey, false)
          .length(widthKey, 100.0, 1.0, 200.0, HVMeasurementUnit::point)
          .length(heightKey, 100.0, 1.0, 200.0, HVMeasurementUnit::point)
          .real(scaleXKey, 0.5, 0.0, 4.0, "%", {.scale = 100.0, .decimals = 2})
          .real(scaleYKey, 0.5, 0.0, 4.0, "%", {.scale = 100.0, .decimals = 2});
  return table;
}
}  // namespace resize

namespace resampling {
inline const std::string rootName = "Resample";
inline const std::string engineName = "ResampleEngine";
inline const ParameterTable& parameters() {
  // The upper end of 300 isn't a limit on the data: the panel's own field takes values up to
  // 100000, and the engine checks only for finite numbers above 0.
  static const ParameterTable table = ParameterTable(rootName).real(dpiKey, 72.0, 1.0, 300.0, "dpi", {.decimals = 1});
  return table;
}
}  // namespace resampling

namespace setdpi {
inline const std::string rootName = "SetDpi";
inline const std::string engineName = "SetDpiEngine";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).real(dpiKey, 72.0, 1.0, 1200.0, "dpi", {.decimals = 1});
  return table;
}
}  // namespace setdpi

namespace setcompression {
inline const std::string rootName = "SetCompression";
inline const std::string methodKey = "Method";
inline const std::string factorKey = "Factor";
inline const std::string engineName = "SetCompressionEngine";
// The TIFF codes of the panel's four cells, by tag: none, PackBits, LZW, JPEG.
inline constexpr int methods[4] = {1, 32773, 5, 6};
// The default method, 1, is the code of the first cell in methods, no compression.
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(factorKey, 10.0, 0.0, 255.0, "", {.decimals = 1})
                                          .integer(methodKey, 1, 1, 6);
  return table;
}
}  // namespace setcompression

namespace colorspace {
inline const std::string rootName = "Colorspace";
// The same text as rootName but with another role: this one is a key for a value inside the table
// that rootName names.
inline const std::string colorspaceKey = "Colorspace";
inline const std::string depthKey = "Depth";
inline const std::string ditheringKey = "Dithering";
inline const std::string engineName = "ColorspaceEngine";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .integer(colorspaceKey, 0, 0, 5)
                                          .integer(depthKey, 8, 1, 16)
                                          .integer(ditheringKey, 0, 0, 3);
  return table;
}
}  // namespace colorspace

}  // namespace resample
