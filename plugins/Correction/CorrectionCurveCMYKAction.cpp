/*
 * Gives each ink its own stored spline and derives red, green and blue from the cyan, magenta and
 * yellow ones.
 */
#include "CorrectionCurveCMYKAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CorrectionCurveCMYKAction, Action)

using namespace curves;

void CorrectionCurveCMYKAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  if (!data) return;
  splineC.read(*data, cyanCurveKey);
  splineM.read(*data, magentaCurveKey);
  splineY.read(*data, yellowCurveKey);
  splineK.read(*data, blackCurveKey);
}

void CorrectionCurveCMYKAction::getTransferFunction(double values[8], double x) {
  // Red is the complement of cyan: if the cyan curve takes 0.75 to 0.5, red 0.25 becomes 0.5.
  values[0] = 1.0 - splineC(1.0 - x);
  values[1] = 1.0 - splineM(1.0 - x);
  values[2] = 1.0 - splineY(1.0 - x);
  values[4] = splineC(x);
  values[5] = splineM(x);
  values[6] = splineY(x);
  values[7] = splineK(x);
  values[3] = x;
}
