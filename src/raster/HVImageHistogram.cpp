/*
 * Clears the table and fills it by the cheapest route the layout allows. Planar and three-sample
 * meshed bitmaps of 8 bits without alpha are counted from their stored bytes; the rest are read as
 * runs of converted pixels, CMYK or RGB. An invalid bitmap leaves all counts at 0.
 */
#include "raster/HVImageHistogram.h"

#include <cstring>

#include "raster/BitmapImageRepRows.h"

void imageHistogram(const BitmapImageRep& bitmap, int counts[5][256]) {
  // The size is spelled out because counts is a pointer here, and sizeof(counts) would give just
  // the pointer's size.
  std::memset(counts, 0, sizeof(int) * 5 * 256);
  if (!bitmap.isValid() || !bitmap.bitmapData()) return;
  const int w = bitmap.pixelsWide();
  const int h = bitmap.pixelsHigh();
  const int spp = bitmap.samplesPerPixel();
  const int bpr = bitmap.bytesPerRow();
  // Stored bytes are straight values only without alpha, so only then are
  // they counted directly.
  const bool direct8 = bitmap.bitsPerSample() == 8 && !bitmap.hasAlpha();
  if (direct8 && bitmap.isPlanar() && spp >= 3) {
    for (int s = 0; s < spp; ++s)
      for (int row = 0; row < h; ++row) {
        const unsigned char* p = bitmap.planes()[s] + static_cast<ptrdiff_t>(row) * bpr;
        for (int x = 0; x < w; ++x) ++counts[s][p[x]];
      }
    // The alpha array follows the colour arrays: index 3 for three planes, 4 for four. A 100 × 50
    // bitmap adds 5000 there at once.
    counts[spp][255] += w * h;
    return;
  }
  if (direct8 && !bitmap.isPlanar() && spp == 3) {
    // With 32 bits per pixel the step is 4, so the unused fourth byte is never counted.
    const int step = bitmap.bitsPerPixel() / 8;
    for (int row = 0; row < h; ++row) {
      const unsigned char* p = bitmap.bitmapData() + static_cast<ptrdiff_t>(row) * bpr;
      for (int x = 0; x < w; ++x, p += step) {
        ++counts[0][p[0]];
        ++counts[1][p[1]];
        ++counts[2][p[2]];
      }
    }
    counts[3][255] += w * h;
    return;
  }
  if (HVIsCMYKBitmap(bitmap)) {
    HVForEachStraightRun<CMYKAPixel, 256>(bitmap, [&](const CMYKAPixel* px, int n, int, int) {
      for (int i = 0; i < n; ++i) {
        ++counts[0][px[i].c];
        ++counts[1][px[i].m];
        ++counts[2][px[i].y];
        ++counts[3][px[i].k];
        ++counts[4][px[i].a];
      }
    });
  } else {
    HVForEachStraightRun<RGBAPixel, 256>(bitmap, [&](const RGBAPixel* px, int n, int, int) {
      for (int i = 0; i < n; ++i) {
        ++counts[0][px[i].r];
        ++counts[1][px[i].g];
        ++counts[2][px[i].b];
        ++counts[3][px[i].a];
      }
    });
  }
}
