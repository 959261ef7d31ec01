/*
 * Turns the two stored lengths into whole pixels once, before the run, and then answers each pixel
 * run by reading the source at a shifted position. The lengths stay measurements until
 * preLaunchMainThread, because the source's resolution is needed to convert them. From then on the
 * source is a row cache around the original one.
 */
#include "OffsetAction.h"

#include "GeometryParameters.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(OffsetAction, Action)
OV_REGISTER_PARAMETERS(geometry::offset::parameters)

namespace {
HVMeasurementUnit lengthForKey(const ActionData* data, const std::string& key) {
  const PlistValue v = data ? data->objectForKey(key) : PlistValue();
  return HVMeasurementUnit(v.isString() ? v.asString() : std::string());
}

// Past a billion pixels every shift is the same empty (or, tiled, some)
// picture; the bound keeps x - offset inside int arithmetic.
int pixels(const HVMeasurementUnit& length, double dpi) {
  // A resolution of zero or less counts as 72 dpi, and a length that is not finite becomes no
  // shift.
  const double p = HVRound(length.valueInUnit(HVMeasurementUnit::pixel, dpi > 0 ? dpi : 72.0));
  if (!std::isfinite(p)) return 0;
  return static_cast<int>(std::clamp(p, -1e9, 1e9));
}
}  // namespace

void OffsetAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  dx = lengthForKey(data.get(), geometry::offset::dxKey);
  dy = lengthForKey(data.get(), geometry::offset::dyKey);
}

void OffsetAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (!source) return;
  xOffset = pixels(dx, source->dpi());
  yOffset = pixels(dy, source->dpi());
  auto cache = std::make_shared<PixelCache>(source);
  cache->hintCacheSize(16);
  source = cache;
}

void OffsetAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  // The shift is subtracted because the run is given in output positions: with xOffset 10, output
  // column 50 reads source column 40, which moves the content right. One shift holds for the whole
  // run, so a single read serves it.
  if (source) source->getRGBAPixel(pixels, x - xOffset, y - yOffset, count);
}

void OffsetAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (source) source->getCMYKAPixel(pixels, x - xOffset, y - yOffset, count);
}
