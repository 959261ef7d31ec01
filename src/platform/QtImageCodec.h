#pragma once
// The image types Qt's readers know (PNG, JPEG, GIF, BMP, PNM ...) for
// BitmapImageRep, each in the nearest layout of ours.
#include "platform/BitmapImageRep.h"

#include <optional>
#include <vector>

class QIODevice;
class QImage;

class QtImageCodec {
 public:
  // Every image the device holds (every frame of an animation), or only the
  // first; empty when Qt cannot read it or it is too large.
  static std::vector<BitmapImageRep> read(QIODevice* device, bool firstOnly);
  static bool canRead(QIODevice* device);
  static std::optional<BitmapImageRep> fromImage(const QImage& image);
};
