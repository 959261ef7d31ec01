#pragma once
// A Gaussian blur of deviation σ in points, the same kernel in both
// directions, on the separable convolution.
#include "engine/core/SeparableConvolutionAction.h"

class GaussianBlurAction : public SeparableConvolutionAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  static double gaussianFilterSizeForVariance(double variance);
  double kernelWidth() override;
  double horizontalKernelAt(double offset) override;
  // A one-tap kernel is the identity: the pixels pass as they are.
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  double sd = 0;
};
