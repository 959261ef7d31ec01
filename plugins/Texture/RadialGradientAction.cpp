/*
 * Paints circles of colour around a centre by turning distance into a table index.
 * preLaunchExecThread() finds the farthest corner, derives the scale r from it and fills the
 * table; serve() relies on all three and changes none of them.
 */
#include "RadialGradientAction.h"

#include <algorithm>
#include <cmath>

#include "TextureGeometry.h"
#include "TextureParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(RadialGradientAction, Action)

void RadialGradientAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  if (!data) return;
  offsetX = data->doubleForKey(texture::centerXKey);
  offsetY = data->doubleForKey(texture::centerYKey);
  palette.setSpreadDictionary(data->objectForKey(texture::paletteKey));
}

void RadialGradientAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  getBounds(&minX, &minY, &maxX, &maxY);
  centerX = texturegeometry::centreOf(offsetX, minX, maxX);
  centerY = texturegeometry::centreOf(offsetY, minY, maxY);
  int64_t r2 = 0;
  for (const auto& [x, y] : {std::pair{minX, minY}, {minX, maxY}, {maxX, minY}, {maxX, maxY}}) {
    // Squared in 64 bits: an offset of 50000 squares to 2500000000, too much for a 32-bit int.
    // With bounds 0 to 100 and the centre at 50, r2 is 5000 and r about 28.95.
    const int64_t ex = int64_t(x) - centerX, ey = int64_t(y) - centerY;
    r2 = std::max(r2, ex * ex + ey * ey);
  }
  // Every corner on the centre: every pixel takes entry 0.
  r = r2 > 0 ? 2047 / std::sqrt(double(r2)) : 0.0;
  palette.fill(texture::kRadialEntries, isCMYKA());
}

template <class Pixel>
void RadialGradientAction::serve(Pixel* pixels, int x, int y, int count) const {
  const Pixel* table = palette.table<Pixel>();
  const double last = palette.size() - 1;
  const double fy = double(y) - centerY;
  // The vertical part is constant along a row, and ex grows by r per pixel, so only the root and
  // one square remain inside the loop.
  const double ey = r * r * fy * fy;
  double ex = r * (double(x) - centerX);
  for (int i = 0; i < count; ++i, ex += r) {
    // Beyond the farthest corner (bounds "Document") the last entry.
    const double e = std::sqrt(ex * ex + ey);
    pixels[i] = table[size_t(e < last ? e : last)];
  }
}

void RadialGradientAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
void RadialGradientAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
