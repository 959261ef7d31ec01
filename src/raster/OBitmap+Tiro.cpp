// OBitmap(Tiro): the class-wide archive compression and the archived form.
#include <QSizeF>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "raster/OBitmap.h"

namespace {

// Read afresh by each encodeWithCoder, so a change affects only archives written afterwards.
std::atomic<int> gArchiveCompression{NSTIFFCompressionLZW};

bool isCompressionCode(int code) {
  switch (code) {
    case NSTIFFCompressionNone:
    case NSTIFFCompressionCCITTFAX3:
    case NSTIFFCompressionCCITTFAX4:
    case NSTIFFCompressionLZW:
    case NSTIFFCompressionJPEG:
    case NSTIFFCompressionNEXT:
    case NSTIFFCompressionPackBits:
    case NSTIFFCompressionOldJPEG:
      return true;
    default:
      return false;
  }
}

// TIFF tells white from black, RGB and CMYK, but not calibrated from device.
int spaceKind(const std::string& space) {
  // Kinds are only compared with each other; 0 marks a name that initWithCoder will not convert
  // to.
  if (space == NSCalibratedWhiteColorSpace || space == NSDeviceWhiteColorSpace) return 1;
  if (space == NSCalibratedBlackColorSpace || space == NSDeviceBlackColorSpace) return 2;
  if (space == NSCalibratedRGBColorSpace || space == NSDeviceRGBColorSpace) return 3;
  if (space == NSDeviceCMYKColorSpace) return 4;
  return 0;
}

}  // namespace

void OBitmap::setUsesCompressionForArchiving(bool flag) {
  gArchiveCompression.store(flag ? NSTIFFCompressionLZW : NSTIFFCompressionNone);
}

namespace {
// A plain pointer that owns nothing: the zone must outlive the time it is set here.
std::atomic<HVZone*> gAllocationZone{nullptr};
}  // namespace

void OBitmap::setAllocationZone(HVZone* zone) { gAllocationZone.store(zone); }
HVZone* OBitmap::allocationZone() { return gAllocationZone.load(); }

int OBitmap::archiveCompression() { return gArchiveCompression.load(); }

// The order of these fields is the archive format, and initWithCoder must read them in the same
// order.
void OBitmap::encodeWithCoder(Archiver& coder) const {
  // The pixels at the archive's compression; the bitmap's own compression
  // follows, so a layer read back still saves the way it was read.
  const std::vector<uint8_t> tiff = TIFFRepresentationUsingCompression(archiveCompression(), 0);
  coder.encodeData(tiff.data(), tiff.size());
  coder.encodeDouble(size().width());
  coder.encodeDouble(size().height());
  coder.encodeString(colorSpaceName());
  coder.encodeInt(compression());
  coder.encodeFloat(compressionFactor());
}

// Every check comes before the first change to this object, so a false return leaves the bitmap as
// it was.
bool OBitmap::initWithCoder(Unarchiver& coder) {
  const std::vector<uint8_t> tiff = coder.decodeData();
  const double width = coder.decodeDouble();
  const double height = coder.decodeDouble();
  const std::string space = coder.decodeString();
  const int32_t code = coder.decodeInt();
  const float factor = coder.decodeFloat();
  if (coder.failed() || !isCompressionCode(code) || !std::isfinite(factor)) return false;
  // The negated comparison also rejects NaN, and isfinite rejects infinity.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return false;
  std::optional<BitmapImageRep> rep = BitmapImageRep::imageRepWithTIFFData(tiff.data(), tiff.size());
  // A bitmap already set up or inside an operation is refused, since its cached geometry or open
  // undo entry describes the old pixels.
  if (!rep || initialized() || undoOwner_) return false;
  if (rep->colorSpaceName() != space) {
    // Device RGB that comes back from the TIFF as calibrated RGB is given its archived name again;
    // white against black, or RGB against CMYK, means the fields disagree and fails.
    if (spaceKind(space) == 0 || spaceKind(space) != spaceKind(rep->colorSpaceName())) return false;
    rep = BitmapImageRep::withColorSpaceName(std::move(*rep), space);
    if (!rep) return false;
  }
  static_cast<BitmapImageRep&>(*this) = std::move(*rep);
  setSize(QSizeF(width, height));
  // Replaces whatever compression the TIFF brought along, which was the archive's and not the
  // bitmap's own.
  setCompression(code, factor);
  // Must follow the assignment, because the cached geometry has to describe the new pixels.
  setupBitmap();
  return true;
}

OV_REGISTER_ARCHIVABLE(OBitmap, 1)
