/*
 * Bundles one full-bitmap undo entry for each added layer into a single step: undo runs the base
 * entry first and then the parts from last to first, while redo runs the parts in order and the
 * base last.
 */
#include "ui/inspectors/ClearUndoEntry.h"

void ClearUndoEntry::addLayer(std::shared_ptr<BitmapHolder> layer) {
  if (layer) parts_.push_back(std::make_shared<FullBitmapUndoEntry>(std::move(layer)));
}

int64_t ClearUndoEntry::size() const {
  int64_t total = 0;
  for (const auto& part : parts_) total += part->size();
  return total;
}

void ClearUndoEntry::performUndo() {
  UndoEntry::performUndo();
  for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) (*it)->performUndo();
}

void ClearUndoEntry::performRedo() {
  for (const auto& part : parts_) part->performRedo();
  UndoEntry::performRedo();
}

void ClearUndoEntry::encodeWithCoder(Archiver& coder) const {
  UndoEntry::encodeWithCoder(coder);
  coder.encodeObjects(parts_);
  coder.encodeString(title_);
}

bool ClearUndoEntry::initWithCoder(Unarchiver& coder) {
  if (!UndoEntry::initWithCoder(coder)) return false;
  auto parts = coder.decodeObjects<FullBitmapUndoEntry>();
  title_ = coder.decodeString();
  if (coder.failed()) return false;
  // Checked before the move, so a null element fails the load and leaves parts_ as it was.
  for (const auto& part : parts)
    if (!part) return false;
  parts_ = std::move(parts);
  return true;
}

OV_REGISTER_ARCHIVABLE(ClearUndoEntry, 1, UndoEntry)
