#include "AlphaKeyAction.h"

#include <algorithm>
#include <cmath>

#include "BasicParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelColor.h"

OV_REGISTER_CLASS(AlphaKeyAction, Action)

namespace {

// The smallest opacity h in 0..255 for which v = h/255·F + (1 − h/255)·key
// holds with F in 0..255 in every channel; the condition only gets easier
// as h grows, so bisection finds it.
int leastOpacity(const int v[3], const int key[3]) {
  int lo = -1, hi = 255;
  while (hi - lo > 1) {
    const int mid = (lo + hi) >> 1;
    bool fits = true;
    for (int c = 0; c < 3 && fits; ++c) {
      const int t = 255 * v[c] - (255 - mid) * key[c];
      fits = t >= 0 && t <= 255 * mid;
    }
    if (fits)
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

// The pixel's light components v against the key, changed in place with
// its alpha; false when the pixel stays as it is.
bool unmix(int v[3], const int key[3], int removal, uint8_t& alpha) {
  const int e = (leastOpacity(v, key) * removal) >> 8;
  if (e >= alpha) return false;
  alpha = uint8_t(e);
  for (int c = 0; c < 3; ++c) v[c] = e == 0 ? 0 : (255 * v[c] - (255 - e) * key[c]) / e;
  return true;
}

}  // namespace

void AlphaKeyAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
  double limit = data ? data->doubleForKey(alphakey::removalLimitKey) : 0.0;
  // A negative limit would let the unmixed components leave 0..255.
  limit = std::isfinite(limit) ? std::clamp(limit, 0.0, alphakey::kLargestLimit) : 0.0;
  removal = int(256.0 / (1.0 - limit));
  const Color key =
      data ? data->colorForKey(alphakey::keyColorKey).value_or(alphakey::defaultKeyColor()) : alphakey::defaultKeyColor();
  RGBAPixel rgba;
  HVRGBAPixelFromColor(key, &rgba);
  keyR = rgba.r;
  keyG = rgba.g;
  keyB = rgba.b;
  CMYKAPixel cmyka;
  HVCMYKAPixelFromColor(key, &cmyka);
  keyC = 255 - cmyka.c;
  keyM = 255 - cmyka.m;
  keyY = 255 - cmyka.y;
}

void AlphaKeyAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  const int key[3] = {keyR, keyG, keyB};
  for (int i = 0; i < count; ++i) {
    RGBAPixel& p = pixels[i];
    int v[3] = {p.r, p.g, p.b};
    if (!unmix(v, key, removal, p.a)) continue;
    p.r = uint8_t(v[0]);
    p.g = uint8_t(v[1]);
    p.b = uint8_t(v[2]);
  }
}

void AlphaKeyAction::getCMYKAPixel(CMYKAPixel* pixels, int, int, int count) {
  const int key[3] = {keyC, keyM, keyY};
  for (int i = 0; i < count; ++i) {
    CMYKAPixel& p = pixels[i];
    int v[3] = {255 - p.c, 255 - p.m, 255 - p.y};
    if (!unmix(v, key, removal, p.a)) continue;
    p.c = uint8_t(255 - v[0]);
    p.m = uint8_t(255 - v[1]);
    p.y = uint8_t(255 - v[2]);
  }
}
