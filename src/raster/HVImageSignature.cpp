/*
 * Boils a bitmap down to 34 characters that describe its coarse colour layout, 9 from a 3 × 3 grid
 * and 25 from a 5 × 5 grid. signatureWithResolution walks the grid row by row, and digitForArea
 * averages the colour of one cell and packs it into a character.
 */
#include "raster/HVImageSignature.h"

#include <algorithm>
#include <cstdint>

#include "raster/BitmapImageRepRows.h"

namespace {

int levelOf(int64_t sum, int64_t count) {
  if (sum <= 0) return 0;
  // Dropping six bits leaves a level from 0 to 3: an average of 130 gives 2.
  return static_cast<int>((sum / count) >> 6);
}

}  // namespace

char digitForArea(const BitmapImageRep& bitmap, int xMin, int xMax, int yMin, int yMax) {
  const int w = bitmap.isValid() && bitmap.bitmapData() ? bitmap.pixelsWide() : 0;
  const int h = w ? bitmap.pixelsHigh() : 0;
  // Each minimum is clamped first and then serves as the lower bound of its maximum, so std::clamp
  // never gets reversed bounds. An invalid bitmap has w and h 0, which leaves no pixels to read.
  xMin = std::clamp(xMin, 0, w);
  xMax = std::clamp(xMax, xMin, w);
  yMin = std::clamp(yMin, 0, h);
  yMax = std::clamp(yMax, yMin, h);
  int64_t r = 0, g = 0, b = 0;
  const int n = xMax - xMin;
  if (HVIsCMYKBitmap(bitmap)) {
    CMYKAPixel buffer[256];
    for (int row = yMin; row < yMax; ++row)
      for (int x = xMin; x < xMax; x += 256) {
        const int c = std::min(256, xMax - x);
        HVGetRepRowCMYKA(bitmap, buffer, x, row, c);
        for (int i = 0; i < c; ++i) {
          // Heavy ink can make a term negative, 255 - 200 - 100 = -45, so the sums are signed and
          // levelOf maps a total below zero to 0.
          r += 255 - buffer[i].c - buffer[i].k;
          g += 255 - buffer[i].m - buffer[i].k;
          b += 255 - buffer[i].y - buffer[i].k;
        }
      }
  } else {
    RGBAPixel buffer[256];
    for (int row = yMin; row < yMax; ++row)
      for (int x = xMin; x < xMax; x += 256) {
        const int c = std::min(256, xMax - x);
        HVGetRepRowRGBA(bitmap, buffer, x, row, c);
        for (int i = 0; i < c; ++i) {
          r += buffer[i].r;
          g += buffer[i].g;
          b += buffer[i].b;
        }
      }
  }
  // At least 1, so that an empty area does not divide by zero.
  const int64_t count = std::max<int64_t>(1, int64_t(n) * (yMax - yMin));
  // Green 3, red 2 and blue 1 give 48 + 48 + 8 + 1 = 105; the codes run from 48 to 111.
  return static_cast<char>(48 + 16 * levelOf(g, count) + 4 * levelOf(r, count) + levelOf(b, count));
}

std::string signatureWithResolution(const BitmapImageRep& bitmap, int n) {
  std::string text;
  if (n < 1) return text;
  const double w = bitmap.pixelsWide();
  const double h = bitmap.pixelsHigh();
  text.reserve(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      text.push_back(digitForArea(bitmap, static_cast<int>((j - 0.5) * w / n), static_cast<int>((j + 1.5) * w / n),
                                  static_cast<int>((i - 0.5) * h / n), static_cast<int>((i + 1.5) * h / n)));
  return text;
}

std::string imageSignature(const BitmapImageRep& bitmap) {
  return signatureWithResolution(bitmap, 3) + signatureWithResolution(bitmap, 5);
}
