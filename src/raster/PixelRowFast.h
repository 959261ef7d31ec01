#pragma once
// Meshed 8-bit RGB rows, with and without alpha: the layouts nearly every
// pixel of the system passes through, kept apart from the general sample
// loop (used by the row functions only).
#include "raster/PixelRow.h"

#include <cstdint>

namespace pixelrow {

// Three bytes a pixel to R, G, B with A = 255.
void getRGB8(const uint8_t* src, RGBAPixel* out, int count);
// Four premultiplied bytes a pixel to straight pixels: c * 256 / (a + (a >> 7)),
// at most 255; a = 0 gives (0, 0, 0, 0), a = 255 the bytes as they are.
void getRGBA8(const uint8_t* src, RGBAPixel* out, int count);
// R, G, B stored as given; A is dropped.
void putRGB8(uint8_t* dst, const RGBAPixel* in, int count);
// Each colour becomes (c * (A + (A >> 7))) >> 8, then A.
void putRGBA8(uint8_t* dst, const RGBAPixel* in, int count);

}  // namespace pixelrow
