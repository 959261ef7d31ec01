#pragma once
// A rectangular footprint whose weight rises linearly over a soft edge of
// `smoothstep` points from the border to the full intensity.
#include "document/masks/BrushShape.h"

class RectangularBrushShape : public BrushShape {
 public:
  using BrushShape::setBrushMask;

  // Width of the soft edge in points; 0 (the default) is a hard edge.
  void setSmoothstep(double points) { smooth_ = points; }
  double smoothstep() const { return smooth_; }
  // The weight of the footprint's inside.
  int intensity() const { return intensity_; }

  void setBrushMask(BrushMask& mask, double dpi) const override;

 protected:
  // The soft edge in points, at most half the width and half the height; a
  // value that is not a number counts as 0.
  double edgePoints() const;

  double smooth_ = 0.0;
  int intensity_ = 255;
};
