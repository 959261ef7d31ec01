/*
 * Holds the keys, defaults and limits of the texture roots as strings and one parameter table for
 * each root. A table is built on the first call of its function, in a local static, and later
 * calls return the same reference, so a caller may keep it. Keys that several roots use sit in the
 * texture namespace, and the root namespaces refer to them there.
 */
#pragma once
// The parameters of the Texture roots, declared once: the actions, the
// panels, the sweep and the tests take keys, defaults and ranges from here.
// The palette (a colour-spread dictionary) and the texts ("Function",
// "ImageFile") are not numbers; the panels write their defaults beside the
// tables.
#include <string>

#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"

namespace texture {

// These strings are the keys in the data itself. Changing one changes it for every root that uses
// it, and data written under the old key would no longer be found.
inline const std::string paletteKey = "Palette";
inline const std::string centerXKey = "CenterX";
inline const std::string centerYKey = "CenterY";
inline const std::string accuracyKey = "Accuracy";

// Palette lengths by root.
constexpr int kLinearEntries = 4096;
constexpr int kRadialEntries = 2048;
// Lengths differ between roots: an index that fits the 4096 linear entries can run past the 1024
// here.
constexpr int kDistanceEntries = 1024;
constexpr int kFractalEntries = 4096;
constexpr int kFormulaEntries = 2048;

}  // namespace texture

namespace lineargradient {
inline const std::string rootName = "LinearGradient";
inline const std::string angleKey = "Angle";
inline const ParameterTable& parameters() {
  // After the key come the default, the lowest and the highest value: the angle starts at 0 and
  // may go a full turn either way.
  static const ParameterTable table = ParameterTable(rootName).real(angleKey, 0.0, -360.0, 360.0, "°");
  return table;
}
}  // namespace lineargradient

namespace radialgradient {
inline const std::string rootName = "RadialGradient";
inline const ParameterTable& parameters() {
  // The stored centre is a fraction from 0 to 1; with the scale of 100 and the percent unit, the
  // default 0.5 stands for 50 %.
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(texture::centerXKey, 0.5, 0.0, 1.0, "%", {.scale = 100, .decimals = 2})
                                          .real(texture::centerYKey, 0.5, 0.0, 1.0, "%", {.scale = 100, .decimals = 2});
  return table;
}
}  // namespace radialgradient

namespace distancegradient {
inline const std::string rootName = "DistanceGradient";
inline const ParameterTable& parameters() {
  // Accuracy is a whole step from 0 to 3. The formula root shares the key and the range but starts
  // at 3 instead of 2.
  static const ParameterTable table = ParameterTable(rootName).integer(texture::accuracyKey, 2, 0, 3);
  return table;
}
}  // namespace distancegradient

namespace fractal {
inline const std::string juliaRootName = "JuliaSet";
inline const std::string mandelbrotRootName = "Mandelbrot";
inline const std::string cxKey = "cx";
inline const std::string cyKey = "cy";
inline const std::string xMinKey = "xMin";
inline const std::string xMaxKey = "xMax";
inline const std::string yMinKey = "yMin";
inline const std::string yMaxKey = "yMax";
inline const std::string iterationsKey = "Iterations";
// Not among the defaults: new data reads NO until the panel writes it.
inline const std::string subsamplingKey = "Subsampling";

inline const ParameterTable& juliaParameters() {
  // The ranges of each window side meet at 0: a minimum lies in -4 to 0 and a maximum in 0 to 4,
  // so values in range can't be reversed. Both may still be 0, which gives a window without width
  // or height. The default window is 3 by 3.
  static const ParameterTable table = ParameterTable(juliaRootName)
                                          .real(cxKey, 0.0, -2.0, 2.0)
                                          .real(cyKey, 1.0, -2.0, 2.0)
                                          .real(xMinKey, -1.5, -4.0, 0.0)
                                          .real(xMaxKey, 1.5, 0.0, 4.0)
                                          .real(yMinKey, -1.5, -4.0, 0.0)
                                          .real(yMaxKey, 1.5, 0.0, 4.0)
                                          .integer(iterationsKey, 250, 1, 10000)
                                          .boolean(subsamplingKey, false);
  return table;
}
inline const ParameterTable& mandelbrotParameters() {
  // The same window rules as for the Julia table, without cx and cy. The default runs from -2.25
  // to 0.75 across and -1.5 to 1.5 up, again 3 by 3 but shifted to the left.
  static const ParameterTable table = ParameterTable(mandelbrotRootName)
                                          .real(xMinKey, -2.25, -4.0, 0.0)
                                          .real(xMaxKey, 0.75, 0.0, 4.0)
                                          .real(yMinKey, -1.5, -4.0, 0.0)
                                          .real(yMaxKey, 1.5, 0.0, 4.0)
                                          .integer(iterationsKey, 250, 1, 10000)
                                          .boolean(subsamplingKey, false);
  return table;
}
}  // namespace fractal

namespace formula {
inline const std::string rootName = "PotentialFunction";
inline const std::string functionKey = "Function";
inline const std::string defaultFunction = "r / R";
inline const std::string paletteMinKey = "PaletteMin";
inline const std::string paletteMaxKey = "PaletteMax";
inline const std::string parameterKey = "Parameter";
inline const std::string cyclicKey = "Cyclic";
inline const ParameterTable& parameters() {
  // Unlike the fractal windows, both palette limits share the range -10 to 10, so the table alone
  // does not rule out equal or reversed limits.
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(paletteMinKey, 0.0, -10.0, 10.0, "", {.decimals = 3})
                                          .real(paletteMaxKey, 1.0, -10.0, 10.0, "", {.decimals = 3})
                                          .real(parameterKey, 0.0, 0.0, 1.0, "", {.decimals = 2})
                                          .real(texture::centerXKey, 0.5, 0.0, 1.0, "%", {.scale = 100, .decimals = 2})
                                          .real(texture::centerYKey, 0.5, 0.0, 1.0, "%", {.scale = 100, .decimals = 2})
                                          .boolean(cyclicKey, true)
                                          .integer(texture::accuracyKey, 3, 0, 3);
  return table;
}
}  // namespace formula

namespace imagefill {
inline const std::string imageRootName = "Image";
inline const std::string tileRootName = "Tile";
inline const std::string imageFileKey = "ImageFile";
inline const std::string defaultImageFile = "HollvaneLogo.tiff";
inline const std::string useImageFileKey = "UseImageFile";
inline const std::string repeatKey = "RepeatPattern";
inline const std::string alignmentKey = "Alignment";
inline const std::string offsetXKey = "OffsetX";
inline const std::string offsetYKey = "OffsetY";
// A length as text with its unit, the form in which the tile panel stores offsets and the tile
// action parses them.
inline const std::string defaultOffset = "0.0 points";
inline const ParameterTable& imageParameters() {
  // The alignment is one of nine whole numbers, 0 to 8.
  static const ParameterTable table = ParameterTable(imageRootName)
                                          .boolean(useImageFileKey, true)
                                          .boolean(repeatKey, false)
                                          .integer(alignmentKey, 0, 0, 8);
  return table;
}
inline const ParameterTable& tileParameters() {
  // At 72 points to the inch, an offset may go one inch either way.
  static const ParameterTable table = ParameterTable(tileRootName)
                                          .length(offsetXKey, 0.0, -72.0, 72.0, HVMeasurementUnit::point)
                                          .length(offsetYKey, 0.0, -72.0, 72.0, HVMeasurementUnit::point);
  return table;
}
}  // namespace imagefill
