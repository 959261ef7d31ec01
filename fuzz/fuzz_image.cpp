// Image data from outside: TIFF through libtiff, the other types through
// Qt's readers. Every bitmap that loads is read row by row in its own
// layout and written back as TIFF, which must read again.
#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/PixelRow.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static std::unique_ptr<QGuiApplication> app(new QGuiApplication(*argc, *argv));
  return 0;
}

namespace {

void readEveryRow(HVBitmap& b) {
  b.setupBitmap();
  const HVBitmap::Cache& c = b.cache();
  if (int64_t(c.pixelsWide) * c.pixelsHigh > (1 << 20)) return;
  if (c.space == NSDeviceCMYKColorSpace) {
    std::vector<CMYKAPixel> row(static_cast<size_t>(c.pixelsWide));
    for (int y = 0; y < c.pixelsHigh; ++y)
      HVGetRowCMYKA(c.data, row.data(), 0, y, c.pixelsWide, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
  } else {
    std::vector<RGBAPixel> row(static_cast<size_t>(c.pixelsWide));
    for (int y = 0; y < c.pixelsHigh; ++y)
      HVGetRowRGBA(c.data, row.data(), 0, y, c.pixelsWide, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HVBitmap::canInitWithData(data, size);
  for (const std::shared_ptr<HVBitmap>& b : HVBitmap::imageRepsWithData(data, size)) {
    if (b->canCompact()) std::abort();  // loaders answer packed pixels only
    readEveryRow(*b);
    if (int64_t(b->pixelsWide()) * b->pixelsHigh() <= (1 << 16)) {
      const std::vector<uint8_t> tiff = b->TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 0);
      if (tiff.empty() || !HVBitmap::imageRepWithData(tiff)) std::abort();
    }
  }
  if (std::shared_ptr<HVBitmap> first = HVBitmap::imageRepWithData(data, size)) readEveryRow(*first);
  return 0;
}
