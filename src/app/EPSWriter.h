#pragma once
// EPS from the flattened document; "Compression" picks the image data:
// 0 level-1 hexadecimal, 1 ASCII85, 2 run-length under ASCII85, 3 DCT at
// quality 75 under ASCII85.
#include <cstdint>
#include <vector>

#include "app/DocumentWriter.h"

class EPSWriter : public DocumentWriter {
 public:
  // The file's bytes; empty when the document has no layer or encoding fails.
  std::vector<uint8_t> dataForDocument(Document& document, const PlistValue& options);
  bool writeDocument(Document& document, const PlistValue& parameters) override;
  bool isMultithreaded() const override { return false; }
  bool isAbortable() const override { return false; }
  bool hasProgress() const override { return false; }
};
