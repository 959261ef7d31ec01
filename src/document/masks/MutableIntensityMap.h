#pragma once
// An intensity map whose weights change in place: separable smoothing for
// soft edges, and stamping brush footprints by maximum or by airbrush.
#include "document/masks/IntensityMap.h"

#include <memory>

class MutableIntensityMap : public IntensityMap {
 public:
  MutableIntensityMap() = default;  // for the unarchiver; see IntensityMap

  // The IntensityMap factories, making mutable maps.
  static std::shared_ptr<MutableIntensityMap> initWithSize(int width, int height);
  static std::shared_ptr<MutableIntensityMap> initWithBitmap(const BitmapImageRep& bitmap, bool antialiased = false);

  // Kernels hold at most this many weights; larger smoothing sizes are
  // clamped to it.
  static constexpr int kMaxKernelLength = 1023;

  // Box kernel of `size` weights of 1; nothing for a size of 1 or less.
  void boxSmoothWithSize(int size);
  // Gaussian kernel of `size` weights reaching exp(-1.7²) at its ends;
  // nothing for a size of 1 or less.
  void gaussSmoothWithSize(int size);
  // Separable convolution, all rows first, then all columns; outside the
  // map counts as 0. For an even length the window reaches one more pixel
  // left of (below) the output than right of (above) it. A length outside
  // 1 .. kMaxKernelLength or a weight sum of 0 or less leaves the map as it is.
  void applyConvolutionKernel(const int kernel[], int length);

  // Stamps height rows of width bytes (block row j onto map row y + j) by
  // maximum, clipped to the map.
  void compositeMax(const unsigned char* block, int x, int y, int width, int height);
  // Stamps by random accumulation: where the block byte s exceeds the map
  // byte m, m grows by a random share of s scaled by density (0 .. 1), never
  // past s. A fresh random sequence for every call.
  void compositeMax(const unsigned char* block, int x, int y, int width, int height, double airbrushDensity);

 private:
  struct Clip {
    const unsigned char* block;
    int x, y, width, height;
  };
  // The block's part inside the map; false when nothing is left.
  bool clip(const unsigned char* block, int x, int y, int width, int height, Clip& out) const;
};
