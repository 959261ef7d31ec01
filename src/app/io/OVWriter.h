#pragma once
// The native "ovdoc" writer: the folder form when "WithUndo" is 0, else the
// single archive file, which also holds the undo history. "Compression"
// chooses LZW or no compression for the layer images.
#include "app/io/DocumentWriter.h"

class OVWriter : public DocumentWriter {
 public:
  bool writeDocument(Document& document, const PlistValue& parameters) override;
  bool isMultithreaded() const override { return false; }
  bool isAbortable() const override { return false; }
  bool hasProgress() const override { return false; }
};
