#pragma once
// JFIF from the flattened document, "Compression" being the JPEG quality.
#include <cstdint>
#include <vector>

#include "app/DocumentWriter.h"

class JPGWriter : public DocumentWriter {
 public:
  std::vector<uint8_t> dataForDocument(Document& document, const PlistValue& options);
  bool writeDocument(Document& document, const PlistValue& parameters) override;
  bool isMultithreaded() const override { return false; }
  bool isAbortable() const override { return false; }
  bool hasProgress() const override { return false; }
};
