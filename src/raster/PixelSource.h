#pragma once
// Anything that hands out rows of straight 8-bit pixels: bitmaps, row
// caches, actions. y counts from the bottom row (y = 0). Callers choose the
// pixel kind by isCMYKA: the CMYKA calls for CMYK sources, the RGBA calls
// for every other.
#include "raster/PixelRow.h"

class PixelSource {
 public:
  virtual ~PixelSource() = default;

  // count pixels from (x, y) rightwards into `pixels`.
  virtual void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) = 0;
  virtual void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) = 0;
  virtual double dpi() = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  virtual bool isCMYKA() = 0;

  // A source that holds 8-bit RGB without alpha may also hand out those
  // bytes as they are, for pixel code that needs no alpha lane; the others
  // answer None and are never asked for RGB8 runs.
  virtual RGB8Layout rgb8Layout() { return RGB8Layout::None; }
  virtual void getRGB8Pixel(RGB8Pixel*, int, int, int) {}
};

// The row call of the pixel kind, for pixel code written once for every kind.
inline void readPixels(PixelSource& s, RGBAPixel* p, int x, int y, int n) { s.getRGBAPixel(p, x, y, n); }
inline void readPixels(PixelSource& s, CMYKAPixel* p, int x, int y, int n) { s.getCMYKAPixel(p, x, y, n); }
inline void readPixels(PixelSource& s, RGB8Pixel* p, int x, int y, int n) { s.getRGB8Pixel(p, x, y, n); }
