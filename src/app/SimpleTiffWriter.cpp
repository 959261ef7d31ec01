/*
 * Turns a document into the bytes of a TIFF, either with one image per layer or as one flattened
 * image. The save options choose the mode, the compression and the JPEG factor. Layer mode wraps
 * each usable bitmap in a view that carries its shown size; the other path composites first. An
 * empty vector means there was nothing to write.
 */
#include "app/SimpleTiffWriter.h"

#include <optional>

#include "app/SaveParameters.h"
#include "document/Document.h"
#include "document/Layer.h"
#include "platform/BitmapImageRep.h"
#include "raster/HVBitmap.h"
#include "raster/OBitmap.h"

namespace {

// A view of the layer's pixels sized in points as the layer is shown, so
// the image records that resolution; the layer's bitmap itself is not touched.
std::optional<BitmapImageRep> shownView(const Layer& layer) {
  const std::shared_ptr<OBitmap> bitmap = layer.bitmap();
  if (!bitmap || !bitmap->isValid()) return std::nullopt;
  std::optional<BitmapImageRep> view = BitmapImageRep::initWithBitmapDataPlanes(
      bitmap->planes(), bitmap->pixelsWide(), bitmap->pixelsHigh(), bitmap->bitsPerSample(),
      bitmap->samplesPerPixel(), bitmap->hasAlpha(), bitmap->isPlanar(), bitmap->colorSpaceName(),
      bitmap->bytesPerRow(), bitmap->bitsPerPixel());
  if (!view) return std::nullopt;
  const HVAffineTransform& t = layer.transform();
  // Only the size in points changes: 600 pixels at a scale of 0.5 give 300 points, so two pixels
  // fall on each point.
  view->setSize(QSizeF(bitmap->pixelsWide() * t.scaleX(), bitmap->pixelsHigh() * t.scaleY()));
  return view;
}

}  // namespace

int SimpleTiffWriter::compressionForIndex(int index) {
  switch (index) {
    case 1: return NSTIFFCompressionLZW;
    case 2: return NSTIFFCompressionPackBits;
    case 3: return NSTIFFCompressionJPEG;
    default: return NSTIFFCompressionNone;
  }
}

std::vector<uint8_t> SimpleTiffWriter::dataForDocument(Document& document, const PlistValue& options) {
  const std::vector<std::shared_ptr<Layer>> layers = document.pureLayerSet();
  if (layers.empty()) return {};
  const int compression = compressionForIndex(SaveParameters::intValue(options, SaveParameters::compressionKey));
  float factor = 0;
  // The key is looked up first so that a missing quality gives 10 and not whatever intValue
  // returns for it.
  if (compression == NSTIFFCompressionJPEG)
    factor = options.objectForKey(SaveParameters::jpegQKey).isNil()
                 ? 10.0f
                 : float(SaveParameters::intValue(options, SaveParameters::jpegQKey));

  // A single unrotated layer takes the layer path even when flattening was asked for, as it needs
  // no compositing.
  const bool layerMode = SaveParameters::intValue(options, SaveParameters::saveModeKey) == 0 ||
                         (layers.size() == 1 && !layers.front()->transform().isRotated());
  if (layerMode) {
    std::vector<BitmapImageRep> views;
    views.reserve(layers.size());
    // The tree lists the top layer first; a file stacks its first image at the bottom.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if (auto view = shownView(**it)) views.push_back(std::move(*view));
    if (views.empty()) return {};
    // These pointers refer into views, which must not grow or go away before the call below
    // returns.
    std::vector<const BitmapImageRep*> reps;
    for (const auto& view : views) reps.push_back(&view);
    return BitmapImageRep::TIFFRepresentationOfImageRepsInArray(reps, compression, factor);
  }
  const std::shared_ptr<HVBitmap> flat = compositeDocument(document, options);
  if (!flat) return {};
  // A flattened bitmap that cannot take the chosen compression is written uncompressed instead of
  // failing.
  const int usable = flat->canBeCompressedUsing(compression) ? compression : NSTIFFCompressionNone;
  return flat->TIFFRepresentationUsingCompression(usable, factor);
}
