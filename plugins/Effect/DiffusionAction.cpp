/*
 * Replaces each pixel by one picked from a rectangle around it. The two lengths become pixel
 * counts before the run, when a cache is also placed in front of the source. scatter seeds a fresh
 * generator from each output position, draws a column and a row offset, and copies one source
 * pixel whole, so colours are never blended and alpha stays with its colour.
 */
#include "DiffusionAction.h"

#include "DiffusionParameters.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionResolution.h"
#include "kit/HVRandom.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(DiffusionAction, Action)
OV_REGISTER_PARAMETERS(diffusion::parameters)

namespace {

HVMeasurementUnit lengthFor(const ActionData* data, const std::string& key) {
  const PlistValue v = data ? data->objectForKey(key) : PlistValue();
  // A value that is not a string becomes zero length, which pixelsOf raises to 1: no displacement
  // along that axis.
  return v.isString() ? HVMeasurementUnit(v.asString()) : HVMeasurementUnit(0.0, HVMeasurementUnit::point);
}

// Truncated towards zero, at least 1; beyond any layer is as good as 2^20.
int pixelsOf(const HVMeasurementUnit& length, double dpi) {
  const double p = std::trunc(length.valueInUnit(HVMeasurementUnit::pixel, dpi));
  // NaN fails the comparison and also gives 1; the upper limit is applied before the cast so that
  // the value fits an int.
  return p >= 1 ? int(std::min(p, 1048576.0)) : 1;
}

}  // namespace

void DiffusionAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  distanceX = lengthFor(data.get(), diffusion::widthKey);
  distanceY = lengthFor(data.get(), diffusion::heightKey);
}

void DiffusionAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  const double dpi = actionResolution(*this);
  xr = pixelsOf(distanceX, dpi);
  yr = pixelsOf(distanceY, dpi);
  if (!source) return;
  auto cache = std::make_shared<PixelCache>(source);
  // The rows read for one output row span yr source rows, hence the hint.
  cache->hintCacheSize(yr);
  source = cache;
}

template <class Pixel>
void DiffusionAction::scatter(Pixel* pixels, int x, int y, int count) {
  // One lookup of the reading function, then a direct call per pixel.
  PixelSource& s = *source;
  const int hx = xr / 2, hy = yr / 2;
  for (int i = 0; i < count; ++i) {
    uint32_t state = 0;
    HVSetSeedPoint(&state, x + i, y);
    // The order of the draws matters: the first moves across, the second down or up, and swapping
    // them changes the picture.
    const int r1 = HVRandom(&state), r2 = HVRandom(&state);
    // For non-negative draws, xr = 5 shifts by -2 to 2, while an even xr = 4 shifts by -2 to 1,
    // one further to the left.
    const int sx = x + i - hx + r1 % xr, sy = y - hy + r2 % yr;
    if constexpr (sizeof(Pixel) == 5)
      s.getCMYKAPixel(pixels + i, sx, sy, 1);
    else
      s.getRGBAPixel(pixels + i, sx, sy, 1);
  }
}

void DiffusionAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count > 0 && source) scatter(pixels, x, y, count);
}

void DiffusionAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count > 0 && source) scatter(pixels, x, y, count);
}
