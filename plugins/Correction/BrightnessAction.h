#pragma once
// Brightness, contrast and midtone correction of the intensity curve:
// f(x) = a + m (a - a²) + b with a = (x - ½) k + ½.
#include "engine/core/ChannelMapAction.h"

class BrightnessAction : public ChannelMapAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getTransferFunction(double values[8], double x) override;

 private:
  double curve(double x) const;

  double b = 0.0;  // brightness offset
  double c = 1.0;  // contrast factor k, derived from the stored contrast
  double m = 0.0;  // midtone weight
};
