// Layer(Archiving): the archived form and the per-layer files of the folder form.
#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/layers/Layer.h"
#include "kit/MemoryManagement.h"
#include "platform/FileStamp.h"
#include "platform/TIFFImageCodec.h"
#include "raster/OBitmap.h"

namespace {

// The platform's TIFF compression codes a layer may be saved with.
constexpr int kCompressionCodes[] = {
    NSTIFFCompressionNone, NSTIFFCompressionCCITTFAX3, NSTIFFCompressionCCITTFAX4, NSTIFFCompressionLZW,
    NSTIFFCompressionJPEG, NSTIFFCompressionNEXT,      NSTIFFCompressionPackBits,  NSTIFFCompressionOldJPEG,
};

bool isCompressionCode(int code) {
  for (int c : kCompressionCodes)
    if (c == code) return true;
  return false;
}

// The original image travels as PNG: lossless, and read by Qt itself.
std::vector<uint8_t> pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}


}  // namespace

void Layer::encodeWithCoder(Archiver& coder) const {
  TransformObject::encodeWithCoder(coder);
  // A layer without pixels would read back as a damaged one.
  if (!bitmap_) return coder.fail();
  coder.encodeObject(bitmap_);
  // The transform object itself once more, so the stream holds a reference.
  coder.encodeObject(std::shared_ptr<const Archivable>(self(), &transform()));
  const bool hasOriginal = !originalRepresentation_.isNull();
  coder.encodeBool(hasOriginal);
  if (hasOriginal) {
    const std::vector<uint8_t> png = pngOf(originalRepresentation_);
    if (png.empty()) return coder.fail();
    coder.encodeData(png.data(), png.size());
  }
  coder.encodeFloat(qFactor_);
  coder.encodeInt(compression_);
}

bool Layer::initWithCoder(Unarchiver& coder) {
  if (!TransformObject::initWithCoder(coder)) return false;
  std::shared_ptr<OBitmap> bitmap = coder.decodeObject<OBitmap>();
  std::shared_ptr<HVAffineTransform> placement = coder.decodeObject<HVAffineTransform>();
  if (coder.failed() || !bitmap || !bitmap->isValid() || !placement) return false;
  QImage original;
  if (coder.decodeBool()) {
    const std::vector<uint8_t> png = coder.decodeData();
    if (coder.failed()) return false;
    original = QImage::fromData(png.data(), static_cast<int>(std::min<size_t>(png.size(), INT_MAX)), "PNG");
    if (original.isNull()) return false;
  }
  const float factor = coder.decodeFloat();
  const int32_t code = coder.decodeInt();
  if (coder.failed() || !std::isfinite(factor) || !isCompressionCode(code)) return false;

  TransformObject::setTransform(*placement);  // the one read second is kept
  bitmap_ = std::move(bitmap);
  originalRepresentation_ = std::move(original);
  qFactor_ = factor;
  compression_ = code;
  document_ = nullptr;
  alphaMask_ = false;
  setup();
  return true;
}

bool Layer::archiveToPath(const std::string& path, bool compressed) const {
  if (!bitmap_) return false;
  QSaveFile file(QString::fromStdString(path));  // a temporary beside the target, renamed when complete
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Encoded straight into the file, without the whole TIFF in memory.
  const std::vector<const BitmapImageRep*> reps{bitmap_.get()};
  if (!TIFFImageCodec::writeImagesToFile(file.handle(), reps,
                                         compressed ? NSTIFFCompressionLZW : NSTIFFCompressionNone, 0)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::shared_ptr<Layer> Layer::unarchiveFromPath(const std::string& path, HVZone* zone, Document* document) {
  try {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // Read, never mapped: a mapped file that shrinks meanwhile faults with SIGBUS.
    const std::optional<FileStamp> stamp = FileStamp::of(file.handle());
    if (!stamp || stamp->size <= 0) return nullptr;
    const qint64 size = stamp->size;
    std::shared_ptr<OBitmap> bitmap;
    const QByteArray head = file.peek(8);
    if (TIFFImageCodec::isTIFF(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()))) {
      // Decoded as the file is read (the reader checks the file stays the
      // same), so the file and its pixels are not both in memory.
      file.close();
      BitmapZoneScope inZone(zone);
      bitmap = OBitmap::imageRepWithTIFFFile(path);
    } else {
      FileStamp::opened(path);
      const QByteArray bytes = file.read(size);
      if (bytes.size() != size || !stamp->holdsFor(file.handle())) return nullptr;  // cut short or replaced
      BitmapZoneScope inZone(zone);
      bitmap = OBitmap::initWithData(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     static_cast<size_t>(bytes.size()));
    }
    if (!bitmap) return nullptr;
    auto layer = HVMakeSharedInZone<Layer>(zone);
    if (!layer->placeBitmap(std::move(bitmap), document, HVCenterPoint, QImage())) return nullptr;
    return layer;
  } catch (...) {
    return nullptr;
  }
}

OV_REGISTER_ARCHIVABLE(Layer, 1, TransformObject, GroupObject, BitmapHolder)
