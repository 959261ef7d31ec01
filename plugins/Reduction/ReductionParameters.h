#pragma once
// The parameters of the Reduction modifiers, declared once in their tables
// (engine/modules/ParameterTable.h).
#include "engine/modules/ParameterTable.h"

#include <algorithm>
#include <string>

namespace reduction {

inline const std::string colorCountKey = "ColorCount";
// Not written by the panels: reserves palette entry 0 as black.
inline const std::string generateAlphaKey = "GenerateAlpha";
// Not written by the panels: a fixed start for posterize's random samples,
// so that a run can be repeated exactly; without it every run differs.
inline const std::string seedKey = "Seed";

// The palette size the engines use: 1 … 256.
inline int clampedColorCount(int count) { return std::clamp(count, 1, 256); }

namespace posterize {
inline const std::string rootName = "Posterize";
inline const std::string engineName = "PosterizeEngine";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).integer(colorCountKey, 8, 1, 256);
  return table;
}
}  // namespace posterize

namespace quantize {
inline const std::string rootName = "Quantize";
inline const std::string engineName = "QuantizeEngine";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).integer(colorCountKey, 8, 1, 256);
  return table;
}
}  // namespace quantize

}  // namespace reduction
