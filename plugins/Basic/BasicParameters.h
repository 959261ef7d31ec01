/*
 * Each namespace groups one root's name and keys with a function returning its table. The table is
 * a function-local static, so it is built on the first call, safely even with several threads, and
 * later callers share the same object. The key strings are what the engine data is looked up by,
 * so changing one makes values written under the old string unreachable.
 */
#pragma once
// The parameters of the Basic roots, declared once: the actions, the
// panels, the sweep and the tests take keys, defaults and ranges from here.
// Colours are not table values: each panel writes its colour defaults
// beside the table's.
#include <string>

#include "engine/modules/ParameterTable.h"
#include "platform/Color.h"

namespace colorfill {

inline const std::string rootName = "Color";
inline const std::string useColorFromPanelKey = "UseColorFromPanel";
inline const std::string colorKey = "Color";
inline Color defaultColor() { return Color::whiteColor(); }

inline const ParameterTable& parameters() {
  // The colour itself is not in this table; only the switch is, and it starts on.
  static const ParameterTable table = ParameterTable(rootName).boolean(useColorFromPanelKey, true);
  return table;
}

}  // namespace colorfill

namespace alphakey {

inline const std::string rootName = "AlphaKey";
inline const std::string keyColorKey = "KeyColor";
inline const std::string removalLimitKey = "RemovalLimit";
// Both the action and the panel fall back to this when the data holds no key colour, so the two
// agree.
inline Color defaultKeyColor() { return Color::whiteColor(); }
// Above this the unmixing would need more than ten times the opacity.
constexpr double kLargestLimit = 0.9;

inline const ParameterTable& parameters() {
  // Stored as a fraction and shown as a percentage, so 0.9 appears as 90.0. The action divides 256
  // by 1 - limit, which gives 256 at 0 and 2560 at the top of the range; a limit of 1 would divide
  // by zero.
  static const ParameterTable table = ParameterTable(rootName).real(removalLimitKey, 0.0, 0.0, kLargestLimit, "%",
                                                                    {.scale = 100, .decimals = 1});
  return table;
}

}  // namespace alphakey

namespace replace {

inline const std::string rootName = "Replace";
inline const std::string hueToleranceKey = "HueTolerance";
inline const std::string saturationToleranceKey = "SaturationTolerance";
inline const std::string brightnessToleranceKey = "BrightnessTolerance";
inline const std::string replaceOthersKey = "ReplaceOthers";
inline const std::string sourceColorKey = "SourceColor";
inline const std::string destinationColorKey = "DestinationColor";
inline const std::string othersColorKey = "OthersColor";
inline Color defaultSourceColor() { return Color::calibratedRGB(1, 0, 0, 1); }
inline Color defaultDestinationColor() { return Color::calibratedRGB(0, 0, 1, 1); }
inline Color defaultOthersColor() { return Color::clearColor(); }

inline const ParameterTable& parameters() {
  // The tolerances are fractions from 0 to 1 that start at 0 and are shown times 100: 0.25 reads
  // as 25.0 %.
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(hueToleranceKey, 0.0, 0.0, 1.0, "%", {.scale = 100, .decimals = 1})
                                          .real(saturationToleranceKey, 0.0, 0.0, 1.0, "%", {.scale = 100, .decimals = 1})
                                          .real(brightnessToleranceKey, 0.0, 0.0, 1.0, "%", {.scale = 100, .decimals = 1})
                                          .boolean(replaceOthersKey, false);
  return table;
}

}  // namespace replace

namespace cloning {

inline const std::string rootName = "Cloning";
inline const std::string fixedOffsetKey = "FixedOffset";

inline const ParameterTable& parameters() {
  // On by default, which matches what CloningAction assumes when it gets no data.
  static const ParameterTable table = ParameterTable(rootName).boolean(fixedOffsetKey, true);
  return table;
}

}  // namespace cloning

namespace undobrush {

inline const std::string rootName = "Undo";
inline const std::string undoLevelKey = "UndoLevel";
inline const std::string levelAdjustKey = "LevelAdjust";

inline const ParameterTable& parameters() {
  static const ParameterTable table =
      ParameterTable(rootName).integer(undoLevelKey, 1, 0, 50).boolean(levelAdjustKey, true);
  return table;
}

}  // namespace undobrush
