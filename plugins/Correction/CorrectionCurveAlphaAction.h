/*
 * Holds the alpha spline between its reading from the data and its evaluation as a transfer
 * function.
 */
#pragma once
// One curve for alpha alone.
#include "SplineCurve.h"
#include "engine/core/ChannelMapAction.h"

class CorrectionCurveAlphaAction : public ChannelMapAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getTransferFunction(double values[8], double x) override;

 private:
  SplineCurve spline;
};
