/*
 * Swaps a layer's whole bitmap and matrix with the pair held in the entry, so one exchange serves
 * both undo and redo. The constructor captures the layer's state, which the caller may then
 * replace; an exchange leaves the replaced state here for the opposite step. The archive holds
 * layer, bitmap and matrix in that order after the base part.
 */
#include "raster/FullBitmapUndoEntry.h"

#include "raster/OBitmap.h"

FullBitmapUndoEntry::FullBitmapUndoEntry(std::shared_ptr<BitmapHolder> layer) : layer_(std::move(layer)) {
  if (!layer_) return;
  setBitmap(layer_->bitmap());
  setTransform(layer_->currentTransform());
}

int64_t FullBitmapUndoEntry::size() const {
  // The product is formed in 64 bits; the matrix is not counted.
  return bitmap_ ? static_cast<int64_t>(bitmap_->bytesPerRow()) * bitmap_->pixelsHigh() : 0;
}

void FullBitmapUndoEntry::exchange() {
  if (!layer_ || !bitmap_) return;
  // Copied first, because setTransform below overwrites the layer's matrix.
  const HVAffineTransform layerTransform = layer_->currentTransform();
  std::shared_ptr<OBitmap> layerBitmap = layer_->bitmap();
  layer_->setTransform(*transform_);
  transform_->setTransform(layerTransform);
  layer_->assignNewBitmap(std::move(bitmap_));
  bitmap_ = std::move(layerBitmap);
}

void FullBitmapUndoEntry::performUndo() {
  UndoEntry::performUndo();
  exchange();
}

void FullBitmapUndoEntry::performRedo() {
  // The base step runs last here and first in undo, so the two mirror each other.
  exchange();
  UndoEntry::performRedo();
}

void FullBitmapUndoEntry::encodeWithCoder(Archiver& coder) const {
  UndoEntry::encodeWithCoder(coder);
  // A layer that cannot be archived would read back as a broken entry.
  std::shared_ptr<const Archivable> layer = std::dynamic_pointer_cast<const Archivable>(layer_);
  if (!layer) return coder.fail();
  coder.encodeObject(layer);
  coder.encodeObject(bitmap_);
  coder.encodeObject(transform_);
}

bool FullBitmapUndoEntry::initWithCoder(Unarchiver& coder) {
  if (!UndoEntry::initWithCoder(coder)) return false;
  std::shared_ptr<BitmapHolder> layer = coder.decodeObject<BitmapHolder>();
  std::shared_ptr<OBitmap> bitmap = coder.decodeObject<OBitmap>();
  std::shared_ptr<HVAffineTransform> transform = coder.decodeObject<HVAffineTransform>();
  // The members change only once all three objects are present.
  if (coder.failed() || !layer || !bitmap || !transform) return false;
  layer_ = std::move(layer);
  bitmap_ = std::move(bitmap);
  transform_ = std::move(transform);
  return true;
}

OV_REGISTER_ARCHIVABLE(FullBitmapUndoEntry, 1, UndoEntry)
