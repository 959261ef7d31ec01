/*
 * Writes the identity first, so a null layer still yields a usable matrix.
 */
#include "TextureGeometry.h"

#include "document/layers/Layer.h"

namespace texturegeometry {

void layerMatrix(const Layer* layer, double m[6]) {
  m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 0, m[4] = 1, m[5] = 0;
  if (layer) layer->transform().getMatrix(m);
}

}  // namespace texturegeometry
