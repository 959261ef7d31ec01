/*
 * Fills a clipped rectangle by converting the colour once, writing one pixel in the bitmap's own
 * format, and then copying that pixel's samples. The copies first complete the top row of the
 * rectangle and then repeat it downwards. The first pixel must therefore be written before any
 * copy, and the first row finished before the rows below it.
 */
#include "raster/HVBitmapRectangle.h"

#include <algorithm>
#include <cstdint>

#include "kit/HVMaths.h"
#include "raster/BitmapImageRepRows.h"

namespace {

uint8_t byteOf(float component) {
  const double v = HVRound(static_cast<double>(component) * 255.0);
  // Components outside 0..1 (unclamped key strings) and NaN stay in a byte.
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

}  // namespace

void clearRectangle(BitmapImageRep& bitmap, int x, int y, int width, int height, const Color& color) {
  if (!bitmap.isValid() || !bitmap.bitmapData()) return;
  // Turns the bottom-based y into a row index counted from the top. In a bitmap 100 high, y = 10
  // and height = 20 give rows 70 to 89. The sums are 64-bit so that extreme arguments cannot
  // overflow before they are clipped.
  const int64_t top = int64_t(bitmap.pixelsHigh()) - y - height;
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + width, bitmap.pixelsWide());
  const int64_t r0 = std::max<int64_t>(top, 0);
  const int64_t r1 = std::min<int64_t>(top + height, bitmap.pixelsHigh());
  // A negative width or height also ends here. Past this point the bounds lie inside the bitmap,
  // so narrowing them to int loses nothing.
  if (x0 >= x1 || r0 >= r1) return;
  const int left = static_cast<int>(x0);
  const int w = static_cast<int>(x1 - x0);
  const int firstRow = static_cast<int>(r0);

  if (HVIsCMYKBitmap(bitmap)) {
    const Color c = color.usingColorSpace(Color::Space::DeviceCMYK);
    const CMYKAPixel p{byteOf(c.cyanComponent()), byteOf(c.magentaComponent()), byteOf(c.yellowComponent()),
                       byteOf(c.blackComponent()), byteOf(c.alpha())};
    HVPutRepRowCMYKA(bitmap, &p, left, firstRow, 1);
  } else {
    const Color c = color.usingColorSpace(Color::Space::CalibratedRGB);
    const RGBAPixel p{byteOf(c.redComponent()), byteOf(c.greenComponent()), byteOf(c.blueComponent()),
                      byteOf(c.alpha())};
    HVPutRepRowRGBA(bitmap, &p, left, firstRow, 1);
  }

  unsigned char* const* planes = bitmap.planes();
  const int bpr = bitmap.bytesPerRow();
  const int bps = bitmap.bitsPerSample();
  const int spp = bitmap.samplesPerPixel();
  const bool planar = bitmap.isPlanar();
  // The first row by doubling the run filled so far, then every row a copy of it.
  for (int done = 1; done < w;) {
    // n never exceeds done, so source and destination do not overlap. For w = 10 the copies are 1,
    // 2, 4 and finally 2 pixels.
    const int n = std::min(done, w - done);
    HVBlitRow(planes, bpr, left, firstRow, n, planes, bpr, left + done, firstRow, bps, spp, planar);
    done += n;
  }
  for (int row = firstRow + 1; row < static_cast<int>(r1); ++row)
    HVBlitRow(planes, bpr, left, firstRow, w, planes, bpr, left, row, bps, spp, planar);
}

void clearWithColor(BitmapImageRep& bitmap, const Color& color) {
  clearRectangle(bitmap, 0, 0, bitmap.pixelsWide(), bitmap.pixelsHigh(), color);
}
