/*
 * Copies one sample plane out of a bitmap, into a single-sample grey bitmap or into one of the
 * source's layout. Both overloads check the plane with validPlane, get their target from newLike
 * and answer null if either step fails. Where the stored bytes already have the wanted values they
 * are copied directly. Otherwise HVForEachStraightRun delivers runs of straight pixels, from which
 * one byte each is picked or, to keep the layout, the other samples are blanked in a buffer that
 * the HVPutRepRow functions write out.
 */
#include "raster/HVPlaneExtract.h"

#include <algorithm>
#include <cstring>

#include "raster/BitmapImageRepRows.h"

namespace {

// The byte of a straight RGBA pixel that holds sample p of a white, black or
// RGB bitmap: grey layouts have their alpha at index 1.
int rgbaIndexOfSample(const BitmapImageRep& bitmap, int p) {
  // Grey with alpha has two samples, so colours is 1 and p = 1 maps to byte 3; without this case
  // it would read green, a copy of the grey. In RGBA, p = 3 maps to 3 either way.
  const int colours = bitmap.samplesPerPixel() - (bitmap.hasAlpha() ? 1 : 0);
  if (bitmap.hasAlpha() && p == colours) return 3;
  return p;
}

std::shared_ptr<HVBitmap> newLike(const BitmapImageRep& bitmap, bool keep) {
  auto out = keep ? HVBitmap::initWithBitmapDataPlanes(nullptr, bitmap.pixelsWide(), bitmap.pixelsHigh(),
                                                       bitmap.bitsPerSample(), bitmap.samplesPerPixel(),
                                                       bitmap.hasAlpha(), bitmap.isPlanar(), bitmap.colorSpaceName())
                  : HVBitmap::initWithBitmapDataPlanes(nullptr, bitmap.pixelsWide(), bitmap.pixelsHigh(), 8, 1,
                                                       false, false, NSCalibratedWhiteColorSpace);
  // The size in points is separate from the pixel counts, so it is carried over to keep the
  // source's resolution.
  if (out) out->setSize(bitmap.size());
  return out;
}

// Stored bytes are the straight white-based values the new bitmap holds.
bool copiesStoredBytes(const BitmapImageRep& bitmap) {
  // Black spaces count ink, 255 being black, so copying their bytes into a white-based bitmap
  // would invert the picture.
  return bitmap.bitsPerSample() == 8 && !bitmap.hasAlpha() && bitmap.colorSpaceName() != NSDeviceBlackColorSpace &&
         bitmap.colorSpaceName() != NSCalibratedBlackColorSpace;
}

bool validPlane(const BitmapImageRep& bitmap, int p) {
  return bitmap.isValid() && bitmap.bitmapData() && p >= 0 && p < bitmap.samplesPerPixel();
}

}  // namespace

std::shared_ptr<HVBitmap> extractPlane(const BitmapImageRep& bitmap, int p) {
  if (!validPlane(bitmap, p)) return nullptr;
  auto out = newLike(bitmap, false);
  if (!out) return nullptr;
  const int w = bitmap.pixelsWide();
  const int h = bitmap.pixelsHigh();
  const int bpr = bitmap.bytesPerRow();
  const int outBpr = out->bytesPerRow();
  unsigned char* dst = out->bitmapData();
  if (copiesStoredBytes(bitmap) && bitmap.isPlanar()) {
    for (int row = 0; row < h; ++row)
      std::memcpy(dst + static_cast<ptrdiff_t>(row) * outBpr, bitmap.planes()[p] + static_cast<ptrdiff_t>(row) * bpr,
                  static_cast<size_t>(w));
    return out;
  }
  if (copiesStoredBytes(bitmap)) {
    // The step comes from the bits per pixel, not from the sample count, so pixels with padding
    // are walked correctly: 32 bits give 4 even with three samples.
    const int step = bitmap.bitsPerPixel() / 8;
    for (int row = 0; row < h; ++row) {
      const unsigned char* s = bitmap.bitmapData() + static_cast<ptrdiff_t>(row) * bpr + p;
      unsigned char* d = dst + static_cast<ptrdiff_t>(row) * outBpr;
      for (int x = 0; x < w; ++x, s += step) d[x] = *s;
    }
    return out;
  }
  if (HVIsCMYKBitmap(bitmap)) {
    HVForEachStraightRun<CMYKAPixel, 256>(bitmap, [&](const CMYKAPixel* px, int n, int x, int row) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(px);
      unsigned char* d = dst + static_cast<ptrdiff_t>(row) * outBpr + x;
      // A CMYKA pixel is five bytes in the order of the sample numbers, so p indexes them directly
      // and p = 4 is alpha.
      for (int i = 0; i < n; ++i) d[i] = bytes[5 * i + p];
    });
    return out;
  }
  const int index = rgbaIndexOfSample(bitmap, p);
  HVForEachStraightRun<RGBAPixel, 256>(bitmap, [&](const RGBAPixel* px, int n, int x, int row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(px);
    unsigned char* d = dst + static_cast<ptrdiff_t>(row) * outBpr + x;
    for (int i = 0; i < n; ++i) d[i] = bytes[4 * i + index];
  });
  return out;
}

std::shared_ptr<HVBitmap> extractPlane(const BitmapImageRep& bitmap, int p, bool keepBitmapType) {
  if (!keepBitmapType) return extractPlane(bitmap, p);
  if (!validPlane(bitmap, p)) return nullptr;
  auto out = newLike(bitmap, true);
  if (!out) return nullptr;
  const int w = bitmap.pixelsWide();
  const int h = bitmap.pixelsHigh();
  // Black bitmaps may take this path too: source and result share one colour space, so the stored
  // bytes need no inversion. Only sample p is written.
  if (bitmap.bitsPerSample() == 8 && !bitmap.hasAlpha() && !bitmap.isPlanar()) {
    const int step = bitmap.bitsPerPixel() / 8;
    for (int row = 0; row < h; ++row) {
      const unsigned char* s = bitmap.bitmapData() + static_cast<ptrdiff_t>(row) * bitmap.bytesPerRow() + p;
      unsigned char* d = out->bitmapData() + static_cast<ptrdiff_t>(row) * out->bytesPerRow() + p;
      for (int x = 0; x < w; ++x, s += step, d += step) *d = *s;
    }
    return out;
  }
  const bool alphaPlane = bitmap.hasAlpha() && p == bitmap.samplesPerPixel() - 1;
  if (HVIsCMYKBitmap(bitmap)) {
    // One buffer serves every run, with room for the 256 pixels of the longest, so the loop must
    // set all five bytes of each pixel or values from an earlier run would show through.
    CMYKAPixel kept[256];
    HVForEachStraightRun<CMYKAPixel, 256>(bitmap, [&](const CMYKAPixel* px, int n, int x, int row) {
      for (int i = 0; i < n; ++i) {
        const auto* s = reinterpret_cast<const unsigned char*>(px + i);
        auto* d = reinterpret_cast<unsigned char*>(kept + i);
        for (int c = 0; c < 4; ++c) d[c] = !alphaPlane && c == p ? s[c] : 0;
        d[4] = alphaPlane ? s[4] : 255;
      }
      HVPutRepRowCMYKA(*out, kept, x, row, n);
    });
    return out;
  }
  const bool grey = Color::componentsForColorSpaceName(bitmap.colorSpaceName()) == 1;
  RGBAPixel kept[256];
  HVForEachStraightRun<RGBAPixel, 256>(bitmap, [&](const RGBAPixel* px, int n, int x, int row) {
    for (int i = 0; i < n; ++i) {
      const auto* s = reinterpret_cast<const unsigned char*>(px + i);
      auto* d = reinterpret_cast<unsigned char*>(kept + i);
      // Grey goes into all three channels, since keeping red alone would darken it when the row is
      // turned back into grey. For RGBA (10, 20, 30, 128), p = 2 gives (0, 0, 30, 255) and p = 3
      // gives (0, 0, 0, 128).
      for (int c = 0; c < 3; ++c) d[c] = alphaPlane ? 0 : grey ? s[0] : c == p ? s[c] : 0;
      d[3] = alphaPlane ? s[3] : 255;
    }
    HVPutRepRowRGBA(*out, kept, x, row, n);
  });
  return out;
}
