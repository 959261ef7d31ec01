/*
 * Paints a gradient by projecting each pixel on a direction and looking the result up in a palette
 * table. preLaunchExecThread() fixes the direction, the range of projections over the bounds and
 * the table; serve() only reads them, so it must run afterwards.
 */
#include "LinearGradientAction.h"

#include <cmath>

#include "TextureParameters.h"
#include "TextureGeometry.h"
#include "document/layers/Layer.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(LinearGradientAction, Action)

void LinearGradientAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  if (!data) return;
  // Whole degrees: the fraction is dropped.
  const double a = data->doubleForKey(lineargradient::angleKey);
  // The remainder keeps its sign: -450.7 becomes -90. An infinite or undefined angle would spoil
  // every later sum and is replaced by 0.
  angle = std::isfinite(a) ? std::trunc(std::fmod(a, 360.0)) : 0.0;
  palette.setSpreadDictionary(data->objectForKey(texture::paletteKey));
}

void LinearGradientAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  getBounds(&minX, &minY, &maxX, &maxY);
  double m[6];
  texturegeometry::layerMatrix(layer.get(), m);
  const double theta = angle * (4 * std::atan(1.0)) / 180 - std::atan2(m[3], m[0]);
  // The direction is held as whole numbers scaled by 256, so projections are exact integers: 45
  // degrees on an unrotated layer gives 181 and 181.
  dx = int(HVRound(256 * std::cos(theta)));
  dy = int(HVRound(256 * std::sin(theta)));
  minD = 1 << 30, maxD = -(1 << 30);
  // A projection is linear, so its extremes over a rectangle lie at corners. With that direction
  // and bounds from (0, 0) to (100, 50), they are 0 and 27150.
  for (const auto& [x, y] : {std::pair{minX, minY}, {minX, maxY}, {maxX, minY}, {maxX, maxY}}) {
    const int d = x * dx + y * dy;
    if (d < minD) minD = d;
    if (d > maxD) maxD = d;
  }
  palette.fill(texture::kLinearEntries, isCMYKA());
}

template <class Pixel>
void LinearGradientAction::serve(Pixel* pixels, int x, int y, int count) const {
  const Pixel* table = palette.table<Pixel>();
  const int last = palette.size() - 1;
  // Bounds one pixel long in the direction: every pixel takes entry 0.
  int64_t pos = 0, step = 0;
  if (maxD != minD) {
    const double span = double(maxD) - double(minD);
    // With dx 256, dy 0 and x bounds 0 to 100, span is 25600; x = 50 gives 524160, which is entry
    // 2047 after the shift by 8. The step needs only dx because y is constant along a run.
    pos = texturegeometry::toInt64(std::floor(256.0 * (double(x) * dx + double(y) * dy - minD) * 4095.0 / span));
    step = texturegeometry::toInt64(std::floor(256.0 * dx * 4095.0 / span));
  }
  // Pixels beyond the bounds (bounds "Document" with a wider selection)
  // take the end entries.
  for (int i = 0; i < count; ++i, pos += step) {
    // The shift rounds negative positions down, so anything before the start stays below 0 and is
    // clamped to the first entry.
    const int64_t e = pos >> 8;
    pixels[i] = table[e < 0 ? 0 : e > last ? last : e];
  }
}

void LinearGradientAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
void LinearGradientAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
