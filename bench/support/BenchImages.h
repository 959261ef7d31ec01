/*
 * Builds a repeatable test picture row by row in a pixel buffer and stores it in a three-sample
 * bitmap without alpha. The full-size one is cached and shared, while other sizes are made anew on
 * each call.
 */
#pragma once
// The benchmarks' photograph-like source: 4000 × 4000 opaque RGB with
// gradients, fine stripes and noise, made once per process.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Color.h"
#include "raster/OBitmap.h"

namespace benchimages {

constexpr int kSide = 4000;

inline std::shared_ptr<OBitmap> rgbBitmap(int side = kSide) {
  return HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, side, side, 8, 3, false, false,
                                                     NSDeviceRGBColorSpace);
}

// The photograph-like picture at any size.
inline std::shared_ptr<OBitmap> photograph(int side) {
  auto bm = rgbBitmap(side);
  std::vector<RGBAPixel> row(static_cast<size_t>(side));
  uint32_t noise = 12345;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Unsigned overflow wraps, and the fixed start value makes every run produce the same
      // picture.
      noise = noise * 1664525u + 1013904223u;
      // The top six bits give noise of 0 to 63, which can carry red past 255, where it wraps.
      const int n = static_cast<int>(noise >> 26);
      const int stripes = ((x / 3 + y / 5) & 1) * 60;
      row[static_cast<size_t>(x)] = {static_cast<uint8_t>((x * 255 / side + n) & 255),
                                     static_cast<uint8_t>(std::min(255, y * 190 / side + stripes)),
                                     static_cast<uint8_t>((x ^ y) & 255), 255};
    }
    bm->putRGBAPixel(row.data(), 0, y, side);
  }
  return bm;
}

// Callers share this bitmap, so writing into it would change the input of later benchmarks.
inline std::shared_ptr<OBitmap> sourceBitmap() {
  static std::shared_ptr<OBitmap> b = photograph(kSide);
  return b;
}

}  // namespace benchimages
