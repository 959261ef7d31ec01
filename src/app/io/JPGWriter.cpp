/*
 * Flattens the document's layers to one bitmap and encodes it as JPEG, with empty data as the
 * answer when there is nothing to flatten.
 */
#include "app/io/JPGWriter.h"

#include "app/io/EPSJPGWrite.h"
#include "app/io/SaveParameters.h"
#include "document/documents/Document.h"
#include "raster/HVBitmap.h"

std::vector<uint8_t> JPGWriter::dataForDocument(Document& document, const PlistValue& options) {
  if (document.pureLayerSet().empty()) return {};
  const std::shared_ptr<HVBitmap> flat = compositeDocument(document, options);
  if (!flat) return {};
  return epsjpg::writeJFIFJpgQFactor(*flat, SaveParameters::intValue(options, SaveParameters::compressionKey));
}
