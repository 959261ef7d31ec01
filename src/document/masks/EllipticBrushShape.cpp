#include "document/masks/EllipticBrushShape.h"

#include <algorithm>
#include <cmath>

void EllipticBrushShape::setBrushMask(BrushMask& mask, double dpi) const {
  const Footprint f = footprintFor(dpi);
  const int W = f.width;
  const int H = f.height;
  const int I = std::clamp(intensity_, 0, 255);
  auto data = std::make_shared<BrushMask::Footprint>(size_t(W) * size_t(H), static_cast<unsigned char>(I));
  // A line one pixel thin has no second axis to measure a radius by.
  if (W > 1 && H > 1) {
    const double cx = (W - 1) / 2.0;
    const double cy = (H - 1) / 2.0;
    const double R = 2 * (std::sqrt(2.0) - 1) / (cx + cy) + 1;
    // Both sides above one pixel need a positive width and height: no division by 0.
    const double r = std::max(0.0, R - 4 * edgePoints() / (width_ + height_));
    const double band = R - r;
    for (int j = 0; j < H; ++j) {
      unsigned char* row = data->data() + int64_t(j) * W;
      const double dy = (j - cy) / cy;
      for (int i = 0; i < W; ++i) {
        const double dx = (i - cx) / cx;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > R)
          row[i] = 0;
        else if (d > r)
          row[i] = static_cast<unsigned char>(int((1 - (d - r) / band) * I));
      }
    }
  }
  mask.setBrushData(std::move(data), W, H);
}
