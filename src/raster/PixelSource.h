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
};
