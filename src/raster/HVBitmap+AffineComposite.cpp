#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVBitmapPixelFunctions.h"

namespace {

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

void affineCompositeRGBA32(const HVBitmap* b, double x, double y, double dx, double dy, int count,
                           unsigned char* pixels) {
  HVAffineWalkBytes<4>(b, x, y, dx, dy, count, pixels, [](const unsigned char* p, unsigned char* s) {
    const unsigned a = p[3];
    if (a == 255) {
      s[0] = p[0], s[1] = p[1], s[2] = p[2], s[3] = 255;
    } else if (a != 0) {
      hvpixel::over(s, p[0], p[1], p[2], a);
    }
  });
}

HVAffineSpanFunction affineCompositeFunction(HVBitmap& bitmap) {
  if (!bitmap.initialized()) bitmap.setupBitmap();
  switch (const HVCompositeFormat f = HVCompositeFormatOf(bitmap)) {
    case HVCompositeFormat::RGBA32: return affineCompositeRGBA32;
    case HVCompositeFormat::RGB24: return affineCompositeRGB24;
    default: return kGeneric[static_cast<size_t>(f)];
  }
}
