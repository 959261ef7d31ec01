/*
 * Precomputes scaled grey distances so that row loops need only lookups, and turns stored values
 * into the factors.
 */
#include "GreyDistanceTable.h"

#include <algorithm>
#include <cmath>

std::vector<uint8_t> greyDistanceTable(double belowFactor, double aboveFactor) {
  int scaled[512];  // by distance + 256
  for (int d = -256; d < 256; ++d) {
    // Zero is set apart because 0 times an infinite factor is NaN; halves round up, so -2.5 gives
    // -2.
    const double v = d == 0 ? 0.0 : std::floor(d * (d <= 0 ? belowFactor : aboveFactor) + 0.5);
    // Factors have no upper limit: keep far ends from overflowing an int.
    scaled[d + 256] = int(std::clamp(v, -1024.0, 1024.0));
  }
  std::vector<uint8_t> table(65536);
  for (int g = 0; g < 256; ++g)
    for (int v = 0; v < 256; ++v) table[size_t(g * 256 + v)] = uint8_t(std::clamp(g + scaled[v - g + 256], 0, 255));
  return table;
}

double distanceFactor(double value) {
  if (!std::isfinite(value)) value = 0.0;
  if (value < -1.0) value = -1.0;
  return (value + 1.0) * (value + 1.0);
}
