#pragma once
// Undo of a rename in an object list: the object with its names from
// before and after.
#include <memory>
#include <string>

#include "raster/UndoEntry.h"

class GroupObject;

class RenameUndoEntry : public UndoEntry {
 public:
  RenameUndoEntry() = default;  // for archives
  RenameUndoEntry(std::shared_ptr<GroupObject> object, std::string oldName, std::string newName, std::string title);

  std::string title() const override { return title_; }
  void performUndo() override;
  void performRedo() override;
  void setDocument(Document* document) override { document_ = document; }

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  void name(const std::string& name);

  std::shared_ptr<GroupObject> object_;
  std::string oldName_;
  std::string newName_;
  std::string title_;
  Document* document_ = nullptr;  // not retained
};
