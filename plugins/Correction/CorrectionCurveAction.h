#pragma once
// One curve for red, green and blue alike; inks through its mirror image.
#include "SplineCurve.h"
#include "engine/core/ChannelMapAction.h"

class CorrectionCurveAction : public ChannelMapAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getTransferFunction(double values[8], double x) override;

 private:
  SplineCurve spline;
};
