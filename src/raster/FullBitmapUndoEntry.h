#pragma once
// Undo of a layer whose bitmap was replaced as a whole (colour space, crop,
// resize and the like): the entry keeps the bitmap and the matrix that are
// not in the layer at the moment, and undo and redo exchange both with the
// layer. The bitmap objects are exchanged, never copied.
#include <memory>
#include <string>

#include "raster/BitmapHolder.h"
#include "raster/HVAffineTransform.h"
#include "raster/UndoEntry.h"

class OBitmap;

class FullBitmapUndoEntry : public UndoEntry {
 public:
  FullBitmapUndoEntry() = default;  // for archives
  // Takes the layer's current bitmap and a copy of its matrix; the caller
  // then gives the layer its new bitmap (and matrix) and adds the entry to
  // the document's history.
  explicit FullBitmapUndoEntry(std::shared_ptr<BitmapHolder> layer);

  const std::shared_ptr<BitmapHolder>& layer() const { return layer_; }
  const std::shared_ptr<OBitmap>& bitmap() const { return bitmap_; }
  void setBitmap(std::shared_ptr<OBitmap> bitmap) { bitmap_ = std::move(bitmap); }
  const HVAffineTransform& transform() const { return *transform_; }
  void setTransform(const HVAffineTransform& transform) { transform_->setTransform(transform); }

  int64_t size() const override;
  std::string title() const override { return "FullBitmapUndoEntry"; }
  void performUndo() override;
  void performRedo() override;

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  void exchange();

  std::shared_ptr<BitmapHolder> layer_;
  std::shared_ptr<OBitmap> bitmap_;
  std::shared_ptr<HVAffineTransform> transform_ = std::make_shared<HVAffineTransform>();
};
