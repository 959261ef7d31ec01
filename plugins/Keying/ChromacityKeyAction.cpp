/*
 * Keys out pixels whose chroma points close to the key colour's direction, taking the key's share
 * out of the colour and lowering alpha to match. initWithEngineData stores the limited angles and
 * key colour, preLaunchMainThread turns them into fixed-point factors, and getRGBAPixel works on
 * these in integers. Each step reads what the one before it set, so the order is fixed.
 */
#include "ChromacityKeyAction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KeyingParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelColor.h"

OV_REGISTER_CLASS(ChromacityKeyAction, Action)

using namespace chromacitykey;

ChromacityKeyAction::Angles ChromacityKeyAction::limitAngles(double tolerance, double fade) {
  // The negated comparison also turns a NaN into 0.5.
  if (!(tolerance >= 0.5)) tolerance = 0.5;
  if (!(fade >= 0.5)) fade = 0.5;
  const double acceptance = std::min(tolerance + fade, 160.0);
  // Keeps the angles at least half a degree apart, since the gain divides by their difference: 170
  // and 10 give an acceptance of 160 and a tolerance of 159.5.
  return {std::min(tolerance, acceptance - 0.5), acceptance};
}

void ChromacityKeyAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
  const Angles angles =
      limitAngles(data ? data->doubleForKey(toleranceKey) : 0.0, data ? data->doubleForKey(fadeKey) : 0.0);
  const double radians = 4 * std::atan(1.0) / 180;
  suppressionAngle_ = angles.tolerance * radians;
  acceptanceAngle_ = angles.acceptance * radians;
  keyColor_ = (data ? data->colorForKey(keyColorKey) : std::nullopt).value_or(defaultKeyColor());
}

void ChromacityKeyAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  RGBAPixel key{};
  HVRGBAPixelFromColor(keyColor_, &key);
  keyR_ = key.r, keyG_ = key.g, keyB_ = key.b;
  const Chroma k = chromaOf(keyR_, keyG_, keyB_);
  const double phi = std::atan2(double(k.v), double(k.u));  // 0 for a grey
  cosP_ = int(std::trunc(4096 * std::cos(phi)));
  sinP_ = int(std::trunc(4096 * std::sin(phi)));
  // Chosen so that k in getRGBAPixel falls to zero at half the acceptance angle on either side of
  // the key's direction.
  tanA_ = int(std::trunc(4096 / std::tan(acceptanceAngle_ / 2)));
  // A grey key has no length: the gain is then the largest.
  double g = acceptanceAngle_ / (acceptanceAngle_ - suppressionAngle_) * 65536 / std::sqrt(double(k.v) * k.v + double(k.u) * k.u);
  // An infinite gain, from a chroma length of zero, fails this comparison too.
  if (!(g <= 524287.0)) g = 524287.0;
  if (g < 1) g = 1;
  kScale_ = int(std::floor(g + 0.5));
}

void ChromacityKeyAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  const int64_t cosP = cosP_, sinP = sinP_, tanA = tanA_, kScale = kScale_;
  for (int i = 0; i < count; ++i) {
    RGBAPixel& p = pixels[i];
    const Chroma c = chromaOf(p.r, p.g, p.b);
    // Turns the chroma so that the key lies along x; z is the distance to the side. The shift
    // removes the factor 4096.
    const int64_t x = (c.u * cosP + c.v * sinP) >> 12;
    const int64_t z = std::abs((c.v * cosP - c.u * sinP) >> 12);
    const int64_t k = x - ((z * tanA) >> 12);
    // Outside the wedge around the key the pixel keeps its colour and alpha.
    if (k <= 0) continue;
    // The key's share in 256ths; 256 means the pixel is wholly key.
    const int a = int(std::min<int64_t>((k * kScale) >> 8, 256));
    int r = std::max(0, p.r - ((a * keyR_) >> 8));
    int g = std::max(0, p.g - ((a * keyG_) >> 8));
    int b = std::max(0, p.b - ((a * keyB_) >> 8));
    const int inv = 256 - a;
    if (inv > 0) {
      // Makes up for the share removed: a = 128 gives f = 512, which doubles the remaining colour,
      // while alpha is halved below. The test above avoids a division by zero at a = 256.
      const int f = 65536 / inv;
      r = std::min(255, (r * f) >> 8);
      g = std::min(255, (g * f) >> 8);
      b = std::min(255, (b * f) >> 8);
    }
    p.r = uint8_t(r), p.g = uint8_t(g), p.b = uint8_t(b);
    p.a = uint8_t((p.a * inv) >> 8);
  }
}

// The buffer already holds the source row: a CMYKA run leaves it as it is.
void ChromacityKeyAction::getCMYKAPixel(CMYKAPixel*, int, int, int) {}
