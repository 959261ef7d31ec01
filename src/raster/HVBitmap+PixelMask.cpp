/*
 * Decides how a bitmap's alpha is read: Opaque when it has none, an exact format for the listed
 * layouts, otherwise a sampled reader, and Blank when no reader fits. The mask function itself is
 * chosen in setupBitmap and read back from the cache.
 */
#include "platform/Color.h"
#include "raster/HVBitmapPixelFunctions.h"

HVMaskFormat HVMaskFormatOf(const BitmapImageRep& b) {
  using F = HVMaskFormat;
  // Tested before the colour space, so a bitmap without alpha is Opaque even in an unknown space.
  if (!b.hasAlpha()) return F::Opaque;
  const std::string& space = b.colorSpaceName();
  const bool planar = b.isPlanar();
  const int spp = b.samplesPerPixel(), bps = b.bitsPerSample(), bpp = b.bitsPerPixel();
  const auto is = [&](bool p, int s, int bs, int bp) { return planar == p && spp == s && bps == bs && bpp == bp; };
  // Stays 0 for an unknown colour space, which leads to Blank below.
  int colours = 0;
  if (space == NSDeviceRGBColorSpace || space == NSCalibratedRGBColorSpace) {
    if (is(false, 4, 1, 4)) return F::RGBA4;
    if (is(false, 4, 2, 8)) return F::RGBA8;
    if (is(false, 4, 4, 16)) return F::RGBA16;
    if (is(false, 4, 8, 32)) return F::RGBA32;
    if (is(true, 4, 8, 8)) return F::RGBA8P;
    colours = 3;
  } else if (space == NSDeviceWhiteColorSpace || space == NSCalibratedWhiteColorSpace) {
    if (is(false, 2, 1, 2)) return F::WA2;
    if (is(false, 2, 2, 4)) return F::WA4;
    if (is(false, 2, 4, 8)) return F::WA8;
    if (is(false, 2, 8, 16)) return F::WA16;
    if (is(true, 2, 2, 2)) return F::WA2P;
    colours = 1;
  } else if (space == NSDeviceBlackColorSpace || space == NSCalibratedBlackColorSpace) {
    colours = 1;
  } else if (space == NSDeviceCMYKColorSpace) {
    colours = 4;
  }
  // The alpha sample read on its own, where the composite choice reads the pixel.
  const int w = colours ? hvsampled::readableWidth(b, colours) : -1;
  if (w < 0) return F::Blank;
  // Only the number of colours before the alpha sample matters here, so white and black bitmaps
  // share their sampled mask readers.
  return static_cast<F>(static_cast<int>(F::Sampled) + hvsampled::maskIndex(colours, w, planar));
}

HVPixelFunction pixelMaskFunction(HVBitmap& bitmap) {
  if (!bitmap.initialized()) bitmap.setupBitmap();
  if (HVPixelFunction kept = bitmap.cache().mask) return kept;
  return HVChoosePixelFunctions(bitmap).mask;
}
