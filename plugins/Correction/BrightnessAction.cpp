/*
 * Turns the stored brightness, contrast and midtone into three coefficients once, then evaluates
 * one curve from them for light and its mirror image for inks.
 */
#include "BrightnessAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <cmath>

OV_REGISTER_CLASS(BrightnessAction, Action)

using namespace brightness;

void BrightnessAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  // Without data the member defaults stand, and they make the curve the identity.
  if (!data) return;
  // Values come from files: what is not a number acts as 0, the identity.
  auto read = [&](const std::string& key) {
    const double v = data->doubleForKey(key);
    return std::isfinite(v) ? v : 0.0;
  };
  b = read(brightnessKey);
  double contrast = read(contrastKey);
  // The cap keeps the division below finite: 0.95 gives a slope of 20, where 1 would divide by
  // zero.
  if (contrast >= 0.95) contrast = 0.95;
  if (contrast < -1.0) contrast = -1.0;
  // Contrast 0.5 gives slope 2, -0.5 gives 0.5, and -1 gives 0, a flat line.
  c = contrast > 0.0 ? 1.0 / (1.0 - contrast) : 1.0 + contrast;
  m = read(midtoneKey);
}

double BrightnessAction::curve(double x) const {
  const double a = (x - 0.5) * c + 0.5;
  // The midtone term vanishes at a = 0 and a = 1 and peaks between: m = 0.4 lifts 0.5 to 0.6.
  return a + m * (a - a * a) + b;
}

void BrightnessAction::getTransferFunction(double values[8], double x) {
  values[0] = values[1] = values[2] = curve(x);
  // Ink is the complement of light, so a brightness of 0.1 lowers ink by 0.1.
  values[4] = values[5] = values[6] = 1.0 - curve(1.0 - x);
  values[3] = values[7] = x;
}
