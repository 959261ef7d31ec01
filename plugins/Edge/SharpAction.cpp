/*
 * Sharpens by table lookup instead of arithmetic per pixel. Initialisation keeps the raw fractions
 * and the strength; preLaunchExecThread limits them and works out the result for each pair of
 * source and blurred byte, so it has to run before pixels are requested. After that, pass replaces
 * each colour byte by its table entry.
 */
#include "SharpAction.h"

#include "EdgeParameters.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/GaussianKernel.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(SharpAction, Action)
OV_REGISTER_PARAMETERS(edge::sharp::parameters)

using namespace edge;

namespace {
// Levels far outside a byte's range act as the range's ends.
int levelFrom(double fraction) {
  const double v = std::floor(255 * fraction + 0.5);
  return std::isfinite(v) ? int(std::clamp(v, -1024.0, 1024.0)) : 0;
}
}  // namespace

void SharpAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  SeparableConvolutionAction::initWithEngineData(data);
  minChange = data ? data->doubleForKey(noiseLevelKey) : 0.0;
  maxChange = data ? data->doubleForKey(maxChangeKey) : 0.0;
  strength = data ? data->doubleForKey(sharp::strengthKey) : 0.0;
}

double SharpAction::horizontalKernelAt(double offset) { return gaussian::fiveTapAt(offset); }

void SharpAction::preLaunchExecThread() {
  SeparableConvolutionAction::preLaunchExecThread();
  // Below -1 the square in g would grow again, so the strength stops there, where g = 0 yields the
  // blurred value. A non-finite strength acts as 0, where g = 1 yields the source value.
  const double s = std::isfinite(strength) ? std::clamp(strength, -1.0, 1e6) : 0.0;
  const double g = (s + 1) * (s + 1);
  const int noise = levelFrom(minChange), most = levelFrom(maxChange);
  // 256 × 255 × g stays well inside 64 bits for any strength allowed above.
  int64_t P[256], Q[256];
  // P[o] + Q[b] equals 256 × (b + (o - b) × g) up to rounding: fixed point with eight fraction
  // bits, leaving one addition and one shift per table entry.
  for (int i = 0; i < 256; ++i) {
    P[i] = int64_t(std::floor(256.0 * i * g + 0.5));
    Q[i] = int64_t(std::floor(256.0 * i * (1 - g) + 0.5));
  }
  for (int o = 0; o < 256; ++o)
    for (int b = 0; b < 256; ++b) {
      int64_t v = o;
      if (o - b < -noise || o - b > noise) {
        // With strength 1, g is 4: source 110 and blurred 100 give (112640 - 76800) >> 8 = 140,
        // which a largest change of 20 cuts to 130.
        v = (P[o] + Q[b]) >> 8;
        if (v - o < -most) v = o - most;
        if (v - o > most) v = o + most;
        v = std::clamp<int64_t>(v, 0, 255);
      }
      transfer[size_t(o * 256 + b)] = uint8_t(v);
    }
}

template <class Pixel>
void SharpAction::pass(Pixel* pixels, int x, int y, int count) {
  constexpr int P = int(sizeof(Pixel));
  blurBesideSource(pixels, x, y, count, [this](uint8_t* out, const uint8_t* b, int n) {
    for (int i = 0; i < n; ++i, out += P, b += P)
      for (int c = 0; c < P - 1; ++c) out[c] = transfer[size_t(out[c]) * 256 + b[c]];
  });
}

void SharpAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count > 0) pass(pixels, x, y, count);
}

void SharpAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count > 0) pass(pixels, x, y, count);
}
