/*
 * Draws spans like the compositing functions, but at three quarters strength, so a quarter of the
 * screen shows through even an opaque source. affineFadeFunction chooses by format between two
 * dedicated functions and a table of generic ones.
 */
#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVBitmapPixelFunctions.h"

namespace {

template <size_t... I>
constexpr auto makeGenericMembers(std::index_sequence<I...>) {
  return std::array<HVAffineSpanFunction, sizeof...(I)>{&affineGeneric<kHVFadeFunctions[I]>...};
}
constexpr auto kGeneric = makeGenericMembers(std::make_index_sequence<kHVFadeFunctions.size()>());

inline void fadeOpaque(const unsigned char* p, unsigned char* s) {
  // The 3:1 mix in one division: source 200 over screen 100 gives 700 / 4 = 175.
  s[0] = static_cast<unsigned char>((s[0] + 3u * p[0]) / 4);
  s[1] = static_cast<unsigned char>((s[1] + 3u * p[1]) / 4);
  s[2] = static_cast<unsigned char>((s[2] + 3u * p[2]) / 4);
  // 765 is three times an opaque alpha of 255, so an opaque screen pixel stays at exactly 255.
  s[3] = static_cast<unsigned char>((s[3] + 765u) / 4);
}

}  // namespace

void affineFadeRGB24(const HVBitmap* b, double x, double y, double dx, double dy, int count, unsigned char* pixels) {
  HVAffineWalkBytes<3>(b, x, y, dx, dy, count, pixels, fadeOpaque);
}

void affineFadeRGBA32(const HVBitmap* b, double x, double y, double dx, double dy, int count, unsigned char* pixels) {
  HVAffineWalkBytes<4>(b, x, y, dx, dy, count, pixels, [](const unsigned char* p, unsigned char* s) {
    if (p[3] == 255) return fadeOpaque(p, s);
    // Colour and alpha are scaled alike: 200, 100, 0 with alpha 128 becomes 150, 75, 0 with 96. A
    // source alpha of 1 truncates to 0 and draws nothing.
    const unsigned a = 3u * p[3] / 4;
    if (a == 0) return;
    hvpixel::over(s, 3u * p[0] / 4, 3u * p[1] / 4, 3u * p[2] / 4, a);
  });
}

HVAffineSpanFunction affineFadeFunction(HVBitmap& bitmap) {
  if (!bitmap.initialized()) bitmap.setupBitmap();
  switch (const HVCompositeFormat f = HVCompositeFormatOf(bitmap)) {
    case HVCompositeFormat::RGBA32: return affineFadeRGBA32;
    case HVCompositeFormat::RGB24: return affineFadeRGB24;
    // The table follows the order of kHVFadeFunctions, which must match the format values.
    default: return kGeneric[static_cast<size_t>(f)];
  }
}
