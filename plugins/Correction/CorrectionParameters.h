#pragma once
// The parameters of the Correction module's roots, declared once in their
// tables (engine/ParameterTable.h): the actions, the panels, the sweep and
// the tests take keys, defaults and ranges from here. Each table's order is
// the order of the panel's rows and of the written defaults.
#include "engine/EngineData.h"
#include "engine/ParameterTable.h"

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
