#include "platform/QtImageCodec.h"

#include "platform/Color.h"

#include <QImage>
#include <QImageReader>

#include <bit>
#include <cstring>

namespace {

constexpr int kMaxImages = 4096;

// Qt gives every image the screen's resolution when the file names none;
// that default means 72 dpi here.
QSizeF pointSize(const QImage& image) {
  const int dx = image.dotsPerMeterX(), dy = image.dotsPerMeterY();
  const QImage probe(1, 1, QImage::Format_RGB32);
  if (dx <= 0 || dy <= 0 || (dx == probe.dotsPerMeterX() && dy == probe.dotsPerMeterY()))
    return QSizeF(image.width(), image.height());
  return QSizeF(image.width() * 72.0 / (dx * 0.0254), image.height() * 72.0 / (dy * 0.0254));
}

// 0 or 1 for opaque pure black or white, -1 otherwise.
int blackOrWhite(QRgb c) {
  if (qAlpha(c) != 255) return -1;
  if ((c & 0xffffff) == 0xffffff) return 1;
  if ((c & 0xffffff) == 0) return 0;
  return -1;
}

bool isOpaqueGreyTable(const QList<QRgb>& table) {
  if (table.isEmpty()) return false;
  for (QRgb c : table)
    if (qAlpha(c) != 255 || qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) return false;
  return true;
}

void storeBigEndian16(unsigned char* out, uint16_t v) {
  out[0] = uint8_t(v >> 8);
  out[1] = uint8_t(v);
}

std::optional<BitmapImageRep> fromMono(const QImage& image) {
  const QImage mono = image.format() == QImage::Format_MonoLSB ? image.convertToFormat(QImage::Format_Mono) : image;
  const QList<QRgb> table = mono.colorTable();
  if (table.size() != 2) return std::nullopt;
  const int v0 = blackOrWhite(table[0]), v1 = blackOrWhite(table[1]);
  if (v0 < 0 || v1 < 0) return std::nullopt;
  const int w = mono.width(), h = mono.height();
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 1, 1, false, false, NSCalibratedWhiteColorSpace);
  if (!rep) return std::nullopt;
  const int bytes = (w + 7) / 8;
  const uint8_t lastMask = uint8_t(0xff << ((8 - w % 8) % 8));
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = mono.constScanLine(y);
    uint8_t* dst = rep->bitmapData() + int64_t(y) * rep->bytesPerRow();
    for (int i = 0; i < bytes; ++i) {
      const uint8_t b = src[i];
      dst[i] = v0 == v1 ? (v0 ? 0xff : 0) : (v1 ? b : uint8_t(~b));
    }
    dst[bytes - 1] &= lastMask;
  }
  return rep;
}

std::optional<BitmapImageRep> fromGrey8(const QImage& grey) {
  const int w = grey.width(), h = grey.height();
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, 1, false, false, NSCalibratedWhiteColorSpace);
  if (!rep) return std::nullopt;
  for (int y = 0; y < h; ++y)
    std::memcpy(rep->bitmapData() + int64_t(y) * rep->bytesPerRow(), grey.constScanLine(y), size_t(w));
  return rep;
}

std::optional<BitmapImageRep> fromGrey16(const QImage& grey) {
  const int w = grey.width(), h = grey.height();
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 16, 1, false, false, NSCalibratedWhiteColorSpace);
  if (!rep) return std::nullopt;
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const uint16_t*>(grey.constScanLine(y));
    unsigned char* dst = rep->bitmapData() + int64_t(y) * rep->bytesPerRow();
    for (int x = 0; x < w; ++x) storeBigEndian16(dst + 2 * x, src[x]);
  }
  return rep;
}

// 16 bits per sample. Premultiplied here: Qt 6.4's conversion to
// RGBA64_Premultiplied multiplies the alpha by itself as well.
std::optional<BitmapImageRep> fromRGB16(const QImage& image, bool alpha) {
  const bool premultiplied = image.format() == QImage::Format_RGBA64_Premultiplied;
  const QImage src = premultiplied ? image : image.convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
  if (src.isNull()) return std::nullopt;
  const int w = src.width(), h = src.height(), spp = alpha ? 4 : 3;
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 16, spp, alpha, false, NSCalibratedRGBColorSpace);
  if (!rep) return std::nullopt;
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const uint16_t*>(src.constScanLine(y));
    unsigned char* out = rep->bitmapData() + int64_t(y) * rep->bytesPerRow();
    for (int x = 0; x < w; ++x, in += 4, out += 2 * spp) {
      const uint32_t a = in[3];
      for (int c = 0; c < spp; ++c) {
        uint32_t v = in[c];
        if (alpha && !premultiplied && c < 3) v = (v * a + 32767) / 65535;
        storeBigEndian16(out + 2 * c, uint16_t(v));
      }
    }
  }
  return rep;
}

std::optional<BitmapImageRep> fromRGB8(const QImage& image, bool alpha) {
  const QImage src = image.convertToFormat(alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
  if (src.isNull()) return std::nullopt;
  const int w = src.width(), h = src.height(), spp = alpha ? 4 : 3;
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, spp, alpha, false, NSCalibratedRGBColorSpace);
  if (!rep) return std::nullopt;
  for (int y = 0; y < h; ++y)
    std::memcpy(rep->bitmapData() + int64_t(y) * rep->bytesPerRow(), src.constScanLine(y), size_t(w) * size_t(spp));
  return rep;
}

}  // namespace

std::optional<BitmapImageRep> QtImageCodec::fromImage(const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
  // Qt's own conversions allocate too: refuse before they do.
  if (int64_t(image.width()) * image.height() * 8 > BitmapImageRep::kMaxBytes * 2) return std::nullopt;
  try {
    std::optional<BitmapImageRep> rep;
    switch (image.format()) {
      case QImage::Format_Mono:
      case QImage::Format_MonoLSB:
        rep = fromMono(image);
        if (!rep) rep = fromRGB8(image, image.hasAlphaChannel());
        break;
      case QImage::Format_Indexed8:
        if (isOpaqueGreyTable(image.colorTable()))
          rep = fromGrey8(image.convertToFormat(QImage::Format_Grayscale8));
        else
          rep = fromRGB8(image, image.hasAlphaChannel());
        break;
      case QImage::Format_Grayscale8:
        rep = fromGrey8(image);
        break;
      case QImage::Format_Grayscale16:
        rep = fromGrey16(image);
        break;
      case QImage::Format_RGBA64:
      case QImage::Format_RGBA64_Premultiplied:
        rep = fromRGB16(image, true);
        break;
      case QImage::Format_RGBX64:
        rep = fromRGB16(image, false);
        break;
      default:
        rep = fromRGB8(image, image.hasAlphaChannel());
        break;
    }
    if (rep) rep->setSize(pointSize(image));
    return rep;
  } catch (...) {
    return std::nullopt;
  }
}

bool QtImageCodec::canRead(QIODevice* device) {
  QImageReader reader(device);
  return reader.canRead();
}

std::vector<BitmapImageRep> QtImageCodec::read(QIODevice* device, bool firstOnly) {
  try {
    QImageReader reader(device);
    reader.setAllocationLimit(int(BitmapImageRep::kMaxBytes >> 20));
    if (!reader.canRead()) return {};
    const QSize announced = reader.size();
    if (announced.isValid() && int64_t(announced.width()) * announced.height() > BitmapImageRep::kMaxBytes / 3)
      return {};
    const int count = firstOnly ? 1 : std::min(kMaxImages, std::max(1, reader.imageCount()));
    std::vector<BitmapImageRep> out;
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
      QImage image;
      if (!reader.read(&image)) {
        if (i == 0) return {};
        break;
      }
      std::optional<BitmapImageRep> rep = fromImage(image);
      if (!rep) return {};
      total += int64_t(rep->bytesPerRow()) * rep->pixelsHigh() * rep->numberOfPlanes();
      if (total > BitmapImageRep::kMaxBytes) return {};
      out.push_back(std::move(*rep));
    }
    return out;
  } catch (...) {
    return {};
  }
}
