#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVBitmapPixelFunctions.h"

namespace {

// Bilinear sampling of pixel centres. `fetch(ix, iy, rb, ga)` reads one
// premultiplied pixel as two words of two channels each (R and B, G and A,
// in the low and high halves); pixels outside the bitmap stay transparent
// black, so the layer's outermost half pixel fades out.
template <class Fetch>
inline void interpolate(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                        unsigned char* s, Fetch fetch) {
  constexpr uint32_t kMask = 0x00FF00FF;
  const int w1 = b->cache().pixelsWide - 1, h1 = b->cache().pixelsHigh - 1;
  HVFixed px = HVFixed::from(x - 0.5), py = HVFixed::from(y - 0.5);
  const HVFixed sx = HVFixed::from(dx), sy = HVFixed::from(dy);
  for (int k = 0; k < count; ++k, s += 4, px.step(sx), py.step(sy)) {
    const int ix = px.i, iy = py.i;
    uint32_t rb00 = 0, ga00 = 0, rb10 = 0, ga10 = 0, rb01 = 0, ga01 = 0, rb11 = 0, ga11 = 0;
    if (ix >= 0 && iy >= 0) fetch(ix, iy, rb00, ga00);
    if (ix < w1 && iy >= 0) fetch(ix + 1, iy, rb10, ga10);
    if (ix >= 0 && iy < h1) fetch(ix, iy + 1, rb01, ga01);
    if (ix < w1 && iy < h1) fetch(ix + 1, iy + 1, rb11, ga11);
    const uint32_t wx = uint32_t(px.f) >> 16, wy = uint32_t(py.f) >> 16;
    const uint32_t topRB = ((rb00 * (256 - wx) + rb10 * wx) >> 8) & kMask;
    const uint32_t topGA = ((ga00 * (256 - wx) + ga10 * wx) >> 8) & kMask;
    const uint32_t botRB = ((rb01 * (256 - wx) + rb11 * wx) >> 8) & kMask;
    const uint32_t botGA = ((ga01 * (256 - wx) + ga11 * wx) >> 8) & kMask;
    const uint32_t rb = ((topRB * (256 - wy) + botRB * wy) >> 8) & kMask;
    const uint32_t ga = ((topGA * (256 - wy) + botGA * wy) >> 8) & kMask;
    const unsigned a = ga >> 16;
    if (a == 255)
      s[0] = static_cast<unsigned char>(rb), s[1] = static_cast<unsigned char>(ga),
      s[2] = static_cast<unsigned char>(rb >> 16), s[3] = 255;
    else if (a != 0)
      hvpixel::over(s, rb & 255, ga & 255, rb >> 16, a);
  }
}

template <HVPixelFunction Composite>
void affineInterpolateGeneric(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                              unsigned char* pixels) {
  interpolate(b, x, y, dx, dy, count, pixels, [b](int ix, int iy, uint32_t& rb, uint32_t& ga) {
    unsigned char q[4] = {0, 0, 0, 0};
    Composite(b, ix, iy, q);
    rb = q[0] | uint32_t(q[2]) << 16;
    ga = q[1] | uint32_t(q[3]) << 16;
  });
}

template <size_t... I>
constexpr auto makeGenericMembers(std::index_sequence<I...>) {
  return std::array<HVAffineSpanFunction, sizeof...(I)>{&affineInterpolateGeneric<kHVCompositeFunctions[I]>...};
}
constexpr auto kGeneric = makeGenericMembers(std::make_index_sequence<std::size(kHVCompositeFunctions)>());

}  // namespace

void affineInterpolateRGBA32(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                             unsigned char* pixels) {
  const HVBitmap::Cache& c = b->cache();
  const unsigned char* base = c.data[0];
  const ptrdiff_t bpr = c.bpr;
  const int top = c.pixelsHigh - 1;
  interpolate(b, x, y, dx, dy, count, pixels, [=](int ix, int iy, uint32_t& rb, uint32_t& ga) {
    const unsigned char* p = base + ptrdiff_t(top - iy) * bpr + ptrdiff_t(ix) * 4;
    rb = p[0] | uint32_t(p[2]) << 16;
    ga = p[1] | uint32_t(p[3]) << 16;
  });
}

HVAffineSpanFunction affineInterpolationFunction(HVBitmap& bitmap) {
  if (!bitmap.initialized()) bitmap.setupBitmap();
  const HVCompositeFormat f = HVCompositeFormatOf(bitmap);
  if (f == HVCompositeFormat::RGBA32) return affineInterpolateRGBA32;
  return kGeneric[static_cast<size_t>(f)];
}
