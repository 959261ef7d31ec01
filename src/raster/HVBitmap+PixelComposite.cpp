/*
 * Sorts a bitmap into one composite format by its colour space, planarity, alpha and bit depths,
 * and uses that format's number as the index into the function tables. Exact layouts are tried
 * first, then the general sampled readers, and Blank is left for whatever neither can take.
 * HVBitmap::setupBitmap keeps the chosen functions in the cache, where pixelCompositeFunction
 * finds them again. CMYK pixels are turned into RGB through one shared converter.
 */
#include "platform/Color.h"
#include "raster/HVBitmapPixelFunctions.h"
#include "raster/HVCMYKConverter.h"
#include "raster/PixelReciprocals.h"

namespace {

bool isRGB(const std::string& s) { return s == NSDeviceRGBColorSpace || s == NSCalibratedRGBColorSpace; }
bool isWhite(const std::string& s) { return s == NSDeviceWhiteColorSpace || s == NSCalibratedWhiteColorSpace; }
bool isBlack(const std::string& s) { return s == NSDeviceBlackColorSpace || s == NSCalibratedBlackColorSpace; }

}  // namespace

// Returns the width index for a layout the sampled readers can take, else -1. A pixel may be
// padded but not too short, and below 8 bits a sample it must span a whole number of samples, from
// 8 bits up a whole number of bytes. Meshed 4-bit RGB needs 12 bits: 16 bits a pixel passes both
// tests, while 14 fails because 14 % 4 is 2.
int hvsampled::readableWidth(const BitmapImageRep& b, int colours) {
  const int w = widthIndex(b.bitsPerSample());
  const int bps = b.bitsPerSample(), bpp = b.bitsPerPixel();
  const int samples = colours + (b.hasAlpha() ? 1 : 0);
  if (w < 0 || b.samplesPerPixel() != samples) return -1;
  if (bpp < (b.isPlanar() ? bps : bps * samples) || (bps < 8 ? bpp % bps : bpp % 8) != 0) return -1;
  return w;
}

namespace {

HVCompositeFormat sampledFormat(hvsampled::Kind kind, const BitmapImageRep& b) {
  const int w = hvsampled::readableWidth(b, hvsampled::colours(kind));
  if (w < 0) return HVCompositeFormat::Blank;
  // The sampled formats form one block of numbers starting at Sampled, so the enum and the
  // function tables must keep the order compositeIndex counts in.
  return static_cast<HVCompositeFormat>(static_cast<int>(HVCompositeFormat::Sampled) +
                                        hvsampled::compositeIndex(kind, w, b.isPlanar(), b.hasAlpha()));
}

}  // namespace

HVCompositeFormat HVCompositeFormatOf(const BitmapImageRep& b) {
  using F = HVCompositeFormat;
  using hvsampled::Kind;
  const std::string& space = b.colorSpaceName();
  const bool planar = b.isPlanar(), alpha = b.hasAlpha();
  const int spp = b.samplesPerPixel(), bps = b.bitsPerSample(), bpp = b.bitsPerPixel();
  const auto is = [&](bool p, bool a, int s, int bs, int bp) {
    return planar == p && alpha == a && spp == s && bps == bs && bpp == bp;
  };
  // In each colour space the exact layouts come before the sampled fallback, which tests only for
  // enough bits and could claim them too. Meshed 8-bit RGB without alpha is RGB24 at 24 bits a
  // pixel, but at 32 it matches no exact line and goes to sampledFormat.
  if (isRGB(space)) {
    if (is(false, true, 4, 1, 4)) return F::RGBA4;
    if (is(false, true, 4, 2, 8)) return F::RGBA8;
    if (is(false, true, 4, 4, 16)) return F::RGBA16;
    if (is(false, true, 4, 8, 32)) return F::RGBA32;
    if (is(false, false, 3, 2, 6)) return F::RGB6;
    if (is(false, false, 3, 4, 12)) return F::RGB12;
    if (is(false, false, 3, 8, 24)) return F::RGB24;
    if (is(true, true, 4, 8, 8)) return F::RGBA8P;
    if (is(true, false, 3, 8, 8)) return F::RGB8P;
    if (is(true, false, 3, 4, 4)) return F::RGB4P;
    return sampledFormat(Kind::RGB, b);
  }
  if (isWhite(space)) {
    // One sample a pixel is the same meshed or planar.
    if (!alpha && spp == 1 && bps == bpp) {
      if (bps == 1) return F::W1;
      if (bps == 2) return F::W2;
      if (bps == 4) return F::W4;
      if (bps == 8) return F::W8;
    }
    if (is(false, true, 2, 1, 2)) return F::WA2;
    if (is(false, true, 2, 2, 4)) return F::WA4;
    if (is(false, true, 2, 4, 8)) return F::WA8;
    if (is(false, true, 2, 8, 16)) return F::WA16;
    if (is(true, true, 2, 2, 2)) return F::WA2P;
    return sampledFormat(Kind::White, b);
  }
  if (isBlack(space)) {
    if (!alpha && spp == 1 && bps == 1 && bpp == 1) return F::B1;
    return sampledFormat(Kind::Black, b);
  }
  if (space == NSDeviceCMYKColorSpace) {
    if (is(false, false, 4, 8, 32)) return F::CMYK32;
    return sampledFormat(Kind::CMYK, b);
  }
  return F::Blank;
}

HVPixelFunctions HVChoosePixelFunctions(const BitmapImageRep& bitmap) {
  const HVCompositeFormat format = HVCompositeFormatOf(bitmap);
  // Asks for the shared converter while the functions are being chosen, ahead of the first CMYK
  // pixel.
  if (bitmap.colorSpaceName() == NSDeviceCMYKColorSpace) HVCMYKConverter::sharedCMYKConverter();
  const size_t i = static_cast<size_t>(format);
  // Composite and fade share one index; the mask table has its own numbering and needs its own
  // format.
  return {kHVCompositeFunctions[i], kHVFadeFunctions[i], kHVMaskFunctions[static_cast<size_t>(HVMaskFormatOf(bitmap))]};
}

HVPixelFunction pixelCompositeFunction(HVBitmap& bitmap) {
  if (!bitmap.initialized()) bitmap.setupBitmap();
  if (HVPixelFunction kept = bitmap.cache().composite) return kept;
  return HVChoosePixelFunctions(bitmap).composite;
}

namespace HVBitmapPixelComposite {

// This layout has no alpha, so the pixel replaces what is on screen and is written fully opaque.
void compositeCMYK32(const HVBitmap* b, int x, int y, unsigned char* s) {
  static const HVCMYKConverter* const converter = HVCMYKConverter::sharedCMYKConverter();
  const unsigned char* p = hvpixel::address(b, 0, x, y);
  s[3] = 255;
  convertToRGB(converter, p[0], p[1], p[2], p[3], s);
}

}  // namespace HVBitmapPixelComposite

namespace hvsampled {

namespace {
const HVCMYKConverter* converter() {
  static const HVCMYKConverter* const shared = HVCMYKConverter::sharedCMYKConverter();
  return shared;
}
}  // namespace

void putCMYK(unsigned c, unsigned m, unsigned y, unsigned k, unsigned char* s) {
  s[3] = 255;
  convertToRGB(converter(), int(c), int(m), int(y), int(k), s);
}

// The inks arrive multiplied by alpha, but the converter needs them at full strength: 128 under an
// alpha of 128 stands for a full ink of 255. They are therefore divided by alpha first, and the
// RGB result is multiplied again for the source-over step.
void overCMYK(unsigned c, unsigned m, unsigned y, unsigned k, unsigned a, unsigned char* s) {
  unsigned char rgb[3];
  convertToRGB(converter(), unpremultiplied(c, a), unpremultiplied(m, a), unpremultiplied(y, a),
               unpremultiplied(k, a), rgb);
  hvpixel::over(s, premultiplied(rgb[0], a), premultiplied(rgb[1], a), premultiplied(rgb[2], a), a);
}

}  // namespace hvsampled
