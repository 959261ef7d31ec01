#pragma once
// The image types Qt's readers know (PNG, JPEG, GIF, BMP, PNM ...) for
// BitmapImageRep, each in the nearest layout of ours.
#include "platform/BitmapImageRep.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QSize>

class QtImageCodec {
 public:
  // Every image the data holds (every frame of an animation), or only the
  // first; empty when Qt cannot read it, it is too large, or it is cut short.
  static std::vector<BitmapImageRep> read(const uint8_t* bytes, size_t length, bool firstOnly);
  static bool canRead(const uint8_t* bytes, size_t length);
  // How many images the data holds as Qt's reader counts them; 0 when it
  // cannot read it.
  static int imageCount(const uint8_t* bytes, size_t length);
  static std::optional<BitmapImageRep> fromImage(const QImage& image);

  // Whether an image of that size, decoded in that format, can be loaded
  // within the per-bitmap cap: the decoded image, at most one converted copy
  // and the bitmap, each no larger than the decoded image, are all held at
  // once. An invalid size is not known yet and passes.
  static bool fitsTheCap(QSize size, QImage::Format format);

  // Qt's readers fill what is missing from a truncated BMP, GIF or JPEG and
  // call it a success; these formats are checked for their end first.
  // Other data answers true.
  static bool isComplete(const uint8_t* bytes, size_t length);
};
