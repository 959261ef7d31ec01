#include "app/io/SimpleTiffWriter.h"

#include <optional>

#include "app/io/SaveParameters.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "platform/BitmapImageRep.h"
#include "platform/TIFFImageCodec.h"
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

namespace {

// What a document writes: the images in the file's order, the compression
// and factor, and what keeps the images alive.
struct Images {
  std::vector<BitmapImageRep> views;
  std::shared_ptr<HVBitmap> flat;
  std::vector<const BitmapImageRep*> reps;
  int compression = NSTIFFCompressionNone;
  float factor = 0;
};

bool gather(Document& document, const PlistValue& options, Images& out) {
  const std::vector<std::shared_ptr<Layer>> layers = document.pureLayerSet();
  if (layers.empty()) return false;
  out.compression = SimpleTiffWriter::compressionForIndex(SaveParameters::intValue(options, SaveParameters::compressionKey));
  if (out.compression == NSTIFFCompressionJPEG)
    out.factor = options.objectForKey(SaveParameters::jpegQKey).isNil()
                     ? 10.0f
                     : float(SaveParameters::intValue(options, SaveParameters::jpegQKey));

  const bool layerMode = SaveParameters::intValue(options, SaveParameters::saveModeKey) == 0 ||
                         (layers.size() == 1 && !layers.front()->transform().isRotated());
  if (layerMode) {
    out.views.reserve(layers.size());
    // The tree lists the top layer first; a file stacks its first image at the bottom.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if (auto view = shownView(**it)) out.views.push_back(std::move(*view));
    for (const auto& view : out.views) out.reps.push_back(&view);
    return !out.reps.empty();
  }
  out.flat = DocumentWriter::compositeDocument(document, options);
  if (!out.flat) return false;
  if (!out.flat->canBeCompressedUsing(out.compression)) out.compression = NSTIFFCompressionNone;
  out.reps.push_back(out.flat.get());
  return true;
}

}  // namespace

std::vector<uint8_t> SimpleTiffWriter::dataForDocument(Document& document, const PlistValue& options) {
  Images images;
  if (!gather(document, options, images)) return {};
  return BitmapImageRep::TIFFRepresentationOfImageRepsInArray(images.reps, images.compression, images.factor);
}

bool SimpleTiffWriter::writeDocument(Document& document, const PlistValue& parameters) {
  const std::string path = parameters.objectForKey(SaveParameters::outputFileNameKey).asString();
  if (path.empty()) return false;
  Images images;
  if (!gather(document, parameters, images)) return false;
  // Encoded straight into the file: no second copy of the image in memory.
  return writeFileAtomicallyUsing(path, [&](int fd) {
    return TIFFImageCodec::writeImagesToFile(fd, images.reps, images.compression, images.factor);
  }, keepsBackup(parameters));
}
