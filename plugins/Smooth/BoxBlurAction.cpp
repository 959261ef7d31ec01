/*
 * Supplies a flat kernel to the separable convolution of the base class, which does the filtering.
 * The two stored lengths become pixel sizes at the action's resolution, and taps within half a
 * size weigh 1.
 */
#include "BoxBlurAction.h"

#include "SmoothLength.h"
#include "SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <cmath>

OV_REGISTER_CLASS(BoxBlurAction, Action)
OV_REGISTER_PARAMETERS(smooth::boxblur::parameters)

void BoxBlurAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  SeparableConvolutionAction::initWithEngineData(data);
  width = smooth::lengthForKey(data.get(), smooth::widthKey);
  height = smooth::lengthForKey(data.get(), smooth::heightKey);
}

double BoxBlurAction::kernelWidth() { return smooth::windowPixels(width, smooth::actionDpi(*this)); }

double BoxBlurAction::kernelHeight() { return smooth::windowPixels(height, smooth::actionDpi(*this)); }

// Every tap of the window weighs 1: the base samples at i - n/2 (whole).
double BoxBlurAction::horizontalKernelAt(double offset) { return std::fabs(offset) <= kernelWidth() / 2 ? 1.0 : 0.0; }

// With 4 taps the offsets run from -2 to 1, within the limit of 2.
double BoxBlurAction::verticalKernelAt(double offset) { return std::fabs(offset) <= kernelHeight() / 2 ? 1.0 : 0.0; }
