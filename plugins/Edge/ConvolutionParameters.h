#pragma once
// The parameters of the "Convolution" root, declared once in its table
// (engine/modules/ParameterTable.h): the action, its panel, the sweep and the tests
// take keys, defaults and ranges from here.
#include "engine/core/EngineData.h"
#include "engine/modules/ParameterTable.h"

#include <cstdio>
#include <limits>
#include <string>

namespace convolution {

inline const std::string rootName = "Convolution";

// The kernel grid is kSize × kSize with its centre at (kCentre, kCentre).
constexpr int kSize = 9;
constexpr int kCentre = 4;

// The weight at the panel's row `row` (0 at the top) and column `column`
// (0 at the left). Stored files spell the key with a trailing line feed.
inline std::string matrixKey(int row, int column) {
  char key[24];
  std::snprintf(key, sizeof key, "Matrix%d%d\n", row, column);
  return key;
}
// Divisor of the weighted sum; values below 1 are used as 1.
inline const std::string denominatorKey = "Denominator";
// Added to every result, as a fraction of full scale (1.0 is 255).
inline const std::string biasKey = "Bias";
// Panel only: edits of one cell are mirrored left-right / top-bottom.
inline const std::string flipHorizontalKey = "FlipHorizontal";
inline const std::string flipVerticalKey = "FlipVertical";
// Which channels take the result: the colours, the alpha channel.
inline const std::string chromaKey = "Chroma";
inline const std::string alphaKey = "Alpha";

// The kernel defaults to the identity (1 at the centre); a cell shows
// nothing for a weight of 0, so the kernel's shape stands out. The bias is
// shown in percent.
inline const ParameterTable& parameters() {
  static const ParameterTable table = [] {
    constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
    ParameterTable t(rootName);
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c)
        t.integer(matrixKey(r, c), r == kCentre && c == kCentre ? 1 : 0, kLeast, kMost, "", {.blankZero = true});
    t.integer(denominatorKey, 1, 1, kMost);
    t.real(biasKey, 0.0, -1.0, 1.0, "%", {.scale = 100.0, .decimals = 1});
    t.boolean(flipHorizontalKey, true);
    t.boolean(flipVerticalKey, true);
    t.boolean(chromaKey, true);
    t.boolean(alphaKey, false);
    return t;
  }();
  return table;
}

// Writes every default into the data.
inline void writeDefaults(EngineData& data) { parameters().writeDefaults(data); }

}  // namespace convolution
