#pragma once
// Bitmaps of every layout the undo code must handle, and raw views of them.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "raster/OBitmap.h"

namespace rasterfixtures {

struct Layout {
  const char* name;
  int bps, spp;
  bool alpha, planar;
  const std::string* space;
};

inline const std::vector<Layout>& layouts() {
  static const std::vector<Layout> all = {
      {"RGBA 8-bit meshed", 8, 4, true, false, &NSDeviceRGBColorSpace},
      {"CMYKA 8-bit meshed", 8, 5, true, false, &NSDeviceCMYKColorSpace},
      {"white 1-bit", 1, 1, false, false, &NSDeviceWhiteColorSpace},
      {"RGB 8-bit meshed", 8, 3, false, false, &NSCalibratedRGBColorSpace},
      {"RGBA 8-bit planar", 8, 4, true, true, &NSCalibratedRGBColorSpace},
      {"grey and alpha 4-bit", 4, 2, true, false, &NSCalibratedWhiteColorSpace},
      {"black 2-bit", 2, 1, false, false, &NSDeviceBlackColorSpace},
      {"RGB 16-bit meshed", 16, 3, false, false, &NSDeviceRGBColorSpace},
  };
  return all;
}

inline std::shared_ptr<OBitmap> makeBitmap(const Layout& l, int width, int height) {
  return HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, width, height, l.bps, l.spp, l.alpha, l.planar,
                                                     *l.space);
}

inline size_t planeBytes(const OBitmap& b) {
  return static_cast<size_t>(b.bytesPerRow()) * static_cast<size_t>(b.pixelsHigh());
}

// Every byte of every plane.
inline std::vector<uint8_t> rawBytes(const OBitmap& b) {
  std::vector<uint8_t> out;
  for (int p = 0; p < b.numberOfPlanes(); ++p) out.insert(out.end(), b.planes()[p], b.planes()[p] + planeBytes(b));
  return out;
}

inline void fillRandom(OBitmap& b, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  for (int p = 0; p < b.numberOfPlanes(); ++p)
    for (size_t i = 0; i < planeBytes(b); ++i) b.planes()[p][i] = static_cast<uint8_t>(byte(rng));
}

// Every row as straight pixels (5 bytes a pixel for CMYK, else 4), bottom row first.
inline std::vector<uint8_t> readAll(OBitmap& b) {
  const int w = b.width();
  const size_t px = b.isCMYKA() ? 5 : 4;
  std::vector<uint8_t> out(px * static_cast<size_t>(w) * static_cast<size_t>(b.height()));
  for (int y = 0; y < b.height(); ++y) {
    uint8_t* row = out.data() + px * static_cast<size_t>(w) * static_cast<size_t>(y);
    if (b.isCMYKA())
      b.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), 0, y, w);
    else
      b.getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), 0, y, w);
  }
  return out;
}

// Writes `runs` random runs of random pixels, each inside the bitmap.
inline void paintRandomRuns(OBitmap& b, std::mt19937& rng, int runs) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> pixels;
  for (int k = 0; k < runs; ++k) {
    const int y = std::uniform_int_distribution<int>(0, b.height() - 1)(rng);
    const int x = std::uniform_int_distribution<int>(0, b.width() - 1)(rng);
    const int count = std::uniform_int_distribution<int>(1, b.width() - x)(rng);
    pixels.resize(static_cast<size_t>(count) * 5);
    for (uint8_t& v : pixels) v = static_cast<uint8_t>(byte(rng));
    if (b.isCMYKA())
      b.putCMYKAPixel(reinterpret_cast<const CMYKAPixel*>(pixels.data()), x, y, count);
    else
      b.putRGBAPixel(reinterpret_cast<const RGBAPixel*>(pixels.data()), x, y, count);
  }
}

}  // namespace rasterfixtures
