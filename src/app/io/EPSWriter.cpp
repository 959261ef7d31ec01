/*
 * Flattens the document and hands the bitmap to the EPS function that the compression number
 * selects. A document without layers or without a composite gives no bytes, which makes
 * writeDocument answer false.
 */
#include "app/io/EPSWriter.h"

#include "app/io/EPSJPGWrite.h"
#include "app/io/SaveParameters.h"
#include "document/documents/Document.h"
#include "raster/HVBitmap.h"

std::vector<uint8_t> EPSWriter::dataForDocument(Document& document, const PlistValue& options) {
  if (document.pureLayerSet().empty()) return {};
  const std::shared_ptr<HVBitmap> flat = compositeDocument(document, options);
  if (!flat) return {};
  switch (SaveParameters::intValue(options, SaveParameters::compressionKey)) {
    case 1: return epsjpg::writeEPSRunlength(*flat, false);
    case 2: return epsjpg::writeEPSRunlength(*flat, true);
    case 3: return epsjpg::writeEPSJpgQFactor(*flat, 75);
    // Takes 0 and also unknown numbers.
    default: return epsjpg::writeLevel1EPS(*flat);
  }
}
