#pragma once
// A reconstruction filter as integer weights (4096 = 1.0) for 256 sub-pixel
// phases, stretched by 1 / scale for reductions, so that resampling never
// evaluates the filter itself.
#include <vector>

class ResamplingKernel {
 public:
  enum Mode { kBox = 0, kTent = 1, kGauss = 2, kCubic = 3, kCatmullRom = 4, kLanczos2 = 5, kLanczos3 = 6 };

  // scale: output size over input size; above 1 counts as 1. A scale of 0,
  // below 0 or not a number has no reduction to serve and counts as 1; one
  // below 1/4096 counts as 1/4096, which bounds the table. A mode outside
  // 0 … 6 is the box.
  ResamplingKernel(double scale, int resamplingMode);
  // The mode of the document preferences ("resampling").
  explicit ResamplingKernel(double scale);

  // The table's length in 256ths of a pixel.
  int support() const { return support_; }
  // Entry i: the weight of phase i mod 256 at tap i div 256; each phase sums
  // to exactly 4096.
  const int* kernelData() const { return kernel_.data(); }

  // The filters, 0 outside their range.
  static double box(double x);
  static double tent(double x);
  static double gauss(double x);
  static double cubic(double x);
  static double catmullrom(double x);
  static double lanczos2(double x);
  static double lanczos3(double x);

 private:
  int support_ = 0;
  std::vector<int> kernel_;
};
