#pragma once
// Span functions: one call fills a horizontal run of screen pixels while the
// inverse of a layer's placement walks through the bitmap in a straight
// line. The k-th of `count` screen pixels (4 bytes each, left to right)
// samples the bitmap at (x + k·dx, y + k·dy), bitmap pixels with y counted
// from the bottom. Positions step in 8.24 fixed point, integer additions
// only.
//
// Four families: composite, fade, mask and bilinear interpolation. The
// common layouts (meshed 8-bit RGBA and RGB) have members that walk the raw
// bytes; every other layout gets a generic member built around its
// per-pixel function (HVBitmapPixelFunctions.h).
//
// Nothing is checked: every sampled position must lie inside the bitmap
// (for interpolation, x − 0.5 and y − 0.5 between −1 and the size − 1),
// which HVDisplayBitmap's clipping guarantees. The bitmap's cache must be
// built; the selectors build it.
#include "raster/HVBitmap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using HVAffineSpanFunction = void (*)(const HVBitmap* bitmap, double x, double y, double dx, double dy, int count,
                                      unsigned char* pixels);

// The member for the bitmap's layout. Not kept: ask each time a layer is drawn.
HVAffineSpanFunction affineCompositeFunction(HVBitmap& bitmap);
HVAffineSpanFunction affineFadeFunction(HVBitmap& bitmap);
HVAffineSpanFunction affineMaskFunction(HVBitmap& bitmap);
HVAffineSpanFunction affineInterpolationFunction(HVBitmap& bitmap);

// The pointer members, by name.
void affineCompositeRGB24(const HVBitmap*, double x, double y, double dx, double dy, int count, unsigned char* pixels);
void affineCompositeRGBA32(const HVBitmap*, double x, double y, double dx, double dy, int count, unsigned char* pixels);
void affineFadeRGB24(const HVBitmap*, double x, double y, double dx, double dy, int count, unsigned char* pixels);
void affineFadeRGBA32(const HVBitmap*, double x, double y, double dx, double dy, int count, unsigned char* pixels);
void affineInterpolateRGBA32(const HVBitmap*, double x, double y, double dx, double dy, int count,
                             unsigned char* pixels);

// A coordinate in 8.24 fixed point: integer part and a fraction 0 ≤ f < 2^24.
struct HVFixed {
  static constexpr int kOne = 1 << 24;
  int i;
  int f;
  // floor(v) and the fraction towards zero. A fraction that rounds up to a
  // whole unit (v just below an integer) carries into the integer part.
  static HVFixed from(double v) {
    const double fl = std::floor(v);
    HVFixed r{static_cast<int>(fl), static_cast<int>((v - fl) * kOne)};
    if (r.f >= kOne) r.f -= kOne, ++r.i;
    return r;
  }
  int64_t raw() const { return int64_t(i) * kOne + f; }
  // One step: the fraction's carry moves the integer part on.
  void step(const HVFixed& d) {
    f += d.f;
    i += d.i + (f >> 24);
    f &= kOne - 1;
  }
};

// The generic member around a per-pixel function: composite, fade or mask
// alike, the function is called once per screen pixel at the stepped
// position.
template <HVBitmap::PixelFunction Pixel>
void affineGeneric(const HVBitmap* bitmap, double x, double y, double dx, double dy, int count,
                   unsigned char* pixels) {
  HVFixed px = HVFixed::from(x), py = HVFixed::from(y);
  const HVFixed sx = HVFixed::from(dx), sy = HVFixed::from(dy);
  for (int k = 0; k < count; ++k, pixels += 4) {
    Pixel(bitmap, px.i, py.i, pixels);
    px.step(sx);
    py.step(sy);
  }
}

// The walk of the pointer members over meshed 8-bit pixels of `Bytes`
// bytes. The byte offset moves by the whole steps and by one pixel or one
// row more whenever a fraction carries.
template <int Bytes>
struct HVByteWalk {
  ptrdiff_t offset, step, bpr;
  unsigned fx, fy, fdx, fdy;
  HVByteWalk(const HVBitmap::Cache& c, double x, double y, double dx, double dy) : bpr(c.bpr) {
    const HVFixed px = HVFixed::from(x), py = HVFixed::from(y);
    const HVFixed sx = HVFixed::from(dx), sy = HVFixed::from(dy);
    offset = ptrdiff_t(px.i) * Bytes + ptrdiff_t(c.pixelsHigh - 1 - py.i) * bpr;
    step = ptrdiff_t(sx.i) * Bytes - ptrdiff_t(sy.i) * bpr;
    fx = unsigned(px.f), fy = unsigned(py.f), fdx = unsigned(sx.f), fdy = unsigned(sy.f);
  }
  void next() {
    fx += fdx;
    fy += fdy;
    offset += step + ptrdiff_t(fx >> 24) * Bytes - (-ptrdiff_t(fy >> 24) & bpr);
    fx &= HVFixed::kOne - 1;
    fy &= HVFixed::kOne - 1;
  }
};

// `op(source, screen)` for every screen pixel of the run.
template <int Bytes, class Op>
inline void HVAffineWalkBytes(const HVBitmap* bitmap, double x, double y, double dx, double dy, int count,
                              unsigned char* pixels, Op op) {
  const HVBitmap::Cache& c = bitmap->cache();
  const unsigned char* base = c.data[0];
  HVByteWalk<Bytes> walk(c, x, y, dx, dy);
  for (int k = 0; k < count; ++k, pixels += 4, walk.next()) op(base + walk.offset, pixels);
}
