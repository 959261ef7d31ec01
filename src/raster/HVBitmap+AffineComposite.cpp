/*
 * Lays spans of bitmap pixels over screen pixels while stepping through the bitmap along an affine
 * path. affineCompositeFunction picks the span function for the bitmap's format: a dedicated one
 * for RGBA32 and RGB24, otherwise an entry of a table built at compile time from the generic
 * template.
 */
#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVBitmapPixelFunctions.h"

#include <cstring>

namespace {

// Makes one instance of affineGeneric per composite function, in the same order, so the table can
// be indexed by the format's value.
template <size_t... I>
constexpr auto makeGenericMembers(std::index_sequence<I...>) {
  return std::array<HVAffineSpanFunction, sizeof...(I)>{&affineGeneric<kHVCompositeFunctions[I]>...};
}
constexpr auto kGeneric = makeGenericMembers(std::make_index_sequence<std::size(kHVCompositeFunctions)>());

}  // namespace

void affineCompositeRGB24(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                          unsigned char* pixels) {
  HVAffineWalkBytes<3>(b, x, y, dx, dy, count, pixels,
                       [](const unsigned char* p, unsigned char* s) { hvpixel::put(s, p[0], p[1], p[2]); });
}

namespace {

inline void overRGBA32(const unsigned char* p, unsigned char* s) {
  // Alpha 255 needs no blending, and alpha 0 leaves the screen pixel untouched.
  const unsigned a = p[3];
  if (a == 255) {
    s[0] = p[0], s[1] = p[1], s[2] = p[2], s[3] = 255;
  } else if (a != 0) {
    hvpixel::over(s, p[0], p[1], p[2], a);
  }
}


}  // namespace

void affineCompositeRGBA32(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                           unsigned char* pixels) {
  const HVBitmap::Cache& c = b->cache();
  const unsigned char* base = c.data[0];
  HVByteWalk<4> walk(c, x, y, dx, dy);
  int k = 0;
#if defined(__SSE2__)
  // Four screen pixels at a time; four opaque sources are a plain copy.
  const __m128i ones = _mm_set1_epi32(-1), colours = _mm_set1_epi32(0x00FFFFFF);
  const auto put4 = [&](__m128i src, unsigned char* pixels4) {
    __m128i* s = reinterpret_cast<__m128i*>(pixels4);
    // Filling the colour bytes with ones leaves alpha to decide: a lane equals all ones only when
    // its alpha is 255, and 0xFFFF means that all four are.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(src, colours), ones)) == 0xFFFF)
      _mm_storeu_si128(s, src);
    else
      _mm_storeu_si128(s, hvOver4(src, _mm_loadu_si128(s)));
  };
  if (walk.step == 4 && walk.fdx == 0 && walk.fdy == 0) {
    // Along a row, pixel by pixel (an unturned layer at zoom 1).
    for (; k + 4 <= count; k += 4, pixels += 16, walk.offset += 16)
      put4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + walk.offset)), pixels);
  }
  const auto fetch = [&]() {
    int32_t q;
    std::memcpy(&q, base + walk.offset, 4);
    walk.next();
    return _mm_cvtsi32_si128(q);
  };
  for (; k + 4 <= count; k += 4, pixels += 16) {
    // Separate initialisers run in order, which matters because every fetch advances the walk. As
    // arguments of one call their order would be unspecified.
    const __m128i p0 = fetch(), p1 = fetch(), p2 = fetch(), p3 = fetch();
    put4(_mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3)), pixels);
  }
#endif
  // Finishes what the groups of four left over, or the whole span without SSE2. With 10 pixels in
  // a row, the loops above do 8 and this one 2.
  for (; k < count; ++k, pixels += 4, walk.next()) overRGBA32(base + walk.offset, pixels);
}

HVAffineSpanFunction affineCompositeFunction(HVBitmap& bitmap) {
  // The format is read from the bitmap just below, so the set-up has to come first.
  if (!bitmap.initialized()) bitmap.setupBitmap();
  switch (const HVCompositeFormat f = HVCompositeFormatOf(bitmap)) {
    case HVCompositeFormat::RGBA32: return affineCompositeRGBA32;
    case HVCompositeFormat::RGB24: return affineCompositeRGB24;
    default: return kGeneric[static_cast<size_t>(f)];
  }
}
