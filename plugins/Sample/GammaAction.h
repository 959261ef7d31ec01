#pragma once
// Gamma correction as a transfer function: light channels v^(1/gamma),
// inks 1 − (1 − v)^(1/gamma), so RGB and CMY images brighten alike; alpha
// and black unchanged.
#include "engine/core/ChannelMapAction.h"

class GammaAction : public ChannelMapAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getTransferFunction(double values[8], double x) override;
  double gamma() const { return gamma_; }

 private:
  double gamma_ = 1.8;
};
