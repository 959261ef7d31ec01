/*
 * Turns image data in memory, or a decoded QImage, into BitmapImageRep values by way of Qt. read()
 * checks that the bytes reach their format's end and that the announced size fits, then decodes
 * frame by frame and hands each frame to fromImage(). That picks a converter by pixel format:
 * black-and-white and grey images keep one sample per pixel, the rest become RGB of 8 or 16 bits
 * with premultiplied alpha. Failures and exceptions come back as empty results. The only shared
 * state is Qt's allocation limit, set once during static initialization.
 */
#include "platform/QtImageCodec.h"

#include "platform/Color.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int kMaxImages = BitmapImageRep::kMaxImages;

// Qt gives every image the screen's resolution when the file names none;
// that default means 72 dpi here.
QSizeF pointSize(const QImage& image) {
  const int dx = image.dotsPerMeterX(), dy = image.dotsPerMeterY();
  const QImage probe(1, 1, QImage::Format_RGB32);
  // Zero or negative densities would divide by zero or flip the size below, so they too count as
  // 72 dpi.
  if (dx <= 0 || dy <= 0 || (dx == probe.dotsPerMeterX() && dy == probe.dotsPerMeterY()))
    return QSizeF(image.width(), image.height());
  // 600 pixels at 11811 dots per metre: 11811 * 0.0254 is about 300 dpi, which gives 144 points.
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
  // Without this the loop would accept an empty table as grey.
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
  // Format_Mono has the leftmost pixel in the high bit, as the bitmap does, so whole bytes can be
  // carried over below.
  const QImage mono = image.format() == QImage::Format_MonoLSB ? image.convertToFormat(QImage::Format_Mono) : image;
  const QList<QRgb> table = mono.colorTable();
  if (table.size() != 2) return std::nullopt;
  const int v0 = blackOrWhite(table[0]), v1 = blackOrWhite(table[1]);
  // Any other pair of colours gives no result here; fromImage then takes the RGB path.
  if (v0 < 0 || v1 < 0) return std::nullopt;
  const int w = mono.width(), h = mono.height();
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 1, 1, false, false, NSCalibratedWhiteColorSpace);
  if (!rep) return std::nullopt;
  const int bytes = (w + 7) / 8;
  // Keeps the used bits of the last byte: width 10 shifts by 6 and gives 0xC0. The outer % 8 makes
  // width 16 shift by 0, not 8.
  const uint8_t lastMask = uint8_t(0xff << ((8 - w % 8) % 8));
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = mono.constScanLine(y);
    uint8_t* dst = rep->bitmapData() + int64_t(y) * rep->bytesPerRow();
    for (int i = 0; i < bytes; ++i) {
      const uint8_t b = src[i];
      // In the bitmap a set bit is white. Bits are copied when entry 1 is white and inverted when
      // it is black; two equal entries fill the row with that colour.
      dst[i] = v0 == v1 ? (v0 ? 0xff : 0) : (v1 ? b : uint8_t(~b));
    }
    // Inverting or filling also sets the bits past the width, so they are cleared again.
    dst[bytes - 1] &= lastMask;
  }
  return rep;
}

std::optional<BitmapImageRep> fromGrey8(const QImage& grey) {
  const int w = grey.width(), h = grey.height();
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, 1, false, false, NSCalibratedWhiteColorSpace);
  if (!rep) return std::nullopt;
  // Copied row by row because QImage pads its scanlines to 4 bytes and the bitmap may use another
  // row length.
  for (int y = 0; y < h; ++y)
    std::memcpy(rep->bitmapData() + int64_t(y) * rep->bytesPerRow(), grey.constScanLine(y), size_t(w));
  return rep;
}

std::optional<BitmapImageRep> fromGrey16(const QImage& grey) {
  const int w = grey.width(), h = grey.height();
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 16, 1, false, false, NSCalibratedWhiteColorSpace);
  if (!rep) return std::nullopt;
  for (int y = 0; y < h; ++y) {
    // QImage keeps 16-bit samples in host order; the bitmap wants the high byte first.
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
    // The input moves by four samples even without alpha, since RGBX64 carries an unused fourth
    // one.
    for (int x = 0; x < w; ++x, in += 4, out += 2 * spp) {
      const uint32_t a = in[3];
      for (int c = 0; c < spp; ++c) {
        uint32_t v = in[c];
        // Rounded to the nearest value. The largest sum, 65535 * 65535 + 32767, still fits 32
        // bits. Alpha itself (c == 3) stays as it is.
        if (alpha && !premultiplied && c < 3) v = (v * a + 32767) / 65535;
        storeBigEndian16(out + 2 * c, uint16_t(v));
      }
    }
  }
  return rep;
}

std::optional<BitmapImageRep> fromRGB8(const QImage& image, bool alpha) {
  const QImage src = image.convertToFormat(alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
  // A conversion that cannot get its memory gives a null image.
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
        // Two-colour images other than pure black and white, such as red on blue, end up here.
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
    // Taken from the source image, so every converter can ignore resolution.
    if (rep) rep->setSize(pointSize(image));
    return rep;
  } catch (...) {
    return std::nullopt;
  }
}

namespace {

// Built from single bytes, so neither alignment nor host order matters; the caller checks the
// bounds.
uint32_t le16(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8; }
uint32_t le32(const uint8_t* b) { return le16(b) | le16(b + 2) << 16; }
uint32_t be32(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

// Chunks up to IEND.
bool completePNG(const uint8_t* b, size_t n) {
  // Starts behind the 8-byte signature. Each chunk has 12 bytes besides its data (length, type,
  // checksum): a 13-byte header chunk at 8 leads to 33. Checksums are not verified.
  size_t at = 8;
  while (at + 12 <= n) {
    const uint64_t length = be32(b + at);
    if (std::memcmp(b + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

// Blocks up to the trailer.
bool completeGIF(const uint8_t* b, size_t n) {
  if (n < 13) return false;
  size_t at = 13;
  // The low three bits give the table size: 7 means 2 << 7 = 256 entries of 3 bytes, 768 in all.
  if (b[10] & 0x80) at += 3u * (2u << (b[10] & 7));
  // Expects `at` on a sub-block's length byte and leaves it behind the zero that ends the list;
  // false when the data ends first.
  auto skipSubBlocks = [&]() {
    while (at < n && b[at] != 0) at += 1u + b[at];
    if (at >= n) return false;
    ++at;
    return true;
  };
  while (at < n) {
    const uint8_t kind = b[at];
    if (kind == 0x3B) return true;
    if (kind == 0x21) {
      // Steps over the introducer and the label; what follows is a list of sub-blocks.
      at += 2;
      if (!skipSubBlocks()) return false;
    } else if (kind == 0x2C) {
      if (at + 10 > n) return false;
      const uint8_t flags = b[at + 9];
      at += 10;
      if (flags & 0x80) at += 3u * (2u << (flags & 7));
      at += 1;  // LZW minimum code size
      if (!skipSubBlocks()) return false;
    } else {
      return false;
    }
  }
  return false;
}

// An end-of-image marker after the first scan (entropy-coded data never
// holds FF D9).
bool completeJPEG(const uint8_t* b, size_t n) {
  size_t at = 2;
  while (at + 4 <= n) {  // marker segments up to the first scan
    if (b[at] != 0xFF) return false;
    const uint8_t marker = b[at + 1];
    // Extra FF bytes may pad the space before a marker.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD9) return true;
    const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
    // The length counts its own two bytes but not the marker. Jumping whole segments also skips
    // the end marker of a thumbnail embedded in one.
    at += 2 + length;
    if (marker == 0xDA) break;
  }
  for (; at + 1 < n; ++at)
    if (b[at] == 0xFF && b[at + 1] == 0xD9) return true;
  return false;
}

// The pixel array as long as the header says; run-length data up to its
// end-of-bitmap code.
bool completeBMP(const uint8_t* b, size_t n) {
  if (n < 26) return false;
  const uint64_t offset = le32(b + 10);
  const uint32_t header = le32(b + 14);
  int64_t w, h;
  uint32_t bpp, compression = 0;
  if (header == 12) {
    w = le16(b + 18), h = le16(b + 20), bpp = le16(b + 24);
  } else {
    // The longer header is read up to byte 33, the end of the compression field.
    if (n < 34) return false;
    w = int32_t(le32(b + 18)), h = int32_t(le32(b + 22)), bpp = le16(b + 28), compression = le32(b + 30);
  }
  if (w <= 0 || h == 0 || offset > n) return false;
  // A negative height means rows stored from the top down; only the number of rows counts here.
  if (h < 0) h = -h;
  if (compression == 1 || compression == 2) {  // RLE8, RLE4
    size_t at = size_t(offset);
    while (at + 2 <= n) {
      const uint8_t count = b[at], value = b[at + 1];
      at += 2;
      // A non-zero count is a run and is complete with its two bytes; zero introduces an escape
      // code.
      if (count != 0) continue;
      if (value == 1) return true;
      if (value == 2) {
        at += 2;
      } else if (value > 2) {
        // Literal pixels, padded to an even byte count: 5 pixels in RLE4 take 3 bytes plus 1 of
        // padding.
        const size_t bytes = compression == 1 ? value : (value + 1u) / 2;
        at += bytes + (bytes & 1);
      }
    }
    return false;
  }
  if (compression != 0 && compression != 3 && compression != 6) return true;  // left to Qt
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, so 32 bytes.
  const uint64_t row = ((uint64_t(w) * bpp + 31) / 32) * 4;
  return offset + row * uint64_t(h) <= n;
}

// Wraps the caller's memory without a copy; it must stay valid while the result is in use.
QByteArray rawBytes(const uint8_t* bytes, size_t length) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(length));
}

}  // namespace

bool QtImageCodec::isComplete(const uint8_t* b, size_t n) {
  if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return completePNG(b, n);
  if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return completeGIF(b, n);
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return completeJPEG(b, n);
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return completeBMP(b, n);
  return true;
}

namespace {

// Qt refuses to allocate a decoded image beyond a third of the per-bitmap cap
// (the decoded image, a converted copy and the bitmap are held at once),
// wherever it decodes one (QImage::fromData included), from the start. Some
// readers announce a narrower format than they decode into (GIF: indexed,
// decoded as 32 bits), so the announced size alone does not bound it.
[[maybe_unused]] const bool qtAllocationsLimited = [] {
  // Qt counts this limit in MiB, and 0 would switch it off, so kMaxBytes / 3 must stay at 1 MiB or
  // more.
  QImageReader::setAllocationLimit(int((BitmapImageRep::kMaxBytes / 3) >> 20));
  return true;
}();


}  // namespace

bool QtImageCodec::fitsTheCap(QSize size, QImage::Format format) {
  if (!size.isValid()) return true;  // the reader finds out while decoding, under Qt's limit
  // An unknown format is taken as 32 bits. The minimum of 8 keeps one-bit images from counting as
  // 0 bytes after the division.
  const int depth = format == QImage::Format_Invalid ? 32 : std::max(8, int(QImage::toPixelFormat(format).bitsPerPixel()));
  const int64_t decoded = int64_t(size.width()) * size.height() * (depth / 8);
  return decoded <= BitmapImageRep::kMaxBytes / 3;
}

bool QtImageCodec::canRead(const uint8_t* bytes, size_t length) {
  if (!bytes || length == 0 || !isComplete(bytes, length)) return false;
  QBuffer buffer;
  buffer.setData(rawBytes(bytes, length));
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer);
  // Looks at the format only; decoding may still fail in read().
  return reader.canRead();
}

int QtImageCodec::imageCount(const uint8_t* bytes, size_t length) {
  if (!bytes || length == 0 || !isComplete(bytes, length)) return 0;
  QBuffer buffer;
  buffer.setData(rawBytes(bytes, length));
  if (!buffer.open(QIODevice::ReadOnly)) return 0;
  QImageReader reader(&buffer);
  if (!reader.canRead()) return 0;
  // Qt answers 0 for formats that do not tell a count. Unlike in read(), the number is not capped
  // at kMaxImages.
  return std::max(1, reader.imageCount());
}

std::vector<BitmapImageRep> QtImageCodec::read(const uint8_t* bytes, size_t length, bool firstOnly) {
  if (!bytes || length == 0 || !isComplete(bytes, length)) return {};
  try {
    QBuffer buffer;
    buffer.setData(rawBytes(bytes, length));
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    if (!reader.canRead()) return {};
    // Refuses by the announced size before any pixel is decoded.
    if (!fitsTheCap(reader.size(), reader.imageFormat())) return {};
    const int count = firstOnly ? 1 : std::min(kMaxImages, std::max(1, reader.imageCount()));
    std::vector<BitmapImageRep> out;
    // The frames of one file together stay within the cap of one bitmap.
    const BitmapImageRep::ReadBudget pages;
    for (int i = 0; i < count; ++i) {
      QImage image;
      if (!reader.read(&image)) {
        // A first frame that fails gives nothing; a later one ends the list and the frames before
        // it are kept.
        if (i == 0) return {};
        break;
      }
      // Checked again with the real format, which can be wider than the announced one. Here a
      // failure drops the earlier frames too.
      if (!fitsTheCap(image.size(), image.format())) return {};
      std::optional<BitmapImageRep> rep = fromImage(image);
      if (!rep) return {};
      out.push_back(std::move(*rep));
    }
    return out;
  } catch (...) {
    return {};
  }
}
