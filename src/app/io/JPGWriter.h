#pragma once
// JFIF from the flattened document, "Compression" being the JPEG quality.
#include "app/io/DocumentWriter.h"

class JPGWriter : public RasterDocumentWriter {
 public:
  std::vector<uint8_t> dataForDocument(Document& document, const PlistValue& options) override;
};
