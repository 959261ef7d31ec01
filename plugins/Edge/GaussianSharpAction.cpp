/*
 * Sharpens by doubling each colour byte's distance from its Gaussian blur. Initialisation turns
 * the two fractional limits into byte levels and keeps the deviation that the kernel overrides
 * work from. A pixel request goes to pass, where blurBesideSource hands over source and blurred
 * bytes side by side and the lambda rewrites the source bytes in place.
 */
#include "GaussianSharpAction.h"

#include "EdgeParameters.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/GaussianKernel.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

OV_REGISTER_CLASS(GaussianSharpAction, Action)
OV_REGISTER_PARAMETERS(edge::gaussiansharp::parameters)

using namespace edge;

namespace {
int levelFrom(double fraction) {
  // A NaN or infinite product counts as 0. The clamp precedes the cast because converting a double
  // outside int's range is undefined. Its bound of 1024 lies above the largest doubled difference,
  // 2 × 255 = 510, so it restricts no real change.
  const double v = HVRound(255 * fraction);
  return std::isfinite(v) ? int(std::clamp(v, -1024.0, 1024.0)) : 0;
}
}  // namespace

void GaussianSharpAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  SeparableConvolutionAction::initWithEngineData(data);
  sd = data ? data->doubleForKey(gaussiansharp::standardDeviationKey) : 0.0;
  minChange = levelFrom(data ? data->doubleForKey(noiseLevelKey) : 0.0);
  maxChange = levelFrom(data ? data->doubleForKey(maxChangeKey) : 0.0);
}

double GaussianSharpAction::gaussianFilterSizeForVariance(double variance) {
  return gaussian::filterSizeForVariance(variance);
}

double GaussianSharpAction::kernelWidth() { return gaussian::kernelWidth(sd, actionDpi(*this)); }

double GaussianSharpAction::horizontalKernelAt(double offset) {
  return gaussian::kernelAt(offset, sd, actionDpi(*this));
}

template <class Pixel>
void GaussianSharpAction::pass(Pixel* pixels, int x, int y, int count) {
  constexpr int P = int(sizeof(Pixel));
  // std::clamp needs its lower bound no higher than its upper one, so a negative largest change
  // becomes 0 here.
  const int least = minChange, most = std::max(0, maxChange);
  blurBesideSource(pixels, x, y, count, [least, most](uint8_t* out, const uint8_t* b, int n) {
    for (int i = 0; i < n; ++i, out += P, b += P)
      for (int c = 0; c < P - 1; ++c) {
        int diff = int(out[c]) - int(b[c]);
        // The test is strict: a difference equal to the noise level is still sharpened. Source 140
        // over blurred 130 gives 10, doubled to 20; a largest change of 15 then yields 155.
        if (std::abs(diff) < least) diff = 0;
        diff = std::clamp(2 * diff, -most, most);
        out[c] = uint8_t(std::clamp(int(out[c]) + diff, 0, 255));
      }
  });
}

void GaussianSharpAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  if (kernelWidth_ == 1)
    source->getRGBAPixel(pixels, x, y, count);
  else
    pass(pixels, x, y, count);
}

void GaussianSharpAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  if (kernelWidth_ == 1)
    source->getCMYKAPixel(pixels, x, y, count);
  else
    pass(pixels, x, y, count);
}
