#pragma once
// The off-screen buffer in which document windows, the display cache and
// previews compose what the user sees: cleared to the canvas pattern, each
// visible layer laid over it through its placement and the view's zoom,
// frames and handles drawn on top, and the part inside the clip rectangle
// painted to the screen in one call.
//
// Pixels are four bytes R, G, B, A in memory order, premultiplied, rows from
// the top of the image down, each row padded to 16 bytes. That is Qt's
// QImage::Format_RGBA8888_Premultiplied, so image() and drawAt() hand the
// memory to Qt as it is.
//
// Buffer coordinates: pixel (x, y) covers [x, x + 1) × [y, y + 1), y up from
// the bottom row (memory row pixelsHigh − 1 − y). Mappings take bitmap
// pixels (y up as well) to buffer pixels.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Color.h"

class HVAffineTransform;
class HVBitmap;

// A span function (HVBitmapAffineFunctions.h).
using HVAffineSpanFunction = void (*)(const HVBitmap* bitmap, double x, double y, double dx, double dy, int count,
                                      unsigned char* pixels);
class QImage;
class QPainter;

class HVDisplayBitmap {
 public:
  // No buffer may hold more bytes than this.
  static constexpr int64_t kMaxBytes = int64_t(1) << 30;

  // Sizes below 1 become 1; the clip is the whole buffer and the pixels are
  // transparent black. The buffer always has alpha: the flag is not kept.
  // Throws std::bad_alloc for a buffer above kMaxBytes.
  HVDisplayBitmap(int pixelsWide, int pixelsHigh, bool hasAlpha = false);
  // The same, answering nothing when the buffer would be too large.
  static std::shared_ptr<HVDisplayBitmap> initWithPixelSize(int pixelsWide, int pixelsHigh, bool hasAlpha = false);
  // copyWithZone: the copy has its own pixels.
  HVDisplayBitmap(const HVDisplayBitmap& other);
  HVDisplayBitmap& operator=(const HVDisplayBitmap&) = delete;
  std::shared_ptr<HVDisplayBitmap> copy() const { return std::make_shared<HVDisplayBitmap>(*this); }

  int pixelsWide() const { return pixelsWide_; }
  int pixelsHigh() const { return pixelsHigh_; }
  int bytesPerRow() const { return bytesPerRow_; }
  int bytesPerPixel() const { return 4; }
  unsigned char* bitmapData() const { return data_.get(); }
  bool hasAlpha() const { return true; }

  // The clip as inclusive pixel bounds, each clamped into the buffer; an
  // empty clip makes every drawing method do nothing.
  void setClippingRectangle(const QRectF& rect);
  void resetClippingRectangle();
  QRectF clippingRectangle() const;
  bool clipIsEmpty() const { return minX_ > maxX_ || minY_ > maxY_; }

  // Stored and answered; no drawing depends on it.
  void setAccurateMode(bool flag) { accurate_ = flag; }
  bool accurateMode() const { return accurate_; }

  // Fills the clip with squares of 16 pixels anchored at the buffer's
  // top-left corner, whatever the clip.
  void clear(const Color& color1, const Color& color2);
  // The canvas pattern: (255, 199, 84) and (255, 149, 0), opaque.
  void clear();

  // The whole buffer as a Qt image over the same memory (no copy); valid
  // while the buffer lives.
  QImage image() const;
  // Paints the clip part with one drawImage. `topLeft` is where the
  // buffer's top-left corner lies in the painter's coordinates (Qt's, y
  // down); the clip part lands where it lies in the buffer.
  void drawAt(QPainter& painter, QPointF topLeft) const;
  void draw(QPainter& painter) const { drawAt(painter, QPointF(0, 0)); }

  // An 8-bit meshed calibrated RGBA bitmap over the same memory (no copy);
  // it keeps the pixel memory alive as long as it lives.
  std::shared_ptr<HVBitmap> openStepBitmap() const;
  // Its TIFF data at the given size in points; empty on failure.
  std::vector<uint8_t> TIFFRepresentationUsingCompression(int compression, float factor, QSizeF size) const;

  // --- HVDisplayBitmap(BitmapCompositingOver) ---
  // The bitmap over the buffer through `mapping` (bitmap pixels to buffer
  // pixels), sampling each buffer pixel's lower-left corner.
  void compositeOver(HVBitmap& bitmap, const HVAffineTransform& mapping);
  // At three-quarter strength (layers being dragged).
  void fadeOver(HVBitmap& bitmap, const HVAffineTransform& mapping);
  // The bitmap's alpha as opaque grey.
  void maskOver(HVBitmap& bitmap, const HVAffineTransform& mapping);
  // Bilinear; a pure translation composites exactly as compositeOver.
  void interpolateOver(HVBitmap& bitmap, const HVAffineTransform& mapping);
  // The outline (frame) and the eight handles (knobs) of a layer of the
  // bitmap's size, each with a shadow one pixel right and down.
  void drawFrame(bool frame, bool knobs, const HVBitmap& layer, const HVAffineTransform& mapping);
  // The run loop beneath the modes, with the caller's span function: each
  // buffer row of the clip trimmed to the pixels whose samples lie inside
  // the bitmap, then one call. `centres`: the span samples pixel centres
  // and reads one pixel further out (bilinear). Nothing is reduced.
  void layOverWith(HVBitmap& bitmap, const HVAffineTransform& mapping, HVAffineSpanFunction span, bool centres);

  // --- HVDisplayBitmap(HVDisplayBitmapLineDrawing) ---
  // A line of the given thickness, as a filled quadrilateral.
  void drawLine(QPointF p1, QPointF p2, double thickness, const Color& color);
  // A convex polygon; `points` holds count + 1 points, the last equal to
  // the first. Half-transparent colours are laid over the pixels.
  void drawPolygon(const QPointF* points, int count, const Color& color);
  // One row of such a polygon in the premultiplied pixel `color`.
  void scanline(int row, const QPointF* points, int count, const unsigned char* color);

 private:
  enum class Mode { Composite, Fade, Mask, Interpolate };
  void layOver(HVBitmap& bitmap, const HVAffineTransform& mapping, Mode mode);
  unsigned char* pixelAt(int x, int y) const {
    return data_.get() + static_cast<ptrdiff_t>(pixelsHigh_ - 1 - y) * bytesPerRow_ + static_cast<ptrdiff_t>(x) * 4;
  }

  std::shared_ptr<unsigned char[]> data_;  // shared with bitmaps made by openStepBitmap
  int bytesPerRow_ = 0;
  int pixelsWide_ = 1;
  int pixelsHigh_ = 1;
  int minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  bool accurate_ = false;
};
