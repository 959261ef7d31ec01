/*
 * Fills a brush mask with a rectangle of constant weight, then overwrites a border band with a
 * linear ramp when the edge is soft.
 */
#include "document/masks/RectangularBrushShape.h"

#include <algorithm>
#include <cmath>

double RectangularBrushShape::edgePoints() const {
  const double s = std::min({smooth_, width_ / 2, height_ / 2});
  // A NaN in smooth_ survives std::min because comparisons with it are false, so it is caught
  // here.
  return std::isnan(s) ? 0.0 : s;
}

void RectangularBrushShape::setBrushMask(BrushMask& mask, double dpi) const {
  const Footprint f = footprintFor(dpi);
  const int W = f.width;
  const int H = f.height;
  const int I = std::clamp(intensity_, 0, 255);
  const int S = pixelsFor(f.scale * edgePoints());
  auto data = std::make_shared<BrushMask::Footprint>(size_t(W) * size_t(H), static_cast<unsigned char>(I));
  if (S >= 1) {
    for (int j = 0; j < H; ++j) {
      unsigned char* row = data->data() + int64_t(j) * W;
      const int dj = std::min(j, H - 1 - j);
      // From S pixels in, the weight is I already: only the border band is computed.
      for (int i = 0; i < W; ++i) {
        const int d = std::min({i, W - 1 - i, dj});
        if (d >= S) continue;
        // Weights are taken at pixel centres: with I = 255 and S = 4, d = 0 to 3 gives 31, 95, 159
        // and 223.
        row[i] = static_cast<unsigned char>(std::min(I, (d * I + I / 2) / S));
      }
    }
  }
  mask.setBrushData(std::move(data), W, H);
}
