#pragma once
// Straight 8-bit rows of any platform bitmap through the pixel-row
// functions, with the bitmap's own geometry filled in. Rows are memory rows
// counted from the top; the caller keeps the run inside the bitmap.
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "raster/PixelRow.h"

#include <type_traits>

inline bool HVIsCMYKBitmap(const BitmapImageRep& rep) { return rep.colorSpaceName() == NSDeviceCMYKColorSpace; }

inline void HVGetRepRowRGBA(const BitmapImageRep& rep, RGBAPixel* pixels, int x, int row, int count) {
  HVGetRowRGBA(rep.planes(), pixels, x, row, count, rep.bytesPerRow(), rep.bitsPerSample(), rep.samplesPerPixel(),
               rep.colorSpaceName(), rep.isPlanar(), rep.hasAlpha());
}

inline void HVGetRepRowCMYKA(const BitmapImageRep& rep, CMYKAPixel* pixels, int x, int row, int count) {
  HVGetRowCMYKA(rep.planes(), pixels, x, row, count, rep.bytesPerRow(), rep.bitsPerSample(), rep.samplesPerPixel(),
                rep.colorSpaceName(), rep.isPlanar(), rep.hasAlpha());
}

inline void HVPutRepRowRGBA(const BitmapImageRep& rep, const RGBAPixel* pixels, int x, int row, int count) {
  HVPutRowRGBA(rep.planes(), pixels, x, row, count, rep.bytesPerRow(), rep.bitsPerSample(), rep.samplesPerPixel(),
               rep.colorSpaceName(), rep.isPlanar(), rep.hasAlpha());
}

inline void HVPutRepRowCMYKA(const BitmapImageRep& rep, const CMYKAPixel* pixels, int x, int row, int count) {
  HVPutRowCMYKA(rep.planes(), pixels, x, row, count, rep.bytesPerRow(), rep.bitsPerSample(), rep.samplesPerPixel(),
                rep.colorSpaceName(), rep.isPlanar());
}

// Calls visit(pixels, count, x, row) for every run of at most Run pixels of
// every row, top row first, the pixels straight from a buffer reused
// throughout.
template <class Pixel, int Run, class Visit>
void HVForEachStraightRun(const BitmapImageRep& rep, Visit&& visit) {
  Pixel buffer[Run];
  const int w = rep.pixelsWide();
  for (int row = 0; row < rep.pixelsHigh(); ++row)
    for (int x = 0; x < w; x += Run) {
      const int n = w - x < Run ? w - x : Run;
      if constexpr (std::is_same_v<Pixel, CMYKAPixel>)
        HVGetRepRowCMYKA(rep, buffer, x, row, n);
      else
        HVGetRepRowRGBA(rep, buffer, x, row, n);
      visit(static_cast<const Pixel*>(buffer), n, x, row);
    }
}
