/*
 * Puts an object's old or new name back for undo and redo through one helper, which does nothing
 * without an object and touches the document if one is set.
 */
#include "ui/inspectors/RenameUndoEntry.h"

#include "document/documents/Document.h"
#include "document/objects/GroupObject.h"

RenameUndoEntry::RenameUndoEntry(std::shared_ptr<GroupObject> object, std::string oldName, std::string newName,
                                 std::string title)
    : object_(std::move(object)), oldName_(std::move(oldName)), newName_(std::move(newName)), title_(std::move(title)) {}

void RenameUndoEntry::name(const std::string& name) {
  if (!object_) return;
  object_->setName(name);
  if (document_) document_->touch();
}

void RenameUndoEntry::performUndo() {
  UndoEntry::performUndo();
  name(oldName_);
}

void RenameUndoEntry::performRedo() {
  name(newName_);
  UndoEntry::performRedo();
}

void RenameUndoEntry::encodeWithCoder(Archiver& coder) const {
  UndoEntry::encodeWithCoder(coder);
  coder.encodeObject(object_);
  coder.encodeString(oldName_);
  coder.encodeString(newName_);
  coder.encodeString(title_);
}

// Reads in the order encodeWithCoder() writes. document_ is not archived and has to be set again
// through setDocument(). object_ is assigned last, so a failed read leaves it untouched.
bool RenameUndoEntry::initWithCoder(Unarchiver& coder) {
  if (!UndoEntry::initWithCoder(coder)) return false;
  auto object = coder.decodeObject<GroupObject>();
  oldName_ = coder.decodeString();
  newName_ = coder.decodeString();
  title_ = coder.decodeString();
  if (coder.failed() || !object) return false;
  object_ = std::move(object);
  return true;
}

OV_REGISTER_ARCHIVABLE(RenameUndoEntry, 1, UndoEntry)
