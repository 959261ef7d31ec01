#pragma once
// The TIFF writer: one image per layer, bottom layer first (the order in
// which reading a file stacks its images), each at the resolution the layer
// is shown at; or, with "SaveMode" non-zero, the flattened document, unless
// it is a single unrotated layer, whose own pixels are written then.
// "Compression" is the index 0 none, 1 LZW, 2 PackBits, 3 JPEG; "JPEGQ" is
// the JPEG factor (10 when missing), 1 best to 255, mapped to libjpeg's
// quality as every TIFF the platform writes.
#include "app/io/DocumentWriter.h"

class SimpleTiffWriter : public RasterDocumentWriter {
 public:
  std::vector<uint8_t> dataForDocument(Document& document, const PlistValue& options) override;
  // The file encoded as it is written, through a temporary beside it.
  bool writeDocument(Document& document, const PlistValue& parameters) override;

  // The platform's compression code for the option index.
  static int compressionForIndex(int index);
};
