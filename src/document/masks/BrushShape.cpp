/*
 * Converts a brush's size in points to whole pixels and draws a preview of its footprint. The
 * preview lowers the resolution to suit the bitmap, lets the virtual setBrushMask render into a
 * temporary mask, then copies the weights, centred and flipped, into the alpha plane. Overrides
 * can take their pixel counts from footprintFor, which keeps each side between 1 and the maximum.
 */
#include "document/masks/BrushShape.h"

#include "kit/HVMaths.h"
#include "platform/Color.h"

#include <algorithm>
#include <cmath>

void BrushShape::setBrushMask(BrushMask&, double) const {}

int BrushShape::pixelsFor(double v) {
  const double r = HVRound(v);
  // Written as a negation so that NaN, which fails the comparison, also gives 0.
  if (!(r >= 1)) return 0;
  // Capped while still a double, since converting one beyond int's range is undefined.
  return int(std::min(r, double(kMaxFootprintSide)));
}

BrushShape::Footprint BrushShape::footprintFor(double dpi) const {
  const double scale = std::isfinite(dpi) && dpi > 0 ? dpi / 72.0 : 0.0;
  return {std::max(1, pixelsFor(scale * width_)), std::max(1, pixelsFor(scale * height_)), scale};
}

NSRect BrushShape::boundingBoxForLocation(NSPoint location) const {
  NSRect r;
  r.origin.x = float(location.x - width_ / 2 - 2);
  r.origin.y = float(location.y - height_ / 2 - 2);
  r.size.width = float(width_ + 4);
  r.size.height = float(height_ + 4);
  return r;
}

std::optional<BitmapImageRep> BrushShape::imageWithSize(NSSize size) const {
  const double w = std::floor(double(size.width) + 0.5);
  const double h = std::floor(double(size.height) + 0.5);
  // Bounded before the conversion; the bitmap refuses what is still too large.
  constexpr double kLargest = 1 << 20;
  if (!(w >= 1 && h >= 1 && w <= kLargest && h <= kLargest)) return std::nullopt;
  const int pw = int(w);
  const int ph = int(h);

  // A side that is not positive sets no limit: its footprint is one pixel anyway.
  double dpi = 72.0;
  // A brush 100 points high in a bitmap 50 pixels high gets 36 dpi, so its side scales to 50
  // pixels.
  if (height_ > 0) dpi = std::min(dpi, ph * 72.0 / height_);
  if (width_ > 0) dpi = std::min(dpi, pw * 72.0 / width_);

  BrushMask mask(0, 0, 1, 1);
  mask.setUpMask();
  setBrushMask(mask, dpi);

  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, pw, ph, 8, 2, true, true, NSCalibratedWhiteColorSpace);
  if (!rep) return std::nullopt;
  rep->setSize(QSizeF(size.width, size.height));
  const int W = mask.brushWidth();
  const int H = mask.brushHeight();
  const int left = (pw - W) / 2;
  const int firstRow = (ph - H) / 2;
  // Columns of the footprint that land inside the bitmap.
  const int i0 = std::max(0, -left);
  const int i1 = std::min(W, pw - left);
  unsigned char* alpha = rep->planes()[1];
  for (int j = 0; j < H && i1 > i0; ++j) {
    // Mask rows run upwards, bitmap rows downwards: with ph 10 and H 4, firstRow is 3 and mask row
    // 0 lands in row 6.
    const int row = firstRow + H - 1 - j;
    if (row < 0 || row >= ph) continue;
    const unsigned char* src = mask.brushData() + int64_t(j) * W;
    std::copy(src + i0, src + i1, alpha + int64_t(row) * rep->bytesPerRow() + left + i0);
  }
  return rep;
}
