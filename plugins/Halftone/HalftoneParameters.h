/*
 * Builds one parameter table per root, from one of two recipes: levels alone for the dithers, or
 * levels, ruling and eight angles for the screens. Each table lives in a function-local static, so
 * it is made on first use and later callers get the same object. The key strings tie a table's
 * entries to the values an action reads, so both sides have to use these constants.
 */
#pragma once
// The parameters of the Halftone roots, declared once for the actions, the
// panels, the sweep and the tests.
#include <string>

#include "engine/modules/ParameterTable.h"

namespace halftone {

inline const std::string regularRoot = "RegularDither";
inline const std::string mezzotintRoot = "MezzotintDither";
inline const std::string stochasticRoot = "StochasticDither";
inline const std::string discRoot = "DiscHalftone";
inline const std::string lineRoot = "LineHalftone";
inline const std::string squareRoot = "SquareHalftone";

// Output levels per channel; the action limits them to 2 … 255.
inline const std::string levelsKey = "Levels";
// The table entries and the action's clamp share this range. Two is the least that works, because
// the level tables divide by the level count less one.
constexpr int kFewestLevels = 2, kMostLevels = 255;

// Screen ruling in lines per inch and the screen angles in degrees.
inline const std::string lpiKey = "LPI";
// Wider than the 10 … 200 that the ruling entry in screenTable allows.
constexpr double kLeastLpi = 0.25, kMostLpi = 1024.0;
inline const std::string cyanAngleKey = "CyanAngle";
inline const std::string magentaAngleKey = "MagentaAngle";
inline const std::string yellowAngleKey = "YellowAngle";
inline const std::string blackAngleKey = "BlackAngle";
inline const std::string redAngleKey = "RedAngle";
inline const std::string greenAngleKey = "GreenAngle";
inline const std::string blueAngleKey = "BlueAngle";
inline const std::string alphaAngleKey = "AlphaAngle";

// With the default of 2 levels a channel value becomes either 0 or 255.
inline ParameterTable ditherTable(const std::string& root) {
  return ParameterTable(root).integer(levelsKey, 2, kFewestLevels, kMostLevels);
}
inline const ParameterTable& regularParameters() {
  static const ParameterTable table = ditherTable(regularRoot);
  return table;
}
inline const ParameterTable& mezzotintParameters() {
  static const ParameterTable table = ditherTable(mezzotintRoot);
  return table;
}
inline const ParameterTable& stochasticParameters() {
  static const ParameterTable table = ditherTable(stochasticRoot);
  return table;
}

// The three screen roots differ in name only and share these defaults. Cyan, magenta and black lie
// 30° apart, as do red, green and blue, which keeps the moiré between overlaid screens fine;
// yellow, the faintest ink, sits 15° from cyan and magenta.
inline ParameterTable screenTable(const std::string& root) {
  const ParameterDisplay tenths{.scale = 1.0, .decimals = 1};
  return ParameterTable(root)
      .integer(levelsKey, 2, kFewestLevels, kMostLevels)
      .real(lpiKey, 50.0, 10.0, 200.0, "lpi", tenths)
      .real(cyanAngleKey, 105.0, 0.0, 180.0, "°", tenths)
      .real(magentaAngleKey, 75.0, 0.0, 180.0, "°", tenths)
      .real(yellowAngleKey, 90.0, 0.0, 180.0, "°", tenths)
      .real(blackAngleKey, 45.0, 0.0, 180.0, "°", tenths)
      .real(redAngleKey, 15.0, 0.0, 180.0, "°", tenths)
      .real(greenAngleKey, 45.0, 0.0, 180.0, "°", tenths)
      .real(blueAngleKey, 75.0, 0.0, 180.0, "°", tenths)
      .real(alphaAngleKey, 60.0, 0.0, 180.0, "°", tenths);
}
inline const ParameterTable& discParameters() {
  static const ParameterTable table = screenTable(discRoot);
  return table;
}
inline const ParameterTable& lineParameters() {
  static const ParameterTable table = screenTable(lineRoot);
  return table;
}
inline const ParameterTable& squareParameters() {
  static const ParameterTable table = screenTable(squareRoot);
  return table;
}

}  // namespace halftone
