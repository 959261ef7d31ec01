/*
 * Runs alpha through one stored spline and leaves colours and inks as they are.
 */
#include "CorrectionCurveAlphaAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CorrectionCurveAlphaAction, Action)

using namespace curves;

void CorrectionCurveAlphaAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  if (!data) return;
  spline.read(*data, curveKey);
}

void CorrectionCurveAlphaAction::getTransferFunction(double values[8], double x) {
  // The identity goes into all eight slots first; only then is slot 3, alpha, replaced.
  for (int c = 0; c < 8; ++c) values[c] = x;
  values[3] = spline(x);
}
