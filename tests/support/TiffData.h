#pragma once
// Images as another program sends them: TIFF bytes.
#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/BitmapImageRep.h"
#include "platform/Color.h"

namespace testsupport {

// A flat opaque RGB image as uncompressed TIFF: width × height × 3 bytes and
// a header; empty when the size cannot be held.
inline QByteArray flatRGBTiff(int width, int height, uint8_t value) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, width, height, 8, 3, false, false,
                                                      NSDeviceRGBColorSpace);
  if (!rep) return {};
  std::fill(rep->bitmapData(), rep->bitmapData() + rep->bytesPerRow() * height, value);
  const std::vector<uint8_t> tiff = rep->TIFFRepresentation();
  return QByteArray(reinterpret_cast<const char*>(tiff.data()), qsizetype(tiff.size()));
}

}  // namespace testsupport
