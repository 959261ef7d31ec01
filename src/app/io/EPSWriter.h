#pragma once
// EPS from the flattened document; "Compression" picks the image data:
// 0 level-1 hexadecimal, 1 ASCII85, 2 run-length under ASCII85, 3 DCT at
// quality 75 under ASCII85.
#include "app/io/DocumentWriter.h"

class EPSWriter : public RasterDocumentWriter {
 public:
  std::vector<uint8_t> dataForDocument(Document& document, const PlistValue& options) override;
};
