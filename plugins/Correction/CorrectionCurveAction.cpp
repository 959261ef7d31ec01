/*
 * Applies one stored spline to red, green and blue alike and its mirror image to the inks.
 */
#include "CorrectionCurveAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CorrectionCurveAction, Action)

using namespace curves;

void CorrectionCurveAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  if (!data) return;
  spline.read(*data, curveKey);
}

void CorrectionCurveAction::getTransferFunction(double values[8], double x) {
  values[0] = values[1] = values[2] = spline(x);
  // A curve that takes light 0.25 to 0.5 takes ink 0.75 to 0.5.
  values[4] = values[5] = values[6] = 1.0 - spline(1.0 - x);
  values[3] = values[7] = x;
}
