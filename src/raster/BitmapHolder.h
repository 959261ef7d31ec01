#pragma once
// What a whole-bitmap undo step needs of the object that shows a bitmap
// through a transform: a document's layer. The document model sits above
// the raster core, so Layer implements this and registers it as one of its
// archive kinds (OV_REGISTER_ARCHIVABLE(Layer, v, ..., BitmapHolder)); a
// holder that is archived is also an Archivable.
#include <memory>

#include "raster/HVAffineTransform.h"

class OBitmap;

class BitmapHolder {
 public:
  virtual ~BitmapHolder() = default;

  virtual std::shared_ptr<OBitmap> bitmap() const = 0;
  // Takes the new bitmap (retained, not copied) in place of the old.
  virtual void assignNewBitmap(std::shared_ptr<OBitmap> bitmap) = 0;
  // A copy of the matrix that places the bitmap.
  virtual HVAffineTransform currentTransform() const = 0;
  // Copies the matrix into the holder's own transform object.
  virtual void setTransform(const HVAffineTransform& transform) = 0;
};
