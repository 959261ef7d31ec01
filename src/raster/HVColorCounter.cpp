/*
 * Finds the number of distinct colours by marking each pixel's RGB value as one bit of a map and
 * then adding up the marked bits. numberOfColors allocates the map, picks the CMYK or RGB builder,
 * and sums the map byte by byte through a table of bit counts. The builders just set bits, so a
 * colour met twice counts once.
 */
#include "raster/HVColorCounter.h"

#include <array>
#include <memory>

#include "raster/BitmapImageRepRows.h"

namespace {

inline void mark(unsigned char* map, unsigned r, unsigned g, unsigned b) {
  // For r 10, g 1, b 0 the key is 266: byte 33 of the map, bit 2.
  const unsigned key = r + (g << 8) + (b << 16);
  map[key >> 3] |= static_cast<unsigned char>(1u << (key & 7));
}

const std::array<unsigned char, 256>& bitCounts() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    // Halving i gives a smaller index that is already filled, so t[6] = 0 + t[3] = 2.
    for (int i = 1; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<unsigned char>((i & 1) + t[static_cast<size_t>(i >> 1)]);
    return t;
  }();
  return table;
}

// The test comes before the subtraction because a negative result would wrap in unsigned and index
// far outside the map. Ink 200 with k 100 gives 0; ink 100 with k 50 gives 105.
inline unsigned rgbOfInk(int ink, int k) { return ink + k >= 255 ? 0u : static_cast<unsigned>(255 - ink - k); }

}  // namespace

void buildRGB8MeshedColorMap(const BitmapImageRep& bitmap, unsigned char* map) {
  const int step = bitmap.bitsPerPixel() / 8;
  const int w = bitmap.pixelsWide();
  for (int row = 0; row < bitmap.pixelsHigh(); ++row) {
    const unsigned char* p = bitmap.bitmapData() + static_cast<ptrdiff_t>(row) * bitmap.bytesPerRow();
    // The step comes from the pixel size, so in 32-bit pixels the fourth byte is passed over.
    for (int x = 0; x < w; ++x, p += step) mark(map, p[0], p[1], p[2]);
  }
}

void buildRGBColorMap(const BitmapImageRep& bitmap, unsigned char* map) {
  // Stored bytes are the straight colour only when there is no alpha.
  if (bitmap.bitsPerSample() == 8 && !bitmap.isPlanar() && bitmap.samplesPerPixel() >= 3 && !bitmap.hasAlpha()) {
    buildRGB8MeshedColorMap(bitmap, map);
    return;
  }
  HVForEachStraightRun<RGBAPixel, 512>(bitmap, [&](const RGBAPixel* px, int n, int, int) {
    for (int i = 0; i < n; ++i) mark(map, px[i].r, px[i].g, px[i].b);
  });
}

void buildCMYKColorMap(const BitmapImageRep& bitmap, unsigned char* map) {
  HVForEachStraightRun<CMYKAPixel, 512>(bitmap, [&](const CMYKAPixel* px, int n, int, int) {
    for (int i = 0; i < n; ++i)
      mark(map, rgbOfInk(px[i].c, px[i].k), rgbOfInk(px[i].m, px[i].k), rgbOfInk(px[i].y, px[i].k));
  });
}

int numberOfColors(const BitmapImageRep& bitmap) {
  if (!bitmap.isValid() || !bitmap.bitmapData()) return 0;
  // The trailing parentheses zero the array; without them leftover bits would count as colours.
  std::unique_ptr<unsigned char[]> map(new unsigned char[HVColorMapBytes]());
  if (HVIsCMYKBitmap(bitmap))
    buildCMYKColorMap(bitmap, map.get());
  else
    buildRGBColorMap(bitmap, map.get());
  const auto& counts = bitCounts();
  int total = 0;
  for (int i = 0; i < HVColorMapBytes; ++i) total += counts[map[static_cast<size_t>(i)]];
  return total;
}
