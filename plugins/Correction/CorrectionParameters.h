#pragma once
// The parameters of the Correction module's roots, declared once in their
// tables (engine/modules/ParameterTable.h): the actions, the panels, the sweep and
// the tests take keys, defaults and ranges from here. Each table's order is
// the order of the panel's rows and of the written defaults.
#include "engine/core/EngineData.h"
#include "engine/modules/ParameterTable.h"

#include <string>

namespace brightness {

inline const std::string rootName = "Brightness";
inline const std::string brightnessKey = "Brightness";  // offset added to the curve
inline const std::string contrastKey = "Contrast";      // -1 .. 0.95, clamped by the action
inline const std::string midtoneKey = "Midtone";        // weight of the midtone bulge a - a²

// Shown in percent with one decimal.
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(brightnessKey, 0.0, -1.0, 1.0, "%", {.scale = 100, .decimals = 1})
                                          .real(contrastKey, 0.0, -1.0, 0.95, "%", {.scale = 100, .decimals = 1})
                                          .real(midtoneKey, 0.0, -1.0, 1.0, "%", {.scale = 100, .decimals = 1});
  return table;
}

}  // namespace brightness

namespace colorenlarger {

inline const std::string rootName = "ColorEnlarger";
inline const std::string magentaKey = "Magenta";
inline const std::string yellowKey = "Yellow";
inline const std::string cyanKey = "Cyan";
inline const std::string luminosityKey = "Luminosity";

// Filtrations are shown as twice the percentage (0.1 shows 20.0).
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(magentaKey, 0.0, -0.5, 0.5, "", {.scale = 200, .decimals = 1})
                                          .real(yellowKey, 0.0, -0.5, 0.5, "", {.scale = 200, .decimals = 1})
                                          .real(cyanKey, 0.0, -0.5, 0.5, "", {.scale = 200, .decimals = 1})
                                          .real(luminosityKey, 0.0, -0.5, 0.5, "", {.scale = 200, .decimals = 1});
  return table;
}

}  // namespace colorenlarger

namespace channelconversion {

inline const std::string rgbRootName = "ChannelConversionRGB";
inline const std::string cmykRootName = "ChannelConversionCMYK";

// Weight of input row i in output column j; the last row is the offset, in
// units of full scale.
inline std::string key(int row, int column) { return "a" + std::to_string(row) + std::to_string(column); }

// The grid of `channels` outputs and channels + 1 input rows, the identity
// by default, written row by row; shown in percent.
inline ParameterTable makeTable(const std::string& root, int channels) {
  ParameterTable t(root);
  for (int i = 0; i <= channels; ++i)
    for (int j = 0; j < channels; ++j)
      t.real(key(i, j), i == j ? 1.0 : 0.0, -2.0, 2.0, "%", {.scale = 100, .decimals = 1});
  return t;
}
inline const ParameterTable& rgbParameters() {
  static const ParameterTable table = makeTable(rgbRootName, 4);
  return table;
}
inline const ParameterTable& cmykParameters() {
  static const ParameterTable table = makeTable(cmykRootName, 5);
  return table;
}

}  // namespace channelconversion

namespace histogram {

inline const std::string rootName = "Histogram";
inline const std::string minimumCutKey = "MinimumCut";  // share of the samples cut off at the dark end
inline const std::string maximumCutKey = "MaximumCut";  // share cut off at the light end
inline const std::string minimumValueKey = "MinimumValue";  // output at and below the black point
inline const std::string maximumValueKey = "MaximumValue";  // output at and above the white point
inline const std::string midpointShiftKey = "MidpointShift";  // -0.5 .. 0.5 keeps the curve rising

// Shown in percent with one decimal.
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(minimumCutKey, 0.01, 0.0, 0.5, "%", {.scale = 100, .decimals = 1})
                                          .real(maximumCutKey, 0.01, 0.0, 0.5, "%", {.scale = 100, .decimals = 1})
                                          .real(minimumValueKey, 0.0, 0.0, 1.0, "%", {.scale = 100, .decimals = 1})
                                          .real(maximumValueKey, 1.0, 0.0, 1.0, "%", {.scale = 100, .decimals = 1})
                                          .real(midpointShiftKey, 0.0, -0.5, 0.5, "%", {.scale = 100, .decimals = 1});
  return table;
}

}  // namespace histogram

namespace equalization {

inline const std::string rootName = "Equalization";
inline const std::string minimumValueKey = "MinimumValue";  // the equalized range, lower end
inline const std::string maximumValueKey = "MaximumValue";  // upper end

inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(minimumValueKey, 0.0, 0.0, 1.0, "%", {.scale = 100, .decimals = 1})
                                          .real(maximumValueKey, 1.0, 0.0, 1.0, "%", {.scale = 100, .decimals = 1});
  return table;
}

}  // namespace equalization

namespace hueshift {

inline const std::string rootName = "HueShift";
inline const std::string hueShiftKey = "HueShift";  // degrees; beyond a full turn wraps

inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).real(hueShiftKey, 0.0, -360.0, 360.0, "°");
  return table;
}

}  // namespace hueshift

namespace saturation {

inline const std::string rootName = "Saturation";
inline const std::string saturationKey = "Saturation";  // -1 is grey; the factor is (1 + value)²

// Shown in percent.
inline const ParameterTable& parameters() {
  static const ParameterTable table =
      ParameterTable(rootName).real(saturationKey, 0.0, -1.0, 1.0, "%", {.scale = 100});
  return table;
}

}  // namespace saturation

namespace tone {

inline const std::string rootName = "Tone";
// Each a factor (1 + value)² on a channel's distance from the grey level,
// by channel and side: red and cyan act on red above and below grey, green
// and magenta on green, blue and yellow on blue.
inline const std::string redKey = "Red";
inline const std::string yellowKey = "Yellow";
inline const std::string greenKey = "Green";
inline const std::string cyanKey = "Cyan";
inline const std::string blueKey = "Blue";
inline const std::string magentaKey = "Magenta";

// Shown in percent with one decimal.
inline const ParameterTable& parameters() {
  static const ParameterTable table = [] {
    ParameterTable t(rootName);
    for (const std::string* key : {&redKey, &yellowKey, &greenKey, &cyanKey, &blueKey, &magentaKey})
      t.real(*key, 0.0, -1.0, 1.0, "%", {.scale = 100, .decimals = 1});
    return t;
  }();
  return table;
}

}  // namespace tone

namespace curves {

inline const std::string curveRootName = "CorrectionCurve";  // one curve for red, green and blue
inline const std::string alphaRootName = "CorrectionCurveAlpha";
inline const std::string rgbRootName = "CorrectionCurveRGB";
inline const std::string cmykRootName = "CorrectionCurveCMYK";

// Each holds a spline's parameter dictionary: x the input, y the output,
// both 0 .. 1.
inline const std::string curveKey = "Curve";
inline const std::string redCurveKey = "RedCurve";
inline const std::string greenCurveKey = "GreenCurve";
inline const std::string blueCurveKey = "BlueCurve";
inline const std::string cyanCurveKey = "CyanCurve";
inline const std::string magentaCurveKey = "MagentaCurve";
inline const std::string yellowCurveKey = "YellowCurve";
inline const std::string blackCurveKey = "BlackCurve";

// The curves are spline dictionaries, which a parameter table does not
// hold: the tables are empty and the panels write the identity curves.
inline ParameterTable emptyTable(const std::string& root) { return ParameterTable(root); }
inline const ParameterTable& curveParameters() {
  static const ParameterTable table = emptyTable(curveRootName);
  return table;
}
inline const ParameterTable& alphaParameters() {
  static const ParameterTable table = emptyTable(alphaRootName);
  return table;
}
inline const ParameterTable& rgbParameters() {
  static const ParameterTable table = emptyTable(rgbRootName);
  return table;
}
inline const ParameterTable& cmykParameters() {
  static const ParameterTable table = emptyTable(cmykRootName);
  return table;
}

}  // namespace curves
