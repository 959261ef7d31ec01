#pragma once
// The built-in off-screen rendering of layers and layer groups, for icons
// and for the composed image of a copied or dragged selection: every layer
// drawn through its transform, bottom first, without interpolation, on a
// transparent ground. It stands in for the windows' display cache, which
// installs itself through LayerEnvironment.
#include <QImage>
#include <QSizeF>

#include "document/objects/GroupObject.h"

class OBitmap;

class LayerComposer {
 public:
  // The objects (index 0 on top; layers and layer groups, others are left
  // out) with their joint bounding box fitted into an image of the target
  // size in pixels (rounded up), proportions kept and centred. Inside a
  // group only active children are drawn; the objects given are drawn
  // whatever their flag. Null when the box or the target is empty, or the
  // image would exceed the platform's bitmap limit.
  static QImage compose(const GroupObjectList& objects, QSizeF targetSize);

  // The bitmap's pixels as they are now, straight RGBA, top row first.
  static QImage imageOfBitmap(OBitmap& bitmap);

  // The platform's union of the objects' bounding boxes: empty boxes add nothing.
  static QRectF unitedBoundingBox(const GroupObjectList& objects);
};
