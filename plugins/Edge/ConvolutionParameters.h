#pragma once
// The parameters of the "Convolution" root: every key with its default, in
// one place for the action, its panel and the tests.
#include "engine/EngineData.h"

#include <cstdio>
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
// The identity: 1 at the centre.
constexpr int defaultMatrixValue(int row, int column) { return row == kCentre && column == kCentre ? 1 : 0; }

// Divisor of the weighted sum; values below 1 are used as 1.
inline const std::string denominatorKey = "Denominator";
constexpr int defaultDenominator = 1;
// Added to every result, as a fraction of full scale (1.0 is 255).
inline const std::string biasKey = "Bias";
constexpr double defaultBias = 0.0;
// Panel only: edits of one cell are mirrored left-right / top-bottom.
inline const std::string flipHorizontalKey = "FlipHorizontal";
constexpr bool defaultFlipHorizontal = true;
inline const std::string flipVerticalKey = "FlipVertical";
constexpr bool defaultFlipVertical = true;
// Which channels take the result: the colours, the alpha channel.
inline const std::string chromaKey = "Chroma";
constexpr bool defaultChroma = true;
inline const std::string alphaKey = "Alpha";
constexpr bool defaultAlpha = false;

// Writes every default into the data.
inline void writeDefaults(EngineData& data) {
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) data.setInt(defaultMatrixValue(r, c), matrixKey(r, c));
  data.setInt(defaultDenominator, denominatorKey);
  data.setDouble(defaultBias, biasKey);
  data.setBool(defaultFlipHorizontal, flipHorizontalKey);
  data.setBool(defaultFlipVertical, flipVerticalKey);
  data.setBool(defaultChroma, chromaKey);
  data.setBool(defaultAlpha, alphaKey);
}

}  // namespace convolution
