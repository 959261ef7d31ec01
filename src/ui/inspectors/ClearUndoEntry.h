#pragma once
// Undo of clearing several layers at once: each layer's bitmap before the
// clear, taken back together as one step.
#include <memory>
#include <string>
#include <vector>

#include "raster/FullBitmapUndoEntry.h"

class ClearUndoEntry : public UndoEntry {
 public:
  ClearUndoEntry() = default;  // for archives
  explicit ClearUndoEntry(std::string title) : title_(std::move(title)) {}

  // Before the layer's new bitmap is given to it.
  void addLayer(std::shared_ptr<BitmapHolder> layer);
  bool isEmpty() const { return parts_.empty(); }

  std::string title() const override { return title_; }
  int64_t size() const override;
  void performUndo() override;
  void performRedo() override;

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  std::vector<std::shared_ptr<FullBitmapUndoEntry>> parts_;
  std::string title_;
};
