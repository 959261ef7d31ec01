#pragma once
// A pixel source that also takes rows of straight 8-bit pixels.
#include "raster/PixelSource.h"

class PixelDestination : public PixelSource {
 public:
  // count pixels from `pixels` at (x, y) rightwards.
  virtual void putRGBAPixel(const RGBAPixel* pixels, int x, int y, int count) = 0;
  virtual void putCMYKAPixel(const CMYKAPixel* pixels, int x, int y, int count) = 0;
  // Only where rgb8Layout() is not None.
  virtual void putRGB8Pixel(const RGB8Pixel*, int, int, int) {}
};
