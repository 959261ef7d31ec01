#pragma once
// The parameters of the Altura roots and the height of a pixel, declared
// once for the actions, the panels, the sweep and the tests.
#include <string>

#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"
#include "raster/PixelRow.h"

namespace altura {

// The height of a pixel, 0 … 255: brightness for RGBA, ink for CMYKA.
inline int heightOf(const RGBAPixel& p) { return (p.r + 2 * p.g + p.b) >> 2; }
inline int heightOf(const CMYKAPixel& p) { return (p.c + 2 * p.m + p.y + 4 * p.k) >> 3; }

namespace contourline {
inline const std::string rootName = "Contourline";
// The line width, a length; the number of height bands over the full
// range (below 1 counts as 1); the colours of line and other pixels.
inline const std::string sizeKey = "Size";
inline const std::string linesKey = "NumberOfLines";
inline const std::string lineColorKey = "LineColor";
inline const std::string backgroundColorKey = "BackgroundColor";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .length(sizeKey, 1.0, 0.1, 20.0, HVMeasurementUnit::point)
                                          .integer(linesKey, 5, 1, 64);
  return table;
}
}  // namespace contourline

namespace lighting {
inline const std::string rootName = "Lighting";
// The two light terms and the relief's steepness, fractions shown in
// percent; the light's direction on the page and its height, degrees; the
// result kind by name.
inline const std::string ambientKey = "AmbientLight";
inline const std::string diffuseKey = "DiffuseLight";
inline const std::string steepnessKey = "Steepness";
inline const std::string azimuthKey = "Azimuth";
inline const std::string elevationKey = "Elevation";
inline const std::string typeKey = "Type";
inline const std::string typeNames[3] = {"Normal", "LightMask", "ShadowMask"};
inline const ParameterTable& parameters() {
  const ParameterDisplay percent{.scale = 100.0, .decimals = 1}, degrees{.scale = 1.0, .decimals = 1};
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(ambientKey, 0.0, 0.0, 1.0, "%", percent)
                                          .real(diffuseKey, 1.0, 0.0, 1.0, "%", percent)
                                          .real(steepnessKey, 1.0, 0.0, 5.0, "%", percent)
                                          .real(azimuthKey, 135.0, 0.0, 360.0, "°", degrees)
                                          .real(elevationKey, 45.0, 0.0, 90.0, "°", degrees);
  return table;
}
}  // namespace lighting

namespace pseudocolor {
inline const std::string rootName = "PseudoColor";
// The gradient from height 0 to full height, a colour-spread dictionary.
inline const std::string paletteKey = "Palette";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName);
  return table;
}
}  // namespace pseudocolor

}  // namespace altura
