/*
 * Turns a stored gamma into a per-channel curve for the channel map, with separate formulas for
 * light and ink.
 */
#include "GammaAction.h"

#include <algorithm>
#include <cmath>

#include "SampleParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(GammaAction, Action)

void GammaAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  const double g = data ? data->doubleForKey(gammacorrection::gammaKey) : 0.0;
  // Missing data, NaN, infinity and values that are too small all become kLeast.
  gamma_ = std::isfinite(g) && g >= gammacorrection::kLeast ? g : gammacorrection::kLeast;
}

void GammaAction::getTransferFunction(double values[8], double x) {
  const double v = std::clamp(x, 0.0, 1.0), e = 1.0 / gamma_;
  // With gamma 2, v = 0.75 gives light 0.866 and ink 1 − √0.25 = 0.5.
  const double light = std::pow(v, e), ink = 1.0 - std::pow(1.0 - v, e);
  values[0] = values[1] = values[2] = light;  // red, green, blue
  values[3] = v;                              // alpha
  values[4] = values[5] = values[6] = ink;    // cyan, magenta, yellow
  values[7] = v;                              // black
}
