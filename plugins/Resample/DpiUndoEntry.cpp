/*
 * Undoes and redoes a change of a layer's transform and its bitmap's compression settings by
 * exchanging the stored values with the layer's current ones. One swap serves both directions,
 * because the entry afterwards holds what the layer had before.
 */
#include "DpiUndoEntry.h"

#include "document/layers/Layer.h"
#include "raster/OBitmap.h"

DpiUndoEntry::DpiUndoEntry(std::shared_ptr<Layer> layer) : layer_(std::move(layer)) {
  if (!layer_) return;
  if (auto bitmap = layer_->bitmap()) bitmap->getCompression(&compression_, &factor_);
  setTransform(layer_->transform());
}

void DpiUndoEntry::swapValues() {
  if (!layer_) return;
  const HVAffineTransform kept = layer_->transform();
  // Preset to the entry's own values, so that they survive the exchange when the layer has no
  // bitmap.
  int compression = compression_;
  float factor = factor_;
  auto bitmap = layer_->bitmap();
  if (bitmap) bitmap->getCompression(&compression, &factor);
  layer_->setTransform(*transform_);
  transform_->setTransform(kept);
  if (bitmap) bitmap->setCompression(compression_, factor_);
  compression_ = compression;
  factor_ = factor;
}

void DpiUndoEntry::performUndo() {
  UndoEntry::performUndo();
  swapValues();
}

void DpiUndoEntry::performRedo() {
  // The base class is called after the swap here but before it in performUndo, so the two run in
  // mirrored order.
  swapValues();
  UndoEntry::performRedo();
}

void DpiUndoEntry::encodeWithCoder(Archiver& coder) const {
  UndoEntry::encodeWithCoder(coder);
  coder.encodeObject(std::static_pointer_cast<const Archivable>(std::static_pointer_cast<const GroupObject>(layer_)));
  coder.encodeObject(transform_);
  coder.encodeInt(compression_);
  coder.encodeFloat(factor_);
}

bool DpiUndoEntry::initWithCoder(Unarchiver& coder) {
  if (!UndoEntry::initWithCoder(coder)) return false;
  // Values must be read in the order encodeWithCoder writes them, and no member changes until all
  // have been read successfully.
  auto layer = coder.decodeObject<Layer>();
  auto transform = coder.decodeObject<HVAffineTransform>();
  const int compression = coder.decodeInt();
  const float factor = coder.decodeFloat();
  if (coder.failed() || !layer || !transform) return false;
  layer_ = std::move(layer);
  transform_ = std::move(transform);
  compression_ = compression;
  factor_ = factor;
  return true;
}

OV_REGISTER_ARCHIVABLE(DpiUndoEntry, 1, UndoEntry)
