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

inline std::shared_ptr<OBitmap> rgbBitmap() {
  return HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 3, false, false,
                                                     NSDeviceRGBColorSpace);
}

inline std::shared_ptr<OBitmap> sourceBitmap() {
  static std::shared_ptr<OBitmap> b = [] {
    auto bm = rgbBitmap();
    std::vector<RGBAPixel> row(kSide);
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const int n = static_cast<int>(noise >> 26);
        const int stripes = ((x / 3 + y / 5) & 1) * 60;
        row[static_cast<size_t>(x)] = {static_cast<uint8_t>((x * 255 / kSide + n) & 255),
                                       static_cast<uint8_t>(std::min(255, y * 190 / kSide + stripes)),
                                       static_cast<uint8_t>((x ^ y) & 255), 255};
      }
      bm->putRGBAPixel(row.data(), 0, y, kSide);
    }
    return bm;
  }();
  return b;
}

}  // namespace benchimages
