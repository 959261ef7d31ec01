/*
 * Gives red, green and blue a stored spline each and mirrors them for cyan, magenta and yellow.
 */
#include "CorrectionCurveRGBAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CorrectionCurveRGBAction, Action)

using namespace curves;

void CorrectionCurveRGBAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  if (!data) return;
  splineR.read(*data, redCurveKey);
  splineG.read(*data, greenCurveKey);
  splineB.read(*data, blueCurveKey);
}

void CorrectionCurveRGBAction::getTransferFunction(double values[8], double x) {
  values[0] = splineR(x);
  values[1] = splineG(x);
  values[2] = splineB(x);
  // If the red curve takes 0.2 to 0.3, cyan 0.8 becomes 0.7.
  values[4] = 1.0 - splineR(1.0 - x);
  values[5] = 1.0 - splineG(1.0 - x);
  values[6] = 1.0 - splineB(1.0 - x);
  // Alpha and black have no curve here.
  values[3] = values[7] = x;
}
