#pragma once
// Reciprocal tables that turn the un-premultiplying divisions into a
// multiply and a shift, exact for every sample and alpha byte: each
// reciprocal is rounded up, and its error, at most 255 / 2^16, stays below
// the gap to the next quotient. Entry 0 is 0, so a fully transparent
// pixel's colour comes out 0.
#include <cstdint>

struct PixelReciprocals {
  uint32_t r[256];
};

// (c * kReciprocalsOf255[a]) >> 16 == c * 255 / a: the straight value as the
// generic row functions and the CMYK rows compute it.
inline constexpr PixelReciprocals kReciprocalsOf255 = [] {
  PixelReciprocals t{};
  for (uint32_t a = 1; a < 256; ++a) t.r[a] = (255u * 65536u + a - 1) / a;
  return t;
}();

// (c * kReciprocalsOf256[a]) >> 16 == c * 256 / (a + (a >> 7)): the straight
// value as the fast 8-bit RGB rows compute it.
inline constexpr PixelReciprocals kReciprocalsOf256 = [] {
  PixelReciprocals t{};
  for (uint32_t a = 1; a < 256; ++a) {
    const uint32_t d = a + (a >> 7);
    t.r[a] = ((1u << 24) + d - 1) / d;
  }
  return t;
}();

// c divided through its reciprocal, held at 255 (a sample above its alpha).
inline uint8_t unpremultiplied(unsigned c, uint32_t reciprocal) {
  const uint32_t q = (c * reciprocal) >> 16;
  return static_cast<uint8_t>(q > 255 ? 255 : q);
}
