#pragma once
// Unsharp masking over the shared Gaussian kernel: each colour value moves
// away from its blurred value by twice the difference, differences below
// the noise level left alone, changes limited to the largest change. Alpha
// is never changed; a deviation of 0 leaves the image as it is.
#include "engine/core/SeparableConvolutionAction.h"

class GaussianSharpAction : public SeparableConvolutionAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  static double gaussianFilterSizeForVariance(double variance);
  double kernelWidth() override;
  double horizontalKernelAt(double offset) override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  template <class Pixel>
  void pass(Pixel* pixels, int x, int y, int count);

  double sd = 0;
  int minChange = 0, maxChange = 0;
};
