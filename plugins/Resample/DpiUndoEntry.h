#pragma once
// Undo of a change of a layer's resolution or of its bitmap's compression:
// the entry keeps a transform matrix and a compression code and factor, and
// undo and redo exchange them with the layer's, so one entry serves both
// directions.
#include "raster/HVAffineTransform.h"
#include "raster/UndoEntry.h"

#include <memory>

class Layer;

class DpiUndoEntry : public UndoEntry {
 public:
  DpiUndoEntry() = default;  // for archives
  // The layer's current matrix and its bitmap's compression and factor.
  explicit DpiUndoEntry(std::shared_ptr<Layer> layer);

  void setTransform(const HVAffineTransform& transform) { transform_->setTransform(transform); }
  void setCompression(int compression) { compression_ = compression; }
  void setFactor(float factor) { factor_ = factor; }
  const HVAffineTransform& transform() const { return *transform_; }
  int compression() const { return compression_; }
  float factor() const { return factor_; }
  const std::shared_ptr<Layer>& layer() const { return layer_; }

  void swapValues();
  void performUndo() override;
  void performRedo() override;
  int64_t size() const override { return 64; }
  std::string title() const override { return "DpiUndoEntry"; }

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  std::shared_ptr<Layer> layer_;
  std::shared_ptr<HVAffineTransform> transform_ = std::make_shared<HVAffineTransform>();
  int compression_ = 0;
  float factor_ = 0;
};
