#pragma once
// TIFF reading and writing through libtiff for BitmapImageRep, keeping the
// file's own layout. libtiff never prints: its messages only mark a failure.
#include "platform/BitmapImageRep.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TIFFImageCodec {
 public:
  // Whether the bytes start like a TIFF file (either byte order, classic or big).
  static bool isTIFF(const uint8_t* bytes, size_t length);

  // Whether libtiff opens the data and reads its first directory.
  static bool canRead(const uint8_t* bytes, size_t length);

  // Every directory as a bitmap, or only the first; empty when the file is
  // damaged, of a layout the platform does not hold, or too large.
  static std::vector<BitmapImageRep> readFile(const std::string& path, bool firstOnly);
  static std::vector<BitmapImageRep> readData(const uint8_t* bytes, size_t length, bool firstOnly);
  // How many directories the file holds (libtiff stops at a loop); 0 when
  // it does not open.
  static int imageCountOfFile(const std::string& path);

  // TIFF data in the bitmap's layout; empty on failure.
  static std::vector<uint8_t> write(const BitmapImageRep& rep, int compression, float factor);
  // One file of several images, one directory each in the given order; empty
  // when there is none or any of them cannot be written.
  static std::vector<uint8_t> writeImages(const std::vector<const BitmapImageRep*>& reps, int compression,
                                          float factor);
  // The same bytes written to an open, empty file as they are encoded, from
  // the bitmaps' own rows (offsets count from the file's start; the
  // descriptor stays open). False when anything failed, a write included.
  static bool writeImagesToFile(int fd, const std::vector<const BitmapImageRep*>& reps, int compression,
                                float factor);

  // Planes for decoding into, left uninitialised (every byte gets written).
  static std::optional<BitmapImageRep> newRep(int pixelsWide, int pixelsHigh, int bitsPerSample, int samplesPerPixel,
                                              bool hasAlpha, bool isPlanar, const std::string& colorSpaceName,
                                              int bytesPerRow, int bitsPerPixel);

  // The libjpeg quality for a platform JPEG factor (1 best ... 255; 0 default).
  static int jpegQualityForFactor(float factor);
};
