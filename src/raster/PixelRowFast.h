#pragma once
// The 8-bit layouts nearly every pixel of the system passes through, kept
// apart from the general sample loop (used by the row functions only):
// meshed RGB with and without alpha, planar RGB with and without alpha,
// meshed CMYK with alpha, and the RGB8 rows.
#include "raster/PixelRow.h"

#include <cstdint>

namespace pixelrow {

// Three bytes a pixel to R, G, B with A = 255.
void getRGB8(const uint8_t* src, RGBAPixel* out, int count);
// Four premultiplied bytes a pixel to straight pixels: round(c * 255 / a),
// at most 255; a = 0 gives (0, 0, 0, 0), a = 255 the bytes as they are.
void getRGBA8(const uint8_t* src, RGBAPixel* out, int count);
// R, G, B stored as given; A is dropped.
void putRGB8(uint8_t* dst, const RGBAPixel* in, int count);
// Each colour becomes round(c * A / 255), then A.
void putRGBA8(uint8_t* dst, const RGBAPixel* in, int count);

// Planar RGB: s[0..2] the colour planes, s[3] alpha when `alpha` (else
// A = 255). Straight colour is round(c * 255 / a), at most 255; a = 0 gives 0.
void getPlanarRGBA8(const uint8_t* const s[4], bool alpha, RGBAPixel* out, int count);
// Each colour becomes round(A * c / 255) (A from the pixel, stored or not); A is
// stored in d[3] when `alpha`.
void putPlanarRGBA8(uint8_t* const d[4], bool alpha, const RGBAPixel* in, int count);
// Five premultiplied bytes a pixel to straight CMYKA: round(c * 255 / a), at
// most 255; a = 0 gives 0.
void getCMYKA8(const uint8_t* src, CMYKAPixel* out, int count);
// Each ink becomes round(A * c / 255), then A.
void putCMYKA8(uint8_t* dst, const CMYKAPixel* in, int count);
// Three planes to three bytes a pixel and back.
void interleave3(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* out, int count);
void deinterleave3(const uint8_t* in, uint8_t* r, uint8_t* g, uint8_t* b, int count);

}  // namespace pixelrow
