/*
 * Moves each colour byte towards its blurred value through a table indexed by both. The stored
 * fractions become byte levels first, then the launch step fills the table from them, which must
 * happen before any row is served. Both pixel getters use one pass, where the base class supplies
 * the blurred row beside the source and the table merges the two.
 */
#include "NoiseReductionAction.h"

#include "SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/GaussianKernel.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

OV_REGISTER_CLASS(NoiseReductionAction, Action)
OV_REGISTER_PARAMETERS(smooth::noisereduction::parameters)

using namespace smooth::noisereduction;

void NoiseReductionAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  SeparableConvolutionAction::initWithEngineData(data);
  const double n = data ? data->doubleForKey(noiseLevelKey) : 0.0;
  const double r = data ? data->doubleForKey(reductionKey) : 0.0;
  // Levels beyond full scale are full scale: every difference is noise.
  level = int(std::clamp(std::floor(n * 256 + 0.5), -1.0, 256.0));
  // The fade starts at three quarters of the noise level: 0.04 gives level 10 and fade 8.
  fade = int(std::clamp(std::floor(n * 256 * 0.75 + 0.5), -1.0, 256.0));
  // NaN fails both comparisons and is caught by isfinite, giving 0.
  reduction = r > 1 ? 1.0 : r < 0 || !std::isfinite(r) ? 0.0 : r;
}

double NoiseReductionAction::horizontalKernelAt(double offset) { return gaussian::fiveTapAt(offset); }

void NoiseReductionAction::preLaunchExecThread() {
  SeparableConvolutionAction::preLaunchExecThread();
  int v[256];
  for (int d = 0; d < 256; ++d) {
    // With fade 8, level 10 and reduction 0.75, differences of 8, 9, 10 and 11 get weights 192,
    // 128, 64 and 0. The + 1 keeps the divisor at 1 when both levels are equal.
    const double u = std::clamp(double(d - fade) / double(level - fade + 1), 0.0, 1.0);
    v[d] = int(std::floor(256 * reduction * (1 - u) + 0.5));
  }
  for (int s = 0; s < 256; ++s)
    for (int b = 0; b < 256; ++b) {
      const int w = v[std::abs(s - b)];
      // The weight counts in 256ths and the division rounds down: s = 100, b = 109 and w = 128
      // give 104.
      transfer[size_t(s * 256 + b)] = uint8_t(w < 1 ? s : (w * b + (256 - w) * s) / 256);
    }
}

template <class Pixel>
void NoiseReductionAction::pass(Pixel* pixels, int x, int y, int count) {
  constexpr int P = int(sizeof(Pixel));
  blurBesideSource(pixels, x, y, count, [this](uint8_t* out, const uint8_t* b, int n) {
    // On entry out holds the source pixels and is overwritten in place. The loop stops before the
    // last byte, so alpha is not changed here.
    for (int i = 0; i < n; ++i, out += P, b += P)
      for (int c = 0; c < P - 1; ++c) out[c] = transfer[size_t(out[c]) * 256 + b[c]];
  });
}

void NoiseReductionAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (!source || count <= 0) return;
  pass(pixels, x, y, count);
}

void NoiseReductionAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (!source || count <= 0) return;
  pass(pixels, x, y, count);
}
