/*
 * Holds the buffer's pixel memory and clip, fills the canvas pattern and hands the pixels on to Qt
 * or to a bitmap. The constructor allocates zeroed memory and opens the clip to the full size; the
 * copy constructor builds on it. The clip counts y upwards while memory rows run downwards, so
 * clear and drawAt both flip it, with maxY_ giving the topmost row. image and openStepBitmap share
 * the memory, so later drawing shows through both, but only the bitmap also shares its ownership.
 */
#include "raster/HVDisplayBitmap.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <new>

#include "raster/HVBitmap.h"

namespace {

constexpr std::align_val_t kAlignment{64};

// floor or ceil results as ints within [lo, hi]; NaN gives `otherwise`.
int clampToInt(double v, int lo, int hi, int otherwise) {
  // NaN fails both comparisons below and would reach the cast, so it is handled first.
  if (std::isnan(v)) return otherwise;
  return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}

}  // namespace

HVDisplayBitmap::HVDisplayBitmap(int pixelsWide, int pixelsHigh, bool /*hasAlpha*/)
    : pixelsWide_(pixelsWide < 1 ? 1 : pixelsWide), pixelsHigh_(pixelsHigh < 1 ? 1 : pixelsHigh) {
  // Rounds the row up to a multiple of 16 bytes: 5 pixels need 20 bytes and get 32.
  const int64_t bpr = (int64_t(pixelsWide_) * 4 + 15) / 16 * 16;
  const int64_t bytes = bpr * pixelsHigh_;
  if (bpr > kMaxBytes || bytes > kMaxBytes) throw std::bad_alloc();
  bytesPerRow_ = static_cast<int>(bpr);
  auto* memory = static_cast<unsigned char*>(::operator new(size_t(bytes), kAlignment));
  std::memset(memory, 0, size_t(bytes));
  // Memory from the aligned operator new must be released with the same alignment, which the
  // default deleter would not do.
  data_ = std::shared_ptr<unsigned char[]>(memory, [](unsigned char* p) { ::operator delete(p, kAlignment); });
  resetClippingRectangle();
}

std::shared_ptr<HVDisplayBitmap> HVDisplayBitmap::initWithPixelSize(int pixelsWide, int pixelsHigh, bool hasAlpha) {
  // Catches the size limit and a failed allocation alike, as both arrive as std::bad_alloc.
  try {
    return std::make_shared<HVDisplayBitmap>(pixelsWide, pixelsHigh, hasAlpha);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

HVDisplayBitmap::HVDisplayBitmap(const HVDisplayBitmap& o) : HVDisplayBitmap(o.pixelsWide_, o.pixelsHigh_) {
  // Equal sizes give equal row lengths, so one copy covers all rows, padding included. The clip is
  // copied afterwards because the delegated constructor has reset it.
  std::memcpy(data_.get(), o.data_.get(), size_t(bytesPerRow_) * size_t(pixelsHigh_));
  minX_ = o.minX_, minY_ = o.minY_, maxX_ = o.maxX_, maxY_ = o.maxY_;
  accurate_ = o.accurate_;
}

void HVDisplayBitmap::setClippingRectangle(const QRectF& r) {
  // Minima at least 0 and maxima at most size − 1; one outside the buffer
  // on the far side leaves the clip empty. Unreadable values empty it too.
  minX_ = clampToInt(std::floor(r.x()), 0, pixelsWide_, pixelsWide_);
  minY_ = clampToInt(std::floor(r.y()), 0, pixelsHigh_, pixelsHigh_);
  // Every pixel the rectangle touches is included: x 2.5 with width 3 ends at 5.5, giving columns
  // 2 to 5.
  maxX_ = clampToInt(std::ceil(r.x() + r.width()) - 1, -1, pixelsWide_ - 1, -1);
  maxY_ = clampToInt(std::ceil(r.y() + r.height()) - 1, -1, pixelsHigh_ - 1, -1);
}

void HVDisplayBitmap::resetClippingRectangle() {
  minX_ = minY_ = 0;
  maxX_ = pixelsWide_ - 1;
  maxY_ = pixelsHigh_ - 1;
}

QRectF HVDisplayBitmap::clippingRectangle() const {
  // Passing this rectangle back to setClippingRectangle restores the same bounds, so a caller can
  // save and restore the clip. An empty clip may give a zero or negative size.
  return QRectF(minX_, minY_, maxX_ - minX_ + 1, maxY_ - minY_ + 1);
}

namespace {

// A colour as one premultiplied buffer pixel.
std::array<unsigned char, 4> premultipliedPixel(const Color& color) {
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  const auto byte = [](float v) {
    const double b = std::floor(0.5 + double(v) * 255);
    return static_cast<unsigned>(b < 0 || std::isnan(b) ? 0 : b > 255 ? 255 : b);
  };
  const unsigned a = byte(rgb.alpha());
  // The products are truncated, yet an opaque colour keeps its bytes exactly, since b * 255 / 255
  // is b.
  return {static_cast<unsigned char>(byte(rgb.redComponent()) * a / 255),
          static_cast<unsigned char>(byte(rgb.greenComponent()) * a / 255),
          static_cast<unsigned char>(byte(rgb.blueComponent()) * a / 255), static_cast<unsigned char>(a)};
}

}  // namespace

void HVDisplayBitmap::clear(const Color& color1, const Color& color2) {
  if (clipIsEmpty()) return;
  const auto c1 = premultipliedPixel(color1), c2 = premultipliedPixel(color2);
  // In a buffer 100 high, clip rows 10 to 29 become memory rows 70 to 89.
  const int first = pixelsHigh_ - 1 - maxY_, last = pixelsHigh_ - 1 - minY_;
  const size_t spanBytes = size_t(maxX_ - minX_ + 1) * 4;
  for (int m = first; m <= last; ++m) {
    unsigned char* row = data_.get() + ptrdiff_t(m) * bytesPerRow_ + ptrdiff_t(minX_) * 4;
    // The pattern repeats every 32 rows: paint 33, copy the rest.
    if (m > first + 32) {
      // The source is at least row first + 1, which is already painted and covers the same
      // columns.
      std::memcpy(row, row - ptrdiff_t(32) * bytesPerRow_, spanBytes);
      continue;
    }
    // Bit 4 of the row and the column decides: where they differ the square takes color1,
    // otherwise color2, which is therefore the colour of the top-left square.
    for (int x = minX_; x <= maxX_; ++x, row += 4) std::memcpy(row, ((m ^ x) & 16) ? c1.data() : c2.data(), 4);
  }
}

void HVDisplayBitmap::clear() {
  clear(Color::calibratedRGB(1.0f, 0.7804f, 0.3294f, 1.0f), Color::calibratedRGB(1.0f, 0.5843f, 0.0f, 1.0f));
}

QImage HVDisplayBitmap::image() const {
  return QImage(data_.get(), pixelsWide_, pixelsHigh_, bytesPerRow_, QImage::Format_RGBA8888_Premultiplied);
}

void HVDisplayBitmap::drawAt(QPainter& painter, QPointF topLeft) const {
  if (clipIsEmpty()) return;
  // Qt counts rows from the top, hence the flipped y. Source and target have the same size, so the
  // painter is asked for no scaling of its own.
  const QRectF source(minX_, pixelsHigh_ - 1 - maxY_, maxX_ - minX_ + 1, maxY_ - minY_ + 1);
  painter.drawImage(source.translated(topLeft), image(), source);
}

std::shared_ptr<HVBitmap> HVDisplayBitmap::openStepBitmap() const {
  unsigned char* planes[BitmapImageRep::kMaxPlanes] = {data_.get()};
  // The last argument shares the reference count of data_ while pointing at the raw bytes, which
  // is how the bitmap can outlive this buffer.
  return HVBitmap::initWithBitmapDataPlanes(planes, pixelsWide_, pixelsHigh_, 8, 4, true, false,
                                            NSCalibratedRGBColorSpace, bytesPerRow_, 32,
                                            std::shared_ptr<const void>(data_, data_.get()));
}

std::vector<uint8_t> HVDisplayBitmap::TIFFRepresentationUsingCompression(int compression, float factor,
                                                                         QSizeF size) const {
  const std::shared_ptr<HVBitmap> bitmap = openStepBitmap();
  if (!bitmap) return {};
  // The size is set on the temporary wrapper, not on this buffer.
  bitmap->setSize(size);
  return bitmap->TIFFRepresentationUsingCompression(compression, factor);
}
