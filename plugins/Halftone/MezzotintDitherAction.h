#pragma once
// Ordered dithering with a pseudo-random threshold per pixel, the same for
// all its channels and fixed by the pixel's position, so any split of a row
// into requests gives the same result.
#include "RegularDitherAction.h"

class MezzotintDitherAction : public RegularDitherAction {
 public:
  int halftoneWidth() override { return 1; }
  int halftoneHeight() override { return 1; }
  void buildMatrix(int* matrix) override { matrix[0] = 0; }
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  // The threshold of the pixel at (x, y).
  static int thresholdAt(int x, int y);

 private:
  template <int P, class Pixel>
  void ditherRow(Pixel* pixels, int x, int y, int count);
};
