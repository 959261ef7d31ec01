#pragma once
// An elliptic footprint with a linear soft edge of `smoothstep` points. Its
// hard border lies slightly outside the ellipse through the outer pixel
// centres, so the pixels the ellipse's border touches are included.
#include "document/masks/RectangularBrushShape.h"

class EllipticBrushShape : public RectangularBrushShape {
 public:
  using BrushShape::setBrushMask;
  void setBrushMask(BrushMask& mask, double dpi) const override;
};
