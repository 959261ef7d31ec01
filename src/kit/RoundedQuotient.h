#pragma once
// The byte quotients of the weighted means (blurs): n / d rounded to
// nearest, halves up, limited to 0 … 255; 0 where d < 1. Rounding, not
// truncating, keeps a mean from drifting down by half a level a pass.
#include <cstdint>

inline uint8_t roundedQuotientByte(int64_t n, int64_t d) {
  if (d < 1 || n <= 0) return 0;
  const int64_t q = (2 * n + d) / (2 * d);
  return static_cast<uint8_t>(q > 255 ? 255 : q);
}
