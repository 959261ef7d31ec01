/*
 * Gives tests a list of bitmap layouts, random edits to apply, and three ways to read the result.
 * One reader copies the stored planes as they are; another converts each row to straight pixels
 * through the bitmap's own getters. The third starts from that pixel copy and lets an undo record
 * write over it, so both pixel buffers have the same size and order and can be compared directly.
 * The random writer takes the caller's generator, so a fixed seed repeats the same edits.
 */
#pragma once
// The layouts the undo code must handle, and raw views of their bitmaps.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"

namespace rasterfixtures {

using Layout = testsupport::BitmapLayout;
using testsupport::makeBitmap;
using testsupport::planeBytes;

inline const std::vector<Layout>& layouts() {
  using testsupport::layoutOf;
  // Built on the first call and kept until the program ends, so references to its elements stay
  // valid between tests.
  static const std::vector<Layout> all = {
      layoutOf(NSDeviceRGBColorSpace, 8, true, false, 0, "RGBA 8-bit meshed"),
      layoutOf(NSDeviceCMYKColorSpace, 8, true, false, 0, "CMYKA 8-bit meshed"),
      layoutOf(NSDeviceWhiteColorSpace, 1, false, false, 0, "white 1-bit"),
      layoutOf(NSCalibratedRGBColorSpace, 8, false, false, 0, "RGB 8-bit meshed"),
      layoutOf(NSCalibratedRGBColorSpace, 8, true, true, 0, "RGBA 8-bit planar"),
      layoutOf(NSCalibratedWhiteColorSpace, 4, true, false, 0, "grey and alpha 4-bit"),
      layoutOf(NSDeviceBlackColorSpace, 2, false, false, 0, "black 2-bit"),
      layoutOf(NSDeviceRGBColorSpace, 16, false, false, 0, "RGB 16-bit meshed"),
  };
  return all;
}

// Every byte of every plane.
inline std::vector<uint8_t> rawBytes(const OBitmap& b) {
  std::vector<uint8_t> out;
  for (int p = 0; p < b.numberOfPlanes(); ++p) out.insert(out.end(), b.planes()[p], b.planes()[p] + planeBytes(b));
  return out;
}

// Every row as straight pixels (5 bytes a pixel for CMYK, else 4), bottom row first.
inline std::vector<uint8_t> readAll(OBitmap& b) {
  const int w = b.width();
  // The pixel size must match the getter chosen below: a 3 x 2 CMYK bitmap needs 5 * 3 * 2 = 30
  // bytes, any other 24.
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

// readAll with every pixel the record saved taken from the record, as the
// undo brush reads it.
inline std::vector<uint8_t> readThrough(const BitmapUndoEntry& e, OBitmap& b) {
  std::vector<uint8_t> out = readAll(b);
  // Gives back readAll's row stride, 4 or 5 bytes times the width; the height must not be zero.
  const size_t rowBytes = out.size() / static_cast<size_t>(b.height());
  for (int y = 0; y < b.height(); ++y) {
    uint8_t* row = out.data() + rowBytes * static_cast<size_t>(y);
    if (b.isCMYKA())
      e.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), 0, y, b.width());
    else
      e.getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), 0, y, b.width());
  }
  return out;
}

// Writes `runs` random runs of random pixels, each inside the bitmap.
inline void paintRandomRuns(OBitmap& b, std::mt19937& rng, int runs) {
  // Draws int because the standard does not allow uint8_t as the distribution's type.
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> pixels;
  for (int k = 0; k < runs; ++k) {
    const int y = std::uniform_int_distribution<int>(0, b.height() - 1)(rng);
    const int x = std::uniform_int_distribution<int>(0, b.width() - 1)(rng);
    // With width 10 and x = 7 the count is 1 to 3, so the run ends at pixel 9 at the latest.
    const int count = std::uniform_int_distribution<int>(1, b.width() - x)(rng);
    // Five bytes a pixel even for RGBA, which reads only the first four fifths. Both kinds thus
    // draw equally often from the generator, and one seed gives the same runs on bitmaps of equal
    // size.
    pixels.resize(static_cast<size_t>(count) * 5);
    for (uint8_t& v : pixels) v = static_cast<uint8_t>(byte(rng));
    if (b.isCMYKA())
      b.putCMYKAPixel(reinterpret_cast<const CMYKAPixel*>(pixels.data()), x, y, count);
    else
      b.putRGBAPixel(reinterpret_cast<const RGBAPixel*>(pixels.data()), x, y, count);
  }
}

}  // namespace rasterfixtures
