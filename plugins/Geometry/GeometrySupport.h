#pragma once
// What the Geometry actions share: the centre rule, the interpolating source
// and refusing a run that cannot be computed.
#include "engine/core/Action.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelInterpolation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace geometry {

// The centre pixel of a fraction: the fraction times the sum of the bounds
// (not minimum + fraction x extent), truncated toward zero.
inline int centreOf(double fraction, int minimum, int maximum) {
  const double c = fraction * (double(minimum) + double(maximum));
  if (!std::isfinite(c)) return 0;
  return static_cast<int>(std::clamp(c, double(INT_MIN / 4), double(INT_MAX / 4)));
}

// A row-cache hint of n rows, held to the source's height: the cache can
// use no more, and a steep transform must not ask for more memory than the
// layer itself.
inline int boundedHint(double n, int sourceHeight) {
  if (!(n > 0)) return 0;
  return static_cast<int>(std::min(std::ceil(n), double(std::max(sourceHeight, 1))));
}

// A text of the module's string table (found through one of its panel
// classes), the fallback when the table lacks it.
inline std::string moduleText(const std::string& key, const std::string& fallback) {
  auto panel = ClassRegistry::shared().create<Interface>("ThreePointMappingInterface");
  return panel ? panel->localizedStringForKey(key).value_or(fallback) : fallback;
}

// Why a point mapping is refused: its destination points lie on a line or
// coincide, so no map takes them to the source points.
inline std::string pointsSpanNoArea() {
  return moduleText("PointsSpanNoArea",
                    "The destination points do not span an area, so no mapping takes them to the source points.");
}

// Pixels are 4 or 5 bytes; the same geometry serves both.
template <class Pixel>
inline void interpolated(PixelInterpolation& in, Pixel* pixel, double x, double y);
template <>
inline void interpolated<RGBAPixel>(PixelInterpolation& in, RGBAPixel* pixel, double x, double y) {
  in.getInterpolatedRGBAPixel(pixel, x, y);
}
template <>
inline void interpolated<CMYKAPixel>(PixelInterpolation& in, CMYKAPixel* pixel, double x, double y) {
  in.getInterpolatedCMYKAPixel(pixel, x, y);
}

// The system beep, where there is a window system to sound it.
void beep();

}  // namespace geometry
