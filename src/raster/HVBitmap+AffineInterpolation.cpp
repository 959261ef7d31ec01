#include <algorithm>
#include <cstring>

#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVBitmapPixelFunctions.h"

namespace {

// The walk through the bitmap in raw 8.24 fixed point: adding the raw step
// is the same as HVFixed::step (the fraction's carry lands in the integer
// bits), so pixel k of a run lies at start + k × step exactly.
struct CentreWalk {
  int64_t rx, ry, sx, sy;
  int w1, h1;
  CentreWalk(const HVBitmap* b, double x, double y, double dx, double dy)
      : rx(HVFixed::from(x - 0.5).raw()),
        ry(HVFixed::from(y - 0.5).raw()),
        sx(HVFixed::from(dx).raw()),
        sy(HVFixed::from(dy).raw()),
        w1(b->cache().pixelsWide - 1),
        h1(b->cache().pixelsHigh - 1) {}
  void next() { rx += sx, ry += sy; }
};

inline int wholePart(int64_t raw) { return static_cast<int>(raw >> 24); }
inline uint32_t weightOf(int64_t raw) { return static_cast<uint32_t>(raw >> 16) & 255; }

// Bilinear sampling of pixel centres at one position. `fetch(ix, iy, rb, ga)`
// reads one premultiplied pixel as two words of two channels each (R and B,
// G and A, in the low and high halves); pixels outside the bitmap stay
// transparent black, so the layer's outermost half pixel fades out. Each
// channel is (c00 × (256 − wx) + c10 × wx) >> 8 along a row, then the same
// between the two rows with wy: sums stay below 2^16, so the channels never
// mix within a word.
template <class Fetch>
inline void interpolatePixel(int w1, int h1, int64_t rx, int64_t ry, unsigned char* s, Fetch fetch) {
  constexpr uint32_t kMask = 0x00FF00FF;
  const int ix = wholePart(rx), iy = wholePart(ry);
  uint32_t rb00 = 0, ga00 = 0, rb10 = 0, ga10 = 0, rb01 = 0, ga01 = 0, rb11 = 0, ga11 = 0;
  if (ix >= 0 && iy >= 0) fetch(ix, iy, rb00, ga00);
  if (ix < w1 && iy >= 0) fetch(ix + 1, iy, rb10, ga10);
  if (ix >= 0 && iy < h1) fetch(ix, iy + 1, rb01, ga01);
  if (ix < w1 && iy < h1) fetch(ix + 1, iy + 1, rb11, ga11);
  const uint32_t wx = weightOf(rx), wy = weightOf(ry);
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

template <class Fetch>
inline void interpolate(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                        unsigned char* s, Fetch fetch) {
  CentreWalk w(b, x, y, dx, dy);
  for (int k = 0; k < count; ++k, s += 4, w.next()) interpolatePixel(w.w1, w.h1, w.rx, w.ry, s, fetch);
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

// Meshed 8-bit RGBA read straight from the plane.
struct RGBA32Fetch {
  const unsigned char* base;
  ptrdiff_t bpr;
  int top;
  explicit RGBA32Fetch(const HVBitmap::Cache& c) : base(c.data[0]), bpr(c.bpr), top(c.pixelsHigh - 1) {}
  const unsigned char* at(int ix, int iy) const { return base + ptrdiff_t(top - iy) * bpr + ptrdiff_t(ix) * 4; }
  void operator()(int ix, int iy, uint32_t& rb, uint32_t& ga) const {
    const unsigned char* p = at(ix, iy);
    rb = p[0] | uint32_t(p[2]) << 16;
    ga = p[1] | uint32_t(p[3]) << 16;
  }
};

// The vector members take the stretch of a run whose four samples all lie
// inside the bitmap: 0 ≤ ix < w1 and 0 ≤ iy < h1, that is 0 ≤ raw < w1 × 2^24
// for both coordinates, which a straight walk meets in one stretch of k.
// The pixels before and after it go through interpolatePixel; inside it
// the vector code computes every channel exactly as that does.
inline int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Narrows [begin, end) to the k with 0 ≤ r + k × s < hi.
inline void narrow(int64_t r, int64_t s, int64_t hi, int64_t& begin, int64_t& end) {
  if (s == 0) {
    if (!(r >= 0 && r < hi)) end = begin;
    return;
  }
  int64_t b, e;
  if (s > 0)
    b = -floorDiv(r, s), e = -floorDiv(r - hi, s);  // ceil(−r / s), ceil((hi − r) / s)
  else
    b = floorDiv(r - hi, -s) + 1, e = floorDiv(r, -s) + 1;
  begin = std::max(begin, b), end = std::min(end, e);
}

struct Interior {
  int begin, end;
  Interior(const CentreWalk& w, int count) {
    int64_t b = 0, e = count;
    narrow(w.rx, w.sx, int64_t(w.w1) << 24, b, e);
    narrow(w.ry, w.sy, int64_t(w.h1) << 24, b, e);
    begin = static_cast<int>(std::min<int64_t>(b, count));
    end = static_cast<int>(std::max<int64_t>(e, begin));
  }
};

#if defined(__SSE2__)

inline __m128i load8(const unsigned char* p) {
  int64_t v;
  std::memcpy(&v, p, 8);
  return _mm_cvtsi64_si128(v);
}

// (a × (256 − w) + b × w) >> 8 on 16-bit lanes.
inline __m128i lerp(__m128i a, __m128i b, __m128i w) {
  const __m128i v = _mm_sub_epi16(_mm_set1_epi16(256), w);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, v), _mm_mullo_epi16(b, w)), 8);
}

// Two pixels' samples: `row` holds the left samples of both pixels, then
// the right ones (four words); `w` the two weights, each in four lanes.
inline __m128i lerpRow(__m128i row, __m128i w) {
  const __m128i zero = _mm_setzero_si128();
  return lerp(_mm_unpacklo_epi8(row, zero), _mm_unpackhi_epi8(row, zero), w);
}

// Four pixels from their sample pairs: t[j] the row iy (left, right), u[j]
// the row above; wx and wy one weight per 32-bit lane.
inline __m128i bilinear4(const __m128i* t, const __m128i* u, __m128i wx, __m128i wy) {
  const __m128i wx2 = _mm_or_si128(wx, _mm_slli_epi32(wx, 16)), wy2 = _mm_or_si128(wy, _mm_slli_epi32(wy, 16));
  const __m128i wxA = _mm_unpacklo_epi32(wx2, wx2), wxB = _mm_unpackhi_epi32(wx2, wx2);
  const __m128i wyA = _mm_unpacklo_epi32(wy2, wy2), wyB = _mm_unpackhi_epi32(wy2, wy2);
  const __m128i a = lerp(lerpRow(_mm_unpacklo_epi32(t[0], t[1]), wxA), lerpRow(_mm_unpacklo_epi32(u[0], u[1]), wxA), wyA);
  const __m128i b = lerp(lerpRow(_mm_unpacklo_epi32(t[2], t[3]), wxB), lerpRow(_mm_unpacklo_epi32(u[2], u[3]), wxB), wyB);
  return _mm_packus_epi16(a, b);
}

#endif

}  // namespace

void affineInterpolateRGBA32(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                             unsigned char* pixels) {
  interpolate(b, x, y, dx, dy, count, pixels, RGBA32Fetch(b->cache()));
}

void affineInterpolateRGBA32SSE2(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                                 unsigned char* s) {
#if defined(__SSE2__)
  const RGBA32Fetch fetch(b->cache());
  CentreWalk w(b, x, y, dx, dy);
  const Interior in(w, count);
  int k = 0;
  for (; k < in.begin; ++k, s += 4, w.next()) interpolatePixel(w.w1, w.h1, w.rx, w.ry, s, fetch);
  // The weights come from the low 32 bits of the positions, four lanes at a time.
  const __m128i ones = _mm_set1_epi32(-1), colours = _mm_set1_epi32(0x00FFFFFF), byte = _mm_set1_epi32(255);
  const uint32_t sx = uint32_t(w.sx), sy = uint32_t(w.sy);
  __m128i lx = _mm_setr_epi32(int32_t(uint32_t(w.rx)), int32_t(uint32_t(w.rx) + sx), int32_t(uint32_t(w.rx) + 2 * sx),
                              int32_t(uint32_t(w.rx) + 3 * sx));
  __m128i ly = _mm_setr_epi32(int32_t(uint32_t(w.ry)), int32_t(uint32_t(w.ry) + sy), int32_t(uint32_t(w.ry) + 2 * sy),
                              int32_t(uint32_t(w.ry) + 3 * sy));
  const __m128i lsx = _mm_set1_epi32(int32_t(4 * sx)), lsy = _mm_set1_epi32(int32_t(4 * sy));
  for (; k + 4 <= in.end; k += 4, s += 16) {
    __m128i t[4], u[4];
    for (int j = 0; j < 4; ++j, w.next()) {
      const unsigned char* p = fetch.at(wholePart(w.rx), wholePart(w.ry));
      t[j] = load8(p);
      u[j] = load8(p - fetch.bpr);
    }
    const __m128i wx = _mm_and_si128(_mm_srli_epi32(lx, 16), byte), wy = _mm_and_si128(_mm_srli_epi32(ly, 16), byte);
    lx = _mm_add_epi32(lx, lsx), ly = _mm_add_epi32(ly, lsy);
    const __m128i src = bilinear4(t, u, wx, wy);
    __m128i* screen = reinterpret_cast<__m128i*>(s);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(src, colours), ones)) == 0xFFFF)
      _mm_storeu_si128(screen, src);
    else
      _mm_storeu_si128(screen, hvOver4(src, _mm_loadu_si128(screen)));
  }
  for (; k < count; ++k, s += 4, w.next()) interpolatePixel(w.w1, w.h1, w.rx, w.ry, s, fetch);
#else
  affineInterpolateRGBA32(b, x, y, dx, dy, count, s);
#endif
}

#if OV_SIMD_X86

namespace {

OV_TARGET_AVX2 inline __m256i lerp8(__m256i a, __m256i b, __m256i w) {
  const __m256i v = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, v), _mm256_mullo_epi16(b, w)), 8);
}

OV_TARGET_AVX2 inline __m256i lerpRow8(__m256i row, __m256i w) {
  const __m256i zero = _mm256_setzero_si256();
  return lerp8(_mm256_unpacklo_epi8(row, zero), _mm256_unpackhi_epi8(row, zero), w);
}

// Pixels 0 … 3 in the low lane, 4 … 7 in the high one; within a lane as bilinear4.
OV_TARGET_AVX2 inline __m256i pairs(const __m128i* v, int j) {
  return _mm256_set_m128i(_mm_unpacklo_epi32(v[j + 4], v[j + 5]), _mm_unpacklo_epi32(v[j], v[j + 1]));
}

OV_TARGET_AVX2 inline __m256i bilinear8(const __m128i* t, const __m128i* u, __m256i wx, __m256i wy) {
  const __m256i wx2 = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
  const __m256i wy2 = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
  const __m256i wxA = _mm256_unpacklo_epi32(wx2, wx2), wxB = _mm256_unpackhi_epi32(wx2, wx2);
  const __m256i wyA = _mm256_unpacklo_epi32(wy2, wy2), wyB = _mm256_unpackhi_epi32(wy2, wy2);
  const __m256i a = lerp8(lerpRow8(pairs(t, 0), wxA), lerpRow8(pairs(u, 0), wxA), wyA);
  const __m256i b = lerp8(lerpRow8(pairs(t, 2), wxB), lerpRow8(pairs(u, 2), wxB), wyB);
  return _mm256_packus_epi16(a, b);
}

}  // namespace

OV_TARGET_AVX2 void affineInterpolateRGBA32AVX2(const HVBitmap* b, double x, double y, double dx, double dy,
                                                int count, unsigned char* s) {
  const RGBA32Fetch fetch(b->cache());
  CentreWalk w(b, x, y, dx, dy);
  const Interior in(w, count);
  int k = 0;
  for (; k < in.begin; ++k, s += 4, w.next()) interpolatePixel(w.w1, w.h1, w.rx, w.ry, s, fetch);
  // The weights come from the low 32 bits of the positions, eight lanes at a time.
  const __m256i ones = _mm256_set1_epi32(-1), colours = _mm256_set1_epi32(0x00FFFFFF), byte = _mm256_set1_epi32(255);
  const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i lx = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(w.rx))),
                                _mm256_mullo_epi32(step, _mm256_set1_epi32(int32_t(uint32_t(w.sx)))));
  __m256i ly = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(w.ry))),
                                _mm256_mullo_epi32(step, _mm256_set1_epi32(int32_t(uint32_t(w.sy)))));
  const __m256i lsx = _mm256_set1_epi32(int32_t(uint32_t(w.sx) * 8)), lsy = _mm256_set1_epi32(int32_t(uint32_t(w.sy) * 8));
  for (; k + 8 <= in.end; k += 8, s += 32) {
    __m128i t[8], u[8];
    for (int j = 0; j < 8; ++j, w.next()) {
      const unsigned char* p = fetch.at(wholePart(w.rx), wholePart(w.ry));
      t[j] = load8(p);
      u[j] = load8(p - fetch.bpr);
    }
    const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(lx, 16), byte);
    const __m256i wy = _mm256_and_si256(_mm256_srli_epi32(ly, 16), byte);
    lx = _mm256_add_epi32(lx, lsx), ly = _mm256_add_epi32(ly, lsy);
    const __m256i src = bilinear8(t, u, wx, wy);
    __m256i* screen = reinterpret_cast<__m256i*>(s);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(src, colours), ones)) == -1)
      _mm256_storeu_si256(screen, src);
    else
      _mm256_storeu_si256(screen, hvOver8(src, _mm256_loadu_si256(screen)));
  }
  for (; k < count; ++k, s += 4, w.next()) interpolatePixel(w.w1, w.h1, w.rx, w.ry, s, fetch);
}

#else

void affineInterpolateRGBA32AVX2(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                                 unsigned char* s) {
  affineInterpolateRGBA32SSE2(b, x, y, dx, dy, count, s);
}

#endif

HVAffineSpanFunction affineInterpolationFunction(HVBitmap& bitmap) {
  if (!bitmap.initialized()) bitmap.setupBitmap();
  const HVCompositeFormat f = HVCompositeFormatOf(bitmap);
  if (f == HVCompositeFormat::RGBA32) {
    if (OV_SIMD_X86 && simdAllows(SimdLevel::AVX2)) return affineInterpolateRGBA32AVX2;
#if defined(__SSE2__)
    if (simdAllows(SimdLevel::SSE2)) return affineInterpolateRGBA32SSE2;
#endif
    return affineInterpolateRGBA32;
  }
  return kGeneric[static_cast<size_t>(f)];
}
