/*
 * Feeds a Gaussian kernel to the separable convolution of the base class. The deviation is kept as
 * it was read, and the kernel's width and weights are computed from it at the action's resolution
 * whenever they are asked for. The row calls go to the base unless the kernel has a single tap.
 */
#include "GaussianBlurAction.h"

#include "SmoothLength.h"
#include "SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/GaussianKernel.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(GaussianBlurAction, Action)
OV_REGISTER_PARAMETERS(smooth::gaussianblur::parameters)

void GaussianBlurAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  SeparableConvolutionAction::initWithEngineData(data);
  sd = data ? data->doubleForKey(smooth::gaussianblur::standardDeviationKey) : 0.0;
}

// Static, so the panel can show the size without an action; the argument is the deviation squared.
double GaussianBlurAction::gaussianFilterSizeForVariance(double variance) {
  return gaussian::filterSizeForVariance(variance);
}

double GaussianBlurAction::kernelWidth() { return gaussian::kernelWidth(sd, smooth::actionDpi(*this)); }

double GaussianBlurAction::horizontalKernelAt(double offset) {
  return gaussian::kernelAt(offset, sd, smooth::actionDpi(*this));
}

void GaussianBlurAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (kernelWidth_ == 1 && source)
    source->getRGBAPixel(pixels, x, y, count);
  else
    SeparableConvolutionAction::getRGBAPixel(pixels, x, y, count);
}

void GaussianBlurAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (kernelWidth_ == 1 && source)
    source->getCMYKAPixel(pixels, x, y, count);
  else
    SeparableConvolutionAction::getCMYKAPixel(pixels, x, y, count);
}
