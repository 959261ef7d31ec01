#pragma once
// The per-format pixel functions: each reads one pixel of exactly one
// bitmap layout straight from the raw planes and combines it into one
// premultiplied R, G, B, A screen pixel (HVDisplayBitmap). Three families:
// composite (the pixel laid over the screen pixel), fade (the same at
// three-quarter strength, while a layer is dragged) and mask (the pixel's
// alpha shown as opaque grey). The common layouts have functions of their
// own; every other layout the readers keep is read sample by sample
// (hvsampled). Only a layout the system cannot read at all (another colour
// space, another sample width) gets `blank`, a half-transparent
// checkerboard showing where the layer lies.
//
// The layout is chosen once, when the functions are asked for; the
// functions themselves only shift, mask and look up. They read the
// bitmap's geometry cache, which must be built (setupBitmap), and check no
// bounds: callers clip.
//
// Sums that would pass 255 (a stored colour above its alpha, i.e. damaged or
// unpremultiplied data) stay at 255 instead of wrapping.
#include "raster/HVBitmap.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

using HVPixelFunction = HVBitmap::PixelFunction;

// The three functions of one layout.
struct HVPixelFunctions {
  HVPixelFunction composite;
  HVPixelFunction fade;
  HVPixelFunction mask;
};

// The functions for the layout of `bitmap` (its geometry as the platform
// reports it; the cache is not needed). Creates the shared CMYK converter
// first for CMYK bitmaps. This is what setupBitmap keeps in the cache.
HVPixelFunctions HVChoosePixelFunctions(const BitmapImageRep& bitmap);

// The bitmap's composite, fade and mask functions: the ones its cache
// keeps, else the choice for its layout. Each builds the cache first when
// it is not built yet.
HVPixelFunction pixelCompositeFunction(HVBitmap& bitmap);
HVPixelFunction pixelFadeFunction(HVBitmap& bitmap);
HVPixelFunction pixelMaskFunction(HVBitmap& bitmap);

// Every other layout the readers keep (grey, black, RGB or CMYK; samples of
// 1, 2, 4, 8 or 16 bits; meshed or planar; with or without alpha) is read
// sample by sample: one instance per colour kind, sample width,
// arrangement and alpha, numbered from `Sampled` on (see hvsampled). A
// 16-bit sample shows its high byte, as the row functions read it.
inline constexpr int kHVSampledWidths[] = {1, 2, 4, 8, 16};
inline constexpr int kHVSampledWidthCount = 5;
inline constexpr int kHVSampledCompositeLayouts = 4 * kHVSampledWidthCount * 2 * 2;
inline constexpr int kHVSampledMaskLayouts = 3 * kHVSampledWidthCount * 2;

// Which composite function a layout gets; the span functions use the same
// choice for their generic members.
enum class HVCompositeFormat {
  RGBA4, RGBA8, RGBA16, RGBA32, RGB6, RGB12, RGB24, RGBA8P, RGB8P, RGB4P,
  W1, W2, W4, W8, WA2, WA4, WA8, WA16, WA2P, B1, CMYK32, Blank,
  Sampled,
  Count = Sampled + kHVSampledCompositeLayouts
};
// Which mask function a layout gets.
enum class HVMaskFormat {
  RGBA4, RGBA8, RGBA16, RGBA32, RGBA8P, WA2, WA4, WA8, WA16, WA2P, Opaque, Blank,
  Sampled,
  Count = Sampled + kHVSampledMaskLayouts
};

HVCompositeFormat HVCompositeFormatOf(const BitmapImageRep& bitmap);
HVMaskFormat HVMaskFormatOf(const BitmapImageRep& bitmap);

// ---------------------------------------------------------------------------
// The functions themselves. Defined here so that the span functions can
// inline them into their generic loops.

namespace hvpixel {

inline const unsigned char* address(const HVBitmap* b, int plane, int x, int y) {
  const HVBitmap::Cache& c = b->cache();
  return c.data[plane] + c.scanline[static_cast<size_t>(y)] + ((static_cast<ptrdiff_t>(x) * c.bpp) >> 3);
}

inline unsigned char clamp255(unsigned v) { return static_cast<unsigned char>(v > 255 ? 255 : v); }

// The premultiplied (r, g, b, a) laid over the screen pixel.
inline void over(unsigned char* s, unsigned r, unsigned g, unsigned b, unsigned a) {
  const unsigned char* t = overAlphaTable.data() + a * 256;
  s[0] = clamp255(r + t[s[0]]);
  s[1] = clamp255(g + t[s[1]]);
  s[2] = clamp255(b + t[s[2]]);
  s[3] = clamp255(a + t[s[3]]);
}

inline void put(unsigned char* s, unsigned r, unsigned g, unsigned b) {
  s[0] = static_cast<unsigned char>(r);
  s[1] = static_cast<unsigned char>(g);
  s[2] = static_cast<unsigned char>(b);
  s[3] = 255;
}

// An alpha sample with the two ends skipped: 0 leaves the screen pixel,
// `full` writes the colour opaque. Values already widened to 8 bits.
inline void overSkippingEnds(unsigned char* s, unsigned r, unsigned g, unsigned b, unsigned a) {
  if (a == 0) return;
  if (a == 255)
    put(s, r, g, b);
  else
    over(s, r, g, b, a);
}

// Half-strength black and white squares of 32 pixels, corners at 16 plus
// multiples of 32.
inline unsigned checker(int x, int y) { return (((x + 16) ^ (y + 16)) & 32) ? 255u : 0u; }

// Sample of `bits` bits (1, 2 or 4) of pixel x in a row of such samples.
template <int Bits>
inline unsigned packed(const unsigned char* row, int x) {
  constexpr int perByte = 8 / Bits;
  const int shift = 8 - Bits * (x % perByte + 1);
  return (row[x / perByte] >> shift) & ((1u << Bits) - 1);
}

// Row start of a packed layout: the address of x = 0 in row y.
inline const unsigned char* rowStart(const HVBitmap* b, int plane, int y) {
  const HVBitmap::Cache& c = b->cache();
  return c.data[plane] + c.scanline[static_cast<size_t>(y)];
}

}  // namespace hvpixel

namespace HVBitmapPixelComposite {

inline void compositeRGBA32(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned char* p = hvpixel::address(b, 0, x, y);
  hvpixel::overSkippingEnds(s, p[0], p[1], p[2], p[3]);
}

inline void compositeRGBA16(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned char* p = hvpixel::address(b, 0, x, y);
  hvpixel::overSkippingEnds(s, (p[0] >> 4) * 17u, (p[0] & 15) * 17u, (p[1] >> 4) * 17u, (p[1] & 15) * 17u);
}

inline void compositeRGBA8(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = *hvpixel::address(b, 0, x, y);
  hvpixel::overSkippingEnds(s, (v >> 6) * 85u, ((v >> 4) & 3) * 85u, ((v >> 2) & 3) * 85u, (v & 3) * 85u);
}

inline void compositeRGBA4(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = hvpixel::packed<4>(hvpixel::rowStart(b, 0, y), x);
  if (!(v & 1)) return;
  hvpixel::put(s, (v & 8) ? 255 : 0, (v & 4) ? 255 : 0, (v & 2) ? 255 : 0);
}

inline void compositeRGB24(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned char* p = hvpixel::address(b, 0, x, y);
  hvpixel::put(s, p[0], p[1], p[2]);
}

inline void compositeRGB12(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned char* p = hvpixel::rowStart(b, 0, y) + static_cast<ptrdiff_t>(x) * 3 / 2;
  if (x & 1)
    hvpixel::put(s, (p[0] & 15) * 17u, (p[1] >> 4) * 17u, (p[1] & 15) * 17u);
  else
    hvpixel::put(s, (p[0] >> 4) * 17u, (p[0] & 15) * 17u, (p[1] >> 4) * 17u);
}

inline void compositeRGB6(const HVBitmap* b, int x, int y, unsigned char* s) {
  const ptrdiff_t bit = static_cast<ptrdiff_t>(x) * 6;
  const unsigned char* p = hvpixel::rowStart(b, 0, y) + (bit >> 3);
  const int offset = static_cast<int>(bit & 7);
  // A pixel that starts at bit 4 or 6 continues in the next byte.
  const unsigned v = offset <= 2 ? (p[0] >> (2 - offset)) & 63u : ((p[0] << 8 | p[1]) >> (10 - offset)) & 63u;
  hvpixel::put(s, (v >> 4) * 85u, ((v >> 2) & 3) * 85u, (v & 3) * 85u);
}

inline void compositeRGBA8P(const HVBitmap* b, int x, int y, unsigned char* s) {
  const HVBitmap::Cache& c = b->cache();
  const ptrdiff_t o = c.scanline[static_cast<size_t>(y)] + static_cast<ptrdiff_t>(x);
  hvpixel::overSkippingEnds(s, c.data[0][o], c.data[1][o], c.data[2][o], c.data[3][o]);
}

inline void compositeRGB8P(const HVBitmap* b, int x, int y, unsigned char* s) {
  const HVBitmap::Cache& c = b->cache();
  const ptrdiff_t o = c.scanline[static_cast<size_t>(y)] + static_cast<ptrdiff_t>(x);
  hvpixel::put(s, c.data[0][o], c.data[1][o], c.data[2][o]);
}

inline void compositeRGB4P(const HVBitmap* b, int x, int y, unsigned char* s) {
  using hvpixel::packed;
  using hvpixel::rowStart;
  hvpixel::put(s, packed<4>(rowStart(b, 0, y), x) * 17u, packed<4>(rowStart(b, 1, y), x) * 17u,
               packed<4>(rowStart(b, 2, y), x) * 17u);
}

inline void compositeW8(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = *hvpixel::address(b, 0, x, y);
  hvpixel::put(s, v, v, v);
}

inline void compositeW4(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = hvpixel::packed<4>(hvpixel::rowStart(b, 0, y), x) * 17u;
  hvpixel::put(s, v, v, v);
}

inline void compositeW2(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = hvpixel::packed<2>(hvpixel::rowStart(b, 0, y), x) * 85u;
  hvpixel::put(s, v, v, v);
}

inline void compositeW1(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = hvpixel::packed<1>(hvpixel::rowStart(b, 0, y), x) ? 255u : 0u;
  hvpixel::put(s, v, v, v);
}

inline void compositeB1(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = hvpixel::packed<1>(hvpixel::rowStart(b, 0, y), x) ? 0u : 255u;
  hvpixel::put(s, v, v, v);
}

inline void compositeWA16(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned char* p = hvpixel::address(b, 0, x, y);
  hvpixel::overSkippingEnds(s, p[0], p[0], p[0], p[1]);
}

inline void compositeWA8(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = *hvpixel::address(b, 0, x, y);
  const unsigned g = (v >> 4) * 17u;
  hvpixel::overSkippingEnds(s, g, g, g, (v & 15) * 17u);
}

inline void compositeWA4(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = hvpixel::packed<4>(hvpixel::rowStart(b, 0, y), x);
  const unsigned g = (v >> 2) * 85u;
  hvpixel::overSkippingEnds(s, g, g, g, (v & 3) * 85u);
}

inline void compositeWA2(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned v = hvpixel::packed<2>(hvpixel::rowStart(b, 0, y), x);
  if (!(v & 1)) return;
  const unsigned g = (v & 2) ? 255u : 0u;
  hvpixel::put(s, g, g, g);
}

inline void compositeWA2P(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned g = hvpixel::packed<2>(hvpixel::rowStart(b, 0, y), x) * 85u;
  const unsigned a = hvpixel::packed<2>(hvpixel::rowStart(b, 1, y), x) * 85u;
  hvpixel::overSkippingEnds(s, g, g, g, a);
}

// The exact CMYK model of the shared converter; the pixel is opaque.
void compositeCMYK32(const HVBitmap* b, int x, int y, unsigned char* s);

inline void blank(const HVBitmap*, int x, int y, unsigned char* s) {
  const unsigned c = hvpixel::checker(x, y);
  s[0] = static_cast<unsigned char>((s[0] + c) >> 1);
  s[1] = static_cast<unsigned char>((s[1] + c) >> 1);
  s[2] = static_cast<unsigned char>((s[2] + c) >> 1);
  s[3] = static_cast<unsigned char>(127 + overAlphaTable[127 * 256 + s[3]]);
}

}  // namespace HVBitmapPixelComposite

namespace HVBitmapPixelFade {

inline void fadeRGBA32(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned char* p = hvpixel::address(b, 0, x, y);
  const unsigned a = 3u * p[3] / 4;
  if (a == 0) return;
  hvpixel::over(s, 3u * p[0] / 4, 3u * p[1] / 4, 3u * p[2] / 4, a);
}

inline void fadeRGB24(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned char* p = hvpixel::address(b, 0, x, y);
  s[0] = static_cast<unsigned char>((s[0] + 3u * p[0]) / 4);
  s[1] = static_cast<unsigned char>((s[1] + 3u * p[1]) / 4);
  s[2] = static_cast<unsigned char>((s[2] + 3u * p[2]) / 4);
  s[3] = static_cast<unsigned char>((s[3] + 765u) / 4);
}

// The layout's composite function, then three quarters of the new pixel and
// one of the old.
template <HVPixelFunction Composite>
inline void fadeGeneric(const HVBitmap* b, int x, int y, unsigned char* s) {
  const unsigned char old[4] = {s[0], s[1], s[2], s[3]};
  Composite(b, x, y, s);
  for (int i = 0; i < 4; ++i) s[i] = static_cast<unsigned char>((3u * s[i] + old[i]) / 4);
}

}  // namespace HVBitmapPixelFade

namespace HVBitmapPixelMask {

inline void grey(unsigned char* s, unsigned v) { hvpixel::put(s, v, v, v); }

inline void maskRGBA32(const HVBitmap* b, int x, int y, unsigned char* s) { grey(s, hvpixel::address(b, 0, x, y)[3]); }
inline void maskRGBA16(const HVBitmap* b, int x, int y, unsigned char* s) {
  grey(s, (hvpixel::address(b, 0, x, y)[1] & 15) * 17u);
}
inline void maskRGBA8(const HVBitmap* b, int x, int y, unsigned char* s) {
  grey(s, (*hvpixel::address(b, 0, x, y) & 3) * 85u);
}
inline void maskRGBA4(const HVBitmap* b, int x, int y, unsigned char* s) {
  grey(s, (hvpixel::packed<4>(hvpixel::rowStart(b, 0, y), x) & 1) ? 255u : 0u);
}
inline void maskRGBA8P(const HVBitmap* b, int x, int y, unsigned char* s) { grey(s, *hvpixel::address(b, 3, x, y)); }
inline void maskWA16(const HVBitmap* b, int x, int y, unsigned char* s) { grey(s, hvpixel::address(b, 0, x, y)[1]); }
inline void maskWA8(const HVBitmap* b, int x, int y, unsigned char* s) {
  grey(s, (*hvpixel::address(b, 0, x, y) & 15) * 17u);
}
inline void maskWA4(const HVBitmap* b, int x, int y, unsigned char* s) {
  grey(s, (hvpixel::packed<4>(hvpixel::rowStart(b, 0, y), x) & 3) * 85u);
}
inline void maskWA2(const HVBitmap* b, int x, int y, unsigned char* s) {
  grey(s, (hvpixel::packed<2>(hvpixel::rowStart(b, 0, y), x) & 1) ? 255u : 0u);
}
inline void maskWA2P(const HVBitmap* b, int x, int y, unsigned char* s) {
  grey(s, hvpixel::packed<2>(hvpixel::rowStart(b, 1, y), x) * 85u);
}

// Every bitmap without alpha: opaque white.
inline void compositeOpaque(const HVBitmap*, int, int, unsigned char* s) { grey(s, 255); }

// A layout with alpha but without a mask function of its own.
inline void blank(const HVBitmap*, int x, int y, unsigned char* s) {
  const unsigned c = hvpixel::checker(x, y);
  s[0] = static_cast<unsigned char>((s[0] + c) >> 1);
  s[1] = static_cast<unsigned char>((s[1] + c) >> 1);
  s[2] = static_cast<unsigned char>((s[2] + c) >> 1);
  s[3] = static_cast<unsigned char>((s[3] + 255u) >> 1);
}

}  // namespace HVBitmapPixelMask

// ---------------------------------------------------------------------------
// The sampled layouts. Sample i of pixel x lies at bit x * bpp + i * bits of
// the row in plane 0 (meshed) or at bit x * bpp of the row in plane i
// (planar); narrow samples never cross a byte (the choice asks bpp to be a
// multiple of the sample width).

namespace hvsampled {

enum class Kind { White, Black, RGB, CMYK };

constexpr int colours(Kind k) { return k == Kind::RGB ? 3 : k == Kind::CMYK ? 4 : 1; }

// Sample i of pixel x in the row at byte offset `row`, widened to 8 bits.
template <int Bits, bool Planar>
inline unsigned sample(const HVBitmap::Cache& c, ptrdiff_t row, int x, int i) {
  const ptrdiff_t bit = static_cast<ptrdiff_t>(x) * c.bpp + (Planar ? 0 : i * Bits);
  const unsigned char* p = c.data[Planar ? i : 0] + row + (bit >> 3);
  if constexpr (Bits >= 8) {
    return *p;  // 16 bits: the first byte is the high one
  } else {
    const unsigned v = (*p >> (8 - Bits - (bit & 7))) & ((1u << Bits) - 1);
    return v * (255u / ((1u << Bits) - 1));
  }
}

// Premultiplied C, M, Y, K under alpha a (neither 0 nor 255) as a screen
// colour laid over the screen pixel: the inks are straightened, converted
// by the shared CMYK model and premultiplied again.
void overCMYK(unsigned c, unsigned m, unsigned y, unsigned k, unsigned a, unsigned char* s);
// Opaque C, M, Y, K written as a screen pixel.
void putCMYK(unsigned c, unsigned m, unsigned y, unsigned k, unsigned char* s);

template <Kind K, int Bits, bool Planar, bool Alpha>
void composite(const HVBitmap* b, int x, int y, unsigned char* s) {
  const HVBitmap::Cache& c = b->cache();
  const ptrdiff_t row = c.scanline[static_cast<size_t>(y)];
  const auto at = [&](int i) { return sample<Bits, Planar>(c, row, x, i); };
  const unsigned a = Alpha ? at(colours(K)) : 255u;
  if (Alpha && a == 0) return;
  if constexpr (K == Kind::White) {
    const unsigned v = at(0);
    hvpixel::overSkippingEnds(s, v, v, v, a);
  } else if constexpr (K == Kind::Black) {
    // Stored ink is premultiplied, so the premultiplied white is a − ink.
    const unsigned ink = at(0);
    const unsigned v = ink < a ? a - ink : 0u;
    hvpixel::overSkippingEnds(s, v, v, v, a);
  } else if constexpr (K == Kind::RGB) {
    hvpixel::overSkippingEnds(s, at(0), at(1), at(2), a);
  } else {
    if (a == 255)
      putCMYK(at(0), at(1), at(2), at(3), s);
    else
      overCMYK(at(0), at(1), at(2), at(3), a, s);
  }
}

// The alpha sample, after the colour samples, as opaque grey.
template <int Colours, int Bits, bool Planar>
void mask(const HVBitmap* b, int x, int y, unsigned char* s) {
  const HVBitmap::Cache& c = b->cache();
  const unsigned v = sample<Bits, Planar>(c, c.scanline[static_cast<size_t>(y)], x, Colours);
  hvpixel::put(s, v, v, v);
}

// The index of the layout's sample width when its samples can be read one
// by one: `colours` colour samples plus alpha when it has alpha, a width of
// 1, 2, 4, 8 or 16 bits, and pixels of whole samples (narrow ones never
// crossing a byte); else -1.
int readableWidth(const BitmapImageRep& b, int colours);

// Index of a sample width within the blocks; -1 for one they do not hold.
constexpr int widthIndex(int bits) {
  for (int i = 0; i < kHVSampledWidthCount; ++i)
    if (kHVSampledWidths[i] == bits) return i;
  return -1;
}
constexpr int compositeIndex(Kind k, int widthIndex, bool planar, bool alpha) {
  return ((static_cast<int>(k) * kHVSampledWidthCount + widthIndex) * 2 + (planar ? 1 : 0)) * 2 + (alpha ? 1 : 0);
}
constexpr int maskIndex(int colours, int widthIndex, bool planar) {
  return ((colours == 1 ? 0 : colours == 3 ? 1 : 2) * kHVSampledWidthCount + widthIndex) * 2 + (planar ? 1 : 0);
}

template <int I>
constexpr HVPixelFunction compositeAt() {
  constexpr bool alpha = I % 2, planar = I / 2 % 2;
  constexpr int bits = kHVSampledWidths[I / 4 % kHVSampledWidthCount];
  return composite<static_cast<Kind>(I / (4 * kHVSampledWidthCount)), bits, planar, alpha>;
}
template <int I>
constexpr HVPixelFunction maskAt() {
  constexpr bool planar = I % 2;
  constexpr int bits = kHVSampledWidths[I / 2 % kHVSampledWidthCount];
  constexpr int kind = I / (2 * kHVSampledWidthCount);
  return mask<kind == 0 ? 1 : kind == 1 ? 3 : 4, bits, planar>;
}

template <size_t... I>
constexpr std::array<HVPixelFunction, sizeof...(I)> composites(std::index_sequence<I...>) {
  return {compositeAt<int(I)>()...};
}
template <size_t... I>
constexpr std::array<HVPixelFunction, sizeof...(I)> masks(std::index_sequence<I...>) {
  return {maskAt<int(I)>()...};
}

// The named functions followed by the sampled ones.
template <size_t N, size_t M>
constexpr std::array<HVPixelFunction, N + M> joined(const HVPixelFunction (&named)[N],
                                                    const std::array<HVPixelFunction, M>& sampled) {
  std::array<HVPixelFunction, N + M> out{};
  for (size_t i = 0; i < N; ++i) out[i] = named[i];
  for (size_t i = 0; i < M; ++i) out[N + i] = sampled[i];
  return out;
}

// The named functions, in the order of the enumerations up to `Blank`.
inline constexpr HVPixelFunction kNamedComposites[] = {
    HVBitmapPixelComposite::compositeRGBA4,  HVBitmapPixelComposite::compositeRGBA8,
    HVBitmapPixelComposite::compositeRGBA16, HVBitmapPixelComposite::compositeRGBA32,
    HVBitmapPixelComposite::compositeRGB6,   HVBitmapPixelComposite::compositeRGB12,
    HVBitmapPixelComposite::compositeRGB24,  HVBitmapPixelComposite::compositeRGBA8P,
    HVBitmapPixelComposite::compositeRGB8P,  HVBitmapPixelComposite::compositeRGB4P,
    HVBitmapPixelComposite::compositeW1,     HVBitmapPixelComposite::compositeW2,
    HVBitmapPixelComposite::compositeW4,     HVBitmapPixelComposite::compositeW8,
    HVBitmapPixelComposite::compositeWA2,    HVBitmapPixelComposite::compositeWA4,
    HVBitmapPixelComposite::compositeWA8,    HVBitmapPixelComposite::compositeWA16,
    HVBitmapPixelComposite::compositeWA2P,   HVBitmapPixelComposite::compositeB1,
    HVBitmapPixelComposite::compositeCMYK32, HVBitmapPixelComposite::blank,
};
static_assert(std::size(kNamedComposites) == static_cast<size_t>(HVCompositeFormat::Sampled));

inline constexpr HVPixelFunction kNamedMasks[] = {
    HVBitmapPixelMask::maskRGBA4, HVBitmapPixelMask::maskRGBA8,  HVBitmapPixelMask::maskRGBA16,
    HVBitmapPixelMask::maskRGBA32, HVBitmapPixelMask::maskRGBA8P, HVBitmapPixelMask::maskWA2,
    HVBitmapPixelMask::maskWA4,   HVBitmapPixelMask::maskWA8,    HVBitmapPixelMask::maskWA16,
    HVBitmapPixelMask::maskWA2P,  HVBitmapPixelMask::compositeOpaque, HVBitmapPixelMask::blank,
};
static_assert(std::size(kNamedMasks) == static_cast<size_t>(HVMaskFormat::Sampled));

}  // namespace hvsampled

// The functions by format, in the order of the enumerations.
inline constexpr auto kHVCompositeFunctions = hvsampled::joined(
    hvsampled::kNamedComposites, hvsampled::composites(std::make_index_sequence<kHVSampledCompositeLayouts>()));
static_assert(std::size(kHVCompositeFunctions) == static_cast<size_t>(HVCompositeFormat::Count));

inline constexpr auto kHVMaskFunctions =
    hvsampled::joined(hvsampled::kNamedMasks, hvsampled::masks(std::make_index_sequence<kHVSampledMaskLayouts>()));
static_assert(std::size(kHVMaskFunctions) == static_cast<size_t>(HVMaskFormat::Count));

// The fade function of each composite format: the two common layouts have
// their own, every other one fades its composite function.
template <size_t... I>
constexpr auto makeHVFadeFunctions(std::index_sequence<I...>) {
  return std::array<HVPixelFunction, sizeof...(I)>{
      (I == static_cast<size_t>(HVCompositeFormat::RGBA32)  ? HVBitmapPixelFade::fadeRGBA32
       : I == static_cast<size_t>(HVCompositeFormat::RGB24) ? HVBitmapPixelFade::fadeRGB24
                                                            : HVBitmapPixelFade::fadeGeneric<kHVCompositeFunctions[I]>)...};
}
inline constexpr auto kHVFadeFunctions =
    makeHVFadeFunctions(std::make_index_sequence<static_cast<size_t>(HVCompositeFormat::Count)>());
