#pragma once
// A curve each for cyan, magenta, yellow and black ink; red, green and blue
// through their mirror images. Black has no counterpart on RGB layers.
#include "SplineCurve.h"
#include "engine/core/ChannelMapAction.h"

class CorrectionCurveCMYKAction : public ChannelMapAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getTransferFunction(double values[8], double x) override;

 private:
  SplineCurve splineC, splineM, splineY, splineK;
};
