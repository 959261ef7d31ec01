/*
 * Flattens the document with the given options and encodes the result as JFIF; a document without
 * layers or a failed composite gives no bytes.
 */
#include "app/JPGWriter.h"

#include "app/EPSJPGWrite.h"
#include "app/SaveParameters.h"
#include "document/Document.h"
#include "raster/HVBitmap.h"

std::vector<uint8_t> JPGWriter::dataForDocument(Document& document, const PlistValue& options) {
  if (document.pureLayerSet().empty()) return {};
  const std::shared_ptr<HVBitmap> flat = compositeDocument(document, options);
  if (!flat) return {};
  return epsjpg::writeJFIFJpgQFactor(*flat, SaveParameters::intValue(options, SaveParameters::compressionKey));
}
