/*
 * Turns the two offset texts into whole pixel shifts and prepares the image for wrapping. Lengths
 * and pasteboard image are read with the data; the conversion waits for preLaunchMainThread,
 * because it needs the source's resolution.
 */
#include "TileAction.h"

#include <cmath>

#include "TextureParameters.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(TileAction, Action)

namespace {

std::string textFor(const ActionData& data, const std::string& key) {
  const PlistValue v = data.objectForKey(key);
  return v.isString() ? v.asString() : "";
}

int pixelsOf(const HVMeasurementUnit& length, double dpi) {
  const double v = HVRound(length.valueInUnit(HVMeasurementUnit::pixel, dpi));
  // The limits keep the cast inside the range of int; a NaN or infinite length becomes 0.
  return std::isfinite(v) ? int(v < -1e9 ? -1e9 : v > 1e9 ? 1e9 : v) : 0;
}

}  // namespace

void TileAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ImageFillAction::initWithEngineData(data);
  if (!data) return;
  offsetX = HVMeasurementUnit(textFor(*data, imagefill::offsetXKey));
  offsetY = HVMeasurementUnit(textFor(*data, imagefill::offsetYKey));
  tile = pasteboardBitmap();
}

void TileAction::preLaunchMainThread() {
  ImageFillAction::preLaunchMainThread();
  if (!source) return;
  const double dpi = source->dpi();
  dx = pixelsOf(offsetX, dpi);
  dy = pixelsOf(offsetY, dpi);
  if (!tile) return;
  takeScale(dpi);
  makeInterpolator(PixelCache::kWrapTile);
}
