#pragma once
// A curve each for red, green and blue; inks through their mirror images.
#include "SplineCurve.h"
#include "engine/core/ChannelMapAction.h"

class CorrectionCurveRGBAction : public ChannelMapAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getTransferFunction(double values[8], double x) override;

 private:
  SplineCurve splineR, splineG, splineB;
};
