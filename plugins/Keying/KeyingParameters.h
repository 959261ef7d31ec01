#pragma once
// The parameters of the chromaticity key and its chroma plane, declared once
// for the action, the panel, the sweep and the tests.
#include <string>

#include "engine/modules/ParameterTable.h"
#include "platform/Color.h"

namespace chromacitykey {

inline const std::string rootName = "ChromacityKey";
// The key colour; the opening angle of the wedge of full keying and the
// angle added over which keying falls to none, in degrees.
inline const std::string keyColorKey = "KeyColor";
inline const std::string toleranceKey = "ToleranceAngle";
inline const std::string fadeKey = "FadeAngle";

inline Color defaultKeyColor() { return Color::calibratedRGB(0, 0, 1, 1); }

inline const ParameterTable& parameters() {
  const ParameterDisplay degrees{.scale = 1.0, .decimals = 1};
  static const ParameterTable table = ParameterTable(rootName)
                                          .real(toleranceKey, 5.0, 0.0, 160.0, "°", degrees)
                                          .real(fadeKey, 10.0, 0.0, 160.0, "°", degrees);
  return table;
}

// The chroma of an 8-bit colour; a grey has none. The shifts are
// arithmetic: negative sums round towards minus infinity.
struct Chroma {
  int v, u;
};
inline Chroma chromaOf(int r, int g, int b) { return {(131 * r - 110 * g - 21 * b) >> 4, (-44 * r - 87 * g + 131 * b) >> 4}; }

}  // namespace chromacitykey
