#pragma once
// A footprint taken from a bitmap's alpha, resampled to the footprint's size
// with the preference's resampling filter.
#include "document/masks/BrushShape.h"

#include <memory>

class OBitmap;

class BitmapBrushShape : public BrushShape {
 public:
  using BrushShape::setBrushMask;

  // Keeps the bitmap; width and height become its size in points. Without
  // a bitmap (or one without pixels) the footprint is all 0.
  explicit BitmapBrushShape(std::shared_ptr<OBitmap> bitmap);
  ~BitmapBrushShape() override;

  const std::shared_ptr<OBitmap>& bitmap() const { return bitmap_; }
  int intensity() const { return intensity_; }

  void setBrushMask(BrushMask& mask, double dpi) const override;

 private:
  std::shared_ptr<OBitmap> bitmap_;
  int intensity_ = 255;
};
