#pragma once
// Straight and premultiplied 8-bit samples, both ways rounded to nearest, so
// that every stored level reads back as a straight value that is stored as
// that level again, and a straight value moves by at most one level through
// the store for alphas of 128 and above. Every path that converts (the row
// functions, their vector stages, the in-place channel maps) gives these
// bytes.
#include <cstdint>

// round(c × a / 255) for bytes c and a: exact for every product of two bytes.
inline uint8_t premultiplied(unsigned c, unsigned a) {
  const unsigned p = c * a + 128;
  return static_cast<uint8_t>((p + (p >> 8)) >> 8);
}

// floor(t / a) = (t × r[a]) >> 24 for every t up to 255 × 255 + 127: each
// reciprocal is rounded up, and t times its error stays below 2^24.
// Entry 0 is 0, so a fully transparent pixel's colour comes out 0.
struct PixelReciprocals {
  uint32_t r[256];
};

inline constexpr PixelReciprocals kRoundingReciprocals = [] {
  PixelReciprocals t{};
  for (uint32_t a = 1; a < 256; ++a) t.r[a] = ((1u << 24) + a - 1) / a;
  return t;
}();

// round(s × 255 / a), halves up, held at 255 (a sample above its alpha,
// which no writer of ours makes); 0 for a = 0.
inline uint8_t unpremultiplied(unsigned s, unsigned a) {
  const uint64_t t = s * 255u + (a >> 1);
  const uint64_t q = (t * kRoundingReciprocals.r[a]) >> 24;
  return static_cast<uint8_t>(q > 255 ? 255 : q);
}
