#include "raster/UndoHistory.h"

#include <algorithm>

#include "raster/RasterSettings.h"

void UndoHistory::performUndo() {
  if (current_ <= 0) return;
  --current_;
  // Hold the entry: its undo may reach back into the document.
  std::shared_ptr<UndoEntry> entry = history_[static_cast<size_t>(current_)];
  entry->performUndo();
}

void UndoHistory::performRedo() {
  if (!canRedo()) return;
  std::shared_ptr<UndoEntry> entry = history_[static_cast<size_t>(current_)];
  entry->performRedo();
  ++current_;
}

void UndoHistory::addUndoEntry(std::shared_ptr<UndoEntry> entry) {
  if (!entry) return;
  while (static_cast<int>(history_.size()) > current_) history_.pop_back();
  history_.push_back(std::move(entry));
  ++current_;
  checkLimits();
}

void UndoHistory::checkLimits() {
  // Negative level settings mean none; without the clamp they would push
  // the cut into the redo steps.
  const int minimum = std::max(0, rastersettings::minUndoLevels());
  const int maximum = std::max(minimum, rastersettings::maxUndoLevels());
  const int64_t budget = rastersettings::maxUndoMemory();

  // The newest steps stay while their sizes add up to no more than the
  // budget; the step that breaks it and every older one go.
  int cut = -1;
  int64_t total = 0;
  for (int i = current_ - 1; i >= 0; --i) {
    total += history_[static_cast<size_t>(i)]->size();
    if (total > budget) {
      cut = i;
      break;
    }
  }
  // The level counts override the budget in both directions.
  cut = std::min(cut, current_ - minimum - 1);
  cut = std::max(cut, current_ - maximum - 1);
  if (cut < 0) return;
  history_.erase(history_.begin(), history_.begin() + cut + 1);
  current_ -= cut + 1;
}

void UndoHistory::freeLevels() {
  history_.clear();
  current_ = 0;
}

void UndoHistory::setDocument(Document* document) {
  for (const std::shared_ptr<UndoEntry>& entry : history_) entry->setDocument(document);
}

void UndoHistory::encodeWithCoder(Archiver& coder) const {
  coder.encodeObjects(history_);
  coder.encodeInt(current_);
}

bool UndoHistory::initWithCoder(Unarchiver& coder) {
  std::vector<std::shared_ptr<UndoEntry>> entries = coder.decodeObjects<UndoEntry>();
  const int32_t current = coder.decodeInt();
  if (coder.failed() || current < 0 || static_cast<size_t>(current) > entries.size()) return false;
  history_ = std::move(entries);
  current_ = current;
  return true;
}

OV_REGISTER_ARCHIVABLE(UndoHistory, 1)
