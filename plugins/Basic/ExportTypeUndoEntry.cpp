/*
 * Holds one set of export settings and exchanges it with the document's on each undo and redo. If
 * the settings went from A to B, the entry holds A; undo puts A back and keeps B, and redo does
 * the reverse.
 */
#include "ExportTypeUndoEntry.h"

#include "document/documents/Document.h"

ExportTypeUndoEntry::ExportTypeUndoEntry(Document* document)
    : document_(document), format_(document ? document->defaultExportSettings() : PlistValue()) {}

void ExportTypeUndoEntry::swap() {
  if (!document_) return;
  // Taken as a copy before the document is overwritten, or the settings redo needs would be lost.
  PlistValue old = document_->defaultExportSettings();
  document_->setDefaultExportSettings(format_);
  format_ = std::move(old);
}

void ExportTypeUndoEntry::performUndo() {
  UndoEntry::performUndo();
  swap();
}

void ExportTypeUndoEntry::performRedo() {
  swap();
  UndoEntry::performRedo();
}

void ExportTypeUndoEntry::encodeWithCoder(Archiver& coder) const {
  UndoEntry::encodeWithCoder(coder);
  // The document's place: a reference only, filled by the document that
  // reads the history back (setDocument).
  coder.encodeConditionalObject(static_cast<const Archivable*>(nullptr));
  // The flag tells nil settings from a dictionary; with it false, the reader skips parsing the
  // text.
  coder.encodeBool(!format_.isNil());
  coder.encodeString(format_.isNil() ? std::string() : PropertyList::toText(format_));
}

bool ExportTypeUndoEntry::initWithCoder(Unarchiver& coder) {
  if (!UndoEntry::initWithCoder(coder)) return false;
  if (coder.decodeConditionalObject<Archivable>()) return false;  // never a copy of a document
  const bool hasFormat = coder.decodeBool();
  const std::string text = coder.decodeString();
  // Checked after the last read, so that values from a failed decode are not used.
  if (coder.failed()) return false;
  format_ = PlistValue();
  if (!hasFormat) return true;
  std::optional<PlistValue> parsed = PropertyList::fromText(text);
  if (!parsed || !parsed->isDictionary()) return false;
  format_ = std::move(*parsed);
  return true;
}

OV_REGISTER_ARCHIVABLE(ExportTypeUndoEntry, 1, UndoEntry)
