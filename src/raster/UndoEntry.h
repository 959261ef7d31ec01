#pragma once
// One step of a document that can be taken back. Subclasses override what
// they need and keep the order: performUndo calls the base first,
// performRedo calls it last; archiving writes and reads the base's values
// first. Undo and redo of one entry are exact inverses and may alternate
// any number of times.
#include <cstdint>
#include <string>

#include "platform/Archiver.h"

class Document;

class UndoEntry : public Archivable {
 public:
  ~UndoEntry() override = default;

  // Bytes of memory the entry holds (counted against the undo budget).
  virtual int64_t size() const;
  virtual std::string title() const;
  virtual void performUndo();
  virtual void performRedo();

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

  // Sent after a document has been read back, with the document that now
  // owns the history; not retained.
  virtual void setDocument(Document* document);
};
