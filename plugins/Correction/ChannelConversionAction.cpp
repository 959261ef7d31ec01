#include "ChannelConversionAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelRow.h"

#include <cmath>
#include <cstdlib>
#include <limits>

OV_REGISTER_CLASS(ChannelConversionRGBAction, Action)
OV_REGISTER_CLASS(ChannelConversionCMYKAction, Action)

namespace {

// Values come from files: a coefficient that does not fit stays at the
// nearest end, one that is not a number is 0.
int32_t fixedPoint(double value) {
  if (!std::isfinite(value)) return value > 0 ? INT32_MAX : value < 0 ? INT32_MIN : 0;
  const double v = HVRound(value);
  if (v >= double(INT32_MAX)) return INT32_MAX;
  if (v <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

void ChannelConversionAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
  if (!data) return;
  for (int i = 0; i <= n_; ++i)
    for (int j = 0; j < n_; ++j) {
      const double v = data->doubleForKey(channelconversion::key(i, j));
      a_[i][j] = fixedPoint(i == n_ ? v * 65536.0 * 255.0 : v * 65536.0);
    }
}

void ChannelConversionAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  for (int j = 0; j < n_; ++j) {
    int64_t others = 0;
    for (int i = 0; i < n_; ++i)
      if (i != j) others += std::llabs(int64_t(a_[i][j]));
    skip_[j] = others == 0;
  }
}

void ChannelConversionAction::mix(const int* in, int* out) const {
  for (int j = 0; j < n_; ++j) {
    // 64 bits: coefficients come from files and may be as large as they like.
    int64_t s = int64_t(in[j]) * a_[j][j] + a_[n_][j];
    if (!skip_[j])
      for (int i = 0; i < n_; ++i)
        if (i != j) s += int64_t(in[i]) * a_[i][j];
    s >>= 16;  // arithmetic: toward minus infinity
    out[j] = s <= 0 ? 0 : s > 255 ? 255 : int(s);
  }
}

void ChannelConversionRGBAction::getRGBAPixel(RGBAPixel* p, int, int, int count) {
  for (int k = 0; k < count; ++k) {
    const int in[4] = {p[k].r, p[k].g, p[k].b, p[k].a};
    int out[4];
    mix(in, out);
    p[k] = {uint8_t(out[0]), uint8_t(out[1]), uint8_t(out[2]), uint8_t(out[3])};
  }
}

void ChannelConversionRGBAction::getCMYKAPixel(CMYKAPixel* p, int, int, int count) {
  // Mixed as light values; black takes no part.
  for (int k = 0; k < count; ++k) {
    const int in[4] = {255 - p[k].c, 255 - p[k].m, 255 - p[k].y, p[k].a};
    int out[4];
    mix(in, out);
    p[k] = {uint8_t(255 - out[0]), uint8_t(255 - out[1]), uint8_t(255 - out[2]), p[k].k, uint8_t(out[3])};
  }
}

void ChannelConversionCMYKAction::getCMYKAPixel(CMYKAPixel* p, int, int, int count) {
  for (int k = 0; k < count; ++k) {
    const int in[5] = {p[k].c, p[k].m, p[k].y, p[k].k, p[k].a};
    int out[5];
    mix(in, out);
    p[k] = {uint8_t(out[0]), uint8_t(out[1]), uint8_t(out[2]), uint8_t(out[3]), uint8_t(out[4])};
  }
}

void ChannelConversionCMYKAction::getRGBAPixel(RGBAPixel* p, int, int, int count) {
  // Mixed as inks without black; the black output is not used.
  for (int k = 0; k < count; ++k) {
    const int in[5] = {255 - p[k].r, 255 - p[k].g, 255 - p[k].b, 0, p[k].a};
    int out[5];
    mix(in, out);
    p[k] = {uint8_t(255 - out[0]), uint8_t(255 - out[1]), uint8_t(255 - out[2]), uint8_t(out[4])};
  }
}
