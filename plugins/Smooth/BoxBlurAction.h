#pragma once
// A flat rectangular blur: the alpha-weighted mean of a width × height
// window, on the separable convolution. An even size reaches one pixel
// further towards smaller coordinates.
#include "engine/core/SeparableConvolutionAction.h"
#include "kit/HVMeasurementUnit.h"

class BoxBlurAction : public SeparableConvolutionAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Converted at the layer's resolution each time they are asked.
  double kernelWidth() override;
  double kernelHeight() override;
  double horizontalKernelAt(double offset) override;
  double verticalKernelAt(double offset) override;

 private:
  HVMeasurementUnit width{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit height{0.0, HVMeasurementUnit::point};
};
