#pragma once
// Bitmap layouts and bitmaps for the tests: one description of a layout,
// one list of every layout the platform holds (filter it for the ones a
// test needs), and one maker.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/OBitmap.h"

namespace testsupport {

// Colour samples of a colour space: 4 for CMYK, 3 for RGB, else 1.
inline int colourSamples(const std::string& space) {
  if (space == NSDeviceCMYKColorSpace) return 4;
  if (space == NSDeviceRGBColorSpace || space == NSCalibratedRGBColorSpace) return 3;
  return 1;
}

struct BitmapLayout {
  std::string space;
  int bps = 8;
  int spp = 0;  // samples a pixel, alpha included
  bool alpha = false;
  bool planar = false;
  int bpp = 0;       // bits a pixel; 0: packed
  std::string name;  // a short label; describe() when empty

  int colours() const { return spp - (alpha ? 1 : 0); }
  bool isCMYK() const { return space == NSDeviceCMYKColorSpace; }
  std::string describe() const {
    if (!name.empty()) return name;
    return space + " " + std::to_string(bps) + " bits spp " + std::to_string(spp) + (alpha ? " alpha" : "") +
           (planar ? " planar" : " meshed") + (bpp ? " bpp " + std::to_string(bpp) : "");
  }
};

// The layout of a space with its colour samples and, when asked, alpha.
inline BitmapLayout layoutOf(const std::string& space, int bps, bool alpha, bool planar, int bpp = 0,
                             std::string name = "") {
  return {space, bps, colourSamples(space) + (alpha ? 1 : 0), alpha, planar, bpp, std::move(name)};
}

// Every colour space, in the order of the list below.
inline const std::vector<std::string>& everySpace() {
  static const std::vector<std::string> spaces = {
      NSCalibratedWhiteColorSpace, NSDeviceWhiteColorSpace, NSCalibratedBlackColorSpace, NSDeviceBlackColorSpace,
      NSCalibratedRGBColorSpace,   NSDeviceRGBColorSpace,   NSDeviceCMYKColorSpace};
  return spaces;
}

// Every layout the platform holds: each space at 1, 2, 4, 8 and 16 bits,
// without and with alpha, meshed and planar (in that nesting), then three
// padded ones (more bits a pixel than their samples need), which have no
// pixel functions of their own.
inline const std::vector<BitmapLayout>& everyLayout() {
  static const std::vector<BitmapLayout> all = [] {
    std::vector<BitmapLayout> out;
    for (const std::string& space : everySpace())
      for (int bps : {1, 2, 4, 8, 16})
        for (bool alpha : {false, true})
          for (bool planar : {false, true}) out.push_back(layoutOf(space, bps, alpha, planar));
    out.push_back(layoutOf(NSDeviceRGBColorSpace, 8, false, false, 32));
    out.push_back(layoutOf(NSCalibratedWhiteColorSpace, 8, false, false, 16));
    out.push_back(layoutOf(NSDeviceRGBColorSpace, 4, true, false, 24));
    return out;
  }();
  return all;
}

// The layouts of everyLayout() that pass, in its order.
inline std::vector<BitmapLayout> layoutsWhere(const std::function<bool(const BitmapLayout&)>& keep) {
  std::vector<BitmapLayout> out;
  for (const BitmapLayout& l : everyLayout())
    if (keep(l)) out.push_back(l);
  return out;
}

// The packed layouts of these spaces at these depths, in everyLayout()'s order.
inline std::vector<BitmapLayout> packedLayouts(const std::vector<std::string>& spaces, const std::vector<int>& depths) {
  return layoutsWhere([&](const BitmapLayout& l) {
    return l.bpp == 0 && std::find(spaces.begin(), spaces.end(), l.space) != spaces.end() &&
           std::find(depths.begin(), depths.end(), l.bps) != depths.end();
  });
}

// A bitmap of the layout, its bytes zero; null when the platform refuses the layout.
template <class T = HVBitmap>
std::shared_ptr<T> makeBitmap(const BitmapLayout& l, int width, int height) {
  return HVBitmap::initWithBitmapDataPlanes<T>(nullptr, width, height, l.bps, l.spp, l.alpha, l.planar, l.space, 0,
                                               l.bpp);
}

// Bytes in one plane (all rows, padding included).
inline size_t planeBytes(const BitmapImageRep& b) {
  return static_cast<size_t>(b.bytesPerRow()) * static_cast<size_t>(b.pixelsHigh());
}

// Every byte of every plane, set from the generator.
inline void fillRandomBytes(BitmapImageRep& b, std::mt19937& rng) {
  for (int p = 0; p < b.numberOfPlanes(); ++p)
    for (size_t i = 0; i < planeBytes(b); ++i) b.planes()[p][i] = static_cast<uint8_t>(rng());
}

// A bitmap of the layout with random bytes; null as makeBitmap.
template <class T = HVBitmap>
std::shared_ptr<T> makeRandomBitmap(const BitmapLayout& l, int width, int height, std::mt19937& rng) {
  auto b = makeBitmap<T>(l, width, height);
  if (b) fillRandomBytes(*b, rng);
  return b;
}

// Every plane's bytes i * 37 + seed, i counting from the plane's start.
inline void fillPattern(BitmapImageRep& b, int seed) {
  for (int p = 0; p < b.numberOfPlanes(); ++p)
    for (size_t i = 0; i < planeBytes(b); ++i) b.planes()[p][i] = static_cast<uint8_t>(i * 37 + size_t(seed));
}

// A bitmap of the layout with fillPattern's bytes; null as makeBitmap.
template <class T = HVBitmap>
std::shared_ptr<T> makePatternBitmap(const BitmapLayout& l, int width, int height, int seed) {
  auto b = makeBitmap<T>(l, width, height);
  if (b) fillPattern(*b, seed);
  return b;
}

// A meshed OBitmap of the space with fillPattern's bytes.
inline std::shared_ptr<OBitmap> patternBitmap(const std::string& space, int bps, bool alpha, int width, int height,
                                              int seed) {
  return makePatternBitmap<OBitmap>(layoutOf(space, bps, alpha, false), width, height, seed);
}

// Every byte of every plane, one vector a plane.
inline std::vector<std::vector<uint8_t>> planeContents(const BitmapImageRep& b) {
  std::vector<std::vector<uint8_t>> planes;
  for (int p = 0; p < b.numberOfPlanes(); ++p) planes.emplace_back(b.planes()[p], b.planes()[p] + planeBytes(b));
  return planes;
}

}  // namespace testsupport
