#pragma once
// What a selection needs of a layer to render its mask: the layer bitmap's
// pixel size, its resolution and the transform that maps its pixels (rows
// from the bottom) to document points. A layer answers one of these.
#include "raster/HVAffineTransform.h"

struct LayerPlacement {
  int pixelsWide = 0;
  int pixelsHigh = 0;
  double dpi = 72.0;
  HVAffineTransform transform;  // layer pixels to document points
};
