#pragma once
// A per-pixel model of what the display functions must do, written from
// the sample rules, independent of the kernels: samples are read bit by
// bit (16 bits through their high byte) and sums are exact divisions.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/HVCMYKConverter.h"
#include "support/Bitmaps.h"

namespace pixelref {

using Px = std::array<int, 4>;

inline int components(const std::string& space) {
  if (space == NSDeviceCMYKColorSpace) return 4;
  if (space == NSDeviceRGBColorSpace || space == NSCalibratedRGBColorSpace) return 3;
  return 1;
}

enum class Family { White, Black, RGB, CMYK };

inline Family familyOf(const std::string& space) {
  if (space == NSDeviceCMYKColorSpace) return Family::CMYK;
  if (space == NSDeviceRGBColorSpace || space == NSCalibratedRGBColorSpace) return Family::RGB;
  if (space == NSDeviceBlackColorSpace || space == NSCalibratedBlackColorSpace) return Family::Black;
  return Family::White;
}

// Every layout the system reads is shown: colour samples of the space plus
// alpha, 1 to 16 bits (the platform holds no other widths), pixels of whole
// samples that a narrow sample never straddles. Only the rest shows the
// checkerboard.
inline bool readable(const BitmapImageRep& b) {
  const int bps = b.bitsPerSample(), bpp = b.bitsPerPixel();
  if (b.samplesPerPixel() != components(b.colorSpaceName()) + (b.hasAlpha() ? 1 : 0)) return false;
  if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16) return false;
  return bps < 8 ? bpp % bps == 0 : bpp % 8 == 0;
}

inline bool isRGBA32(const BitmapImageRep& b) {
  return familyOf(b.colorSpaceName()) == Family::RGB && !b.isPlanar() && b.hasAlpha() && b.bitsPerSample() == 8 &&
         b.bitsPerPixel() == 32;
}
inline bool isRGB24(const BitmapImageRep& b) {
  return familyOf(b.colorSpaceName()) == Family::RGB && !b.isPlanar() && !b.hasAlpha() && b.bitsPerSample() == 8 &&
         b.bitsPerPixel() == 24;
}

// Sample s of pixel (x, y), y from the bottom, as stored (16 bits: first byte).
inline int rawSample(const BitmapImageRep& b, int x, int y, int s) {
  const int plane = b.isPlanar() ? s : 0;
  const long long bit = (long long)x * b.bitsPerPixel() + (b.isPlanar() ? 0 : (long long)s * b.bitsPerSample());
  const unsigned char* row = b.planes()[plane] + (long long)(b.pixelsHigh() - 1 - y) * b.bytesPerRow();
  const int bps = b.bitsPerSample();
  const unsigned char byte = row[bit / 8];
  if (bps >= 8) return byte;
  return (byte >> (8 - bps - bit % 8)) & ((1 << bps) - 1);
}

inline int widened(const BitmapImageRep& b, int x, int y, int s) {
  const int v = rawSample(b, x, y, s);
  switch (b.bitsPerSample()) {
    case 1: return v * 255;
    case 2: return v * 85;
    case 4: return v * 17;
    default: return v;
  }
}

inline int T(int a, int v) { return v * (255 - a) / 255; }
inline int sat(int v) { return v > 255 ? 255 : v; }

inline Px over(const Px& old, const Px& src) {
  return {sat(src[0] + T(src[3], old[0])), sat(src[1] + T(src[3], old[1])), sat(src[2] + T(src[3], old[2])),
          sat(src[3] + T(src[3], old[3]))};
}

inline Px blank(const Px& old, int x, int y, bool mask) {
  const int c = (((x + 16) ^ (y + 16)) >> 5) & 1 ? 255 : 0;
  return {(old[0] + c) / 2, (old[1] + c) / 2, (old[2] + c) / 2, mask ? (old[3] + 255) / 2 : 127 + T(127, old[3])};
}

// The pixel's premultiplied colour and alpha (255 without alpha).
inline Px source(const BitmapImageRep& b, int x, int y) {
  const int a = b.hasAlpha() ? widened(b, x, y, b.samplesPerPixel() - 1) : 255;
  Px p{0, 0, 0, a};
  switch (familyOf(b.colorSpaceName())) {
    case Family::White: p[0] = p[1] = p[2] = widened(b, x, y, 0); break;
    // Premultiplied ink k of white a − k.
    case Family::Black: p[0] = p[1] = p[2] = std::max(0, a - widened(b, x, y, 0)); break;
    case Family::RGB:
      for (int i = 0; i < 3; ++i) p[i] = widened(b, x, y, i);
      break;
    case Family::CMYK: {
      // Straight inks through the model, then premultiplied again, both
      // rounded to nearest as the row functions round.
      int ink[4];
      for (int i = 0; i < 4; ++i) {
        const int v = widened(b, x, y, i);
        ink[i] = a == 255 ? v : a == 0 ? 0 : std::min(255, (2 * v * 255 + a) / (2 * a));
      }
      unsigned char rgb[3];
      convertToRGB(HVCMYKConverter::sharedCMYKConverter(), ink[0], ink[1], ink[2], ink[3], rgb);
      for (int i = 0; i < 3; ++i) p[i] = (2 * a * rgb[i] + 255) / 510;
      break;
    }
  }
  return p;
}

inline Px composite(const BitmapImageRep& b, int x, int y, const Px& old) {
  if (!readable(b)) return blank(old, x, y, false);
  const Px s = source(b, x, y);
  if (s[3] == 0) return old;
  if (s[3] == 255) return s;
  return over(old, s);
}

inline Px fadeOpaque(const BitmapImageRep& b, int x, int y, const Px& old) {
  const Px s = source(b, x, y);
  return {(old[0] + 3 * s[0]) / 4, (old[1] + 3 * s[1]) / 4, (old[2] + 3 * s[2]) / 4, (old[3] + 765) / 4};
}

inline Px fade(const BitmapImageRep& b, int x, int y, const Px& old) {
  if (isRGB24(b)) return fadeOpaque(b, x, y, old);
  if (isRGBA32(b)) {
    const Px s = source(b, x, y);
    const int a = 3 * s[3] / 4;
    if (a == 0) return old;
    return over(old, {3 * s[0] / 4, 3 * s[1] / 4, 3 * s[2] / 4, a});
  }
  const Px c = composite(b, x, y, old);
  return {(3 * c[0] + old[0]) / 4, (3 * c[1] + old[1]) / 4, (3 * c[2] + old[2]) / 4, (3 * c[3] + old[3]) / 4};
}

inline Px mask(const BitmapImageRep& b, int x, int y, const Px& old) {
  if (!b.hasAlpha()) return {255, 255, 255, 255};
  if (!readable(b)) return blank(old, x, y, true);
  const int a = widened(b, x, y, b.samplesPerPixel() - 1);
  return {a, a, a, 255};
}

inline std::string describe(const BitmapImageRep& b) {
  return b.colorSpaceName() + " bps " + std::to_string(b.bitsPerSample()) + " spp " +
         std::to_string(b.samplesPerPixel()) + " bpp " + std::to_string(b.bitsPerPixel()) +
         (b.isPlanar() ? " planar" : " meshed") + (b.hasAlpha() ? " alpha" : "");
}

inline Px randomPx(std::mt19937& rng) {
  return {int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 256)};
}

inline Px fromBytes(const unsigned char* p) { return {p[0], p[1], p[2], p[3]}; }
inline void toBytes(const Px& v, unsigned char* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v[i]);
}

}  // namespace pixelref
