#pragma once
// Small pieces of geometry the texture actions share.
#include <cmath>
#include <cstdint>

class Layer;

namespace texturegeometry {

// The six numbers of the layer's transform (x' = m0 x + m1 y + m2,
// y' = m3 x + m4 y + m5); the identity without a layer.
void layerMatrix(const Layer* layer, double m[6]);

// A double as a 64-bit integer, saturated at +-2^52; not a number gives 0.
inline int64_t toInt64(double v) {
  constexpr double kMost = 4503599627370496.0;
  if (!(v == v)) return 0;
  return int64_t(v < -kMost ? -kMost : v > kMost ? kMost : v);
}

// The centre pixel of a fraction of the bounds, truncated toward zero: 0.5
// is the middle of the bounds, 0 column or row 0 of the layer.
inline int centreOf(double fraction, int low, int high) {
  const double c = fraction * (double(low) + double(high));
  if (!std::isfinite(c)) return 0;
  return int(std::trunc(c < -1e9 ? -1e9 : c > 1e9 ? 1e9 : c));
}

}  // namespace texturegeometry
