#pragma once
// Undo of a change of a document's default export settings: the entry keeps
// the settings the document does not have at the moment, and undo and redo
// swap them with the document's. Archived with the document's history; the
// document itself is written as a reference that the owning document fills
// when the history is read back, never as a copy.
#include "platform/PropertyList.h"
#include "raster/UndoEntry.h"

class ExportTypeUndoEntry : public UndoEntry {
 public:
  ExportTypeUndoEntry() = default;  // for archives
  // Keeps the document's current settings, to be put back.
  explicit ExportTypeUndoEntry(Document* document);

  void setExportFormat(const PlistValue& format) { format_ = format; }
  const PlistValue& exportFormat() const { return format_; }
  Document* document() const { return document_; }

  int64_t size() const override { return 8; }
  std::string title() const override { return "ExportTypeUndoEntry"; }
  void performUndo() override;
  void performRedo() override;

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;
  void setDocument(Document* document) override { document_ = document; }

 private:
  void swap();

  Document* document_ = nullptr;  // not owned: the document owns the history
  PlistValue format_;
};
