#pragma once
// A document's undo steps, oldest first, and the position between the steps
// that can be undone (below it) and those that can be redone (from it on).
// Adding a step drops the redo steps and trims the oldest steps to the
// document preferences' level and memory limits. Main thread only.
#include <memory>
#include <vector>

#include "platform/Archiver.h"
#include "raster/UndoEntry.h"

class Document;

class UndoHistory : public Archivable {
 public:
  UndoHistory() = default;

  // The live list, oldest first.
  const std::vector<std::shared_ptr<UndoEntry>>& undoLevels() const { return history_; }
  int currentLevel() const { return current_; }
  bool canUndo() const { return current_ > 0; }
  bool canRedo() const { return current_ < static_cast<int>(history_.size()); }

  void performUndo();
  void performRedo();
  // Ignores null.
  void addUndoEntry(std::shared_ptr<UndoEntry> entry);
  void checkLimits();
  void freeLevels();
  void setDocument(Document* document);

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  std::vector<std::shared_ptr<UndoEntry>> history_;
  int current_ = 0;
};
