#include "raster/OBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/BitmapUndoEntry.h"

namespace {

// The row functions of one pixel kind over a bitmap's cached geometry.
template <class Pixel>
struct Rows;

template <>
struct Rows<RGBAPixel> {
  static void get(const HVBitmap::Cache& c, RGBAPixel* p, int x, int row, int n) {
    HVGetRowRGBA(c.data, p, x, row, n, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
  }
  static void put(const HVBitmap::Cache& c, const RGBAPixel* p, int x, int row, int n) {
    HVPutRowRGBA(c.data, p, x, row, n, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
  }
  static bool saved(const BitmapShard& s, RGBAPixel* p, int x, int y, int n) { return s.getRGBAPixel(p, x, y, n); }
};

template <>
struct Rows<CMYKAPixel> {
  static void get(const HVBitmap::Cache& c, CMYKAPixel* p, int x, int row, int n) {
    HVGetRowCMYKA(c.data, p, x, row, n, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
  }
  static void put(const HVBitmap::Cache& c, const CMYKAPixel* p, int x, int row, int n) {
    HVPutRowCMYKA(c.data, p, x, row, n, c.bpr, c.bps, c.spp, c.space, c.planar);
  }
  static bool saved(const BitmapShard& s, CMYKAPixel* p, int x, int y, int n) { return s.getCMYKAPixel(p, x, y, n); }
};

template <>
struct Rows<RGB8Pixel> {
  static RGB8Layout layout(const HVBitmap::Cache& c) { return HVRGB8LayoutOf(c.bps, c.spp, c.space, c.planar, c.alpha); }
  static void get(const HVBitmap::Cache& c, RGB8Pixel* p, int x, int row, int n) {
    HVGetRowRGB8(c.data, p, x, row, n, c.bpr, layout(c));
  }
  static void put(const HVBitmap::Cache& c, const RGB8Pixel* p, int x, int row, int n) {
    HVPutRowRGB8(c.data, p, x, row, n, c.bpr, layout(c));
  }
  static bool saved(const BitmapShard& s, RGB8Pixel* p, int x, int y, int n) { return s.getRGB8Pixel(p, x, y, n); }
};

// Writes compare at most this many pixels at a time, in a fixed buffer.
constexpr int kChunk = 256;

}  // namespace

OBitmap::OBitmap() : HVBitmap(BitmapImageRep()) {}

OBitmap::OBitmap(BitmapImageRep&& rep, std::shared_ptr<const void> reference)
    : HVBitmap(std::move(rep), std::move(reference)) {
  // Set up before anyone can share the bitmap: later accesses only read the cache.
  if (isValid()) setupBitmap();
}

OBitmap::OBitmap(const OBitmap& other)
    : HVBitmap(other), PixelDestination(), Archivable(), std::enable_shared_from_this<OBitmap>() {
  if (isValid()) setupBitmap();
}

OBitmap::~OBitmap() {
  // An operation never ended goes with the bitmap, before its zone does.
  undo_.store(nullptr, std::memory_order_release);
  undoOwner_.reset();
  // A bitmap made with allocWithDedicatedZone gives its zone back.
  HVRecycleZoneCreatedForObject(HVZone::zoneOf(this), this);
}

std::shared_ptr<HVBitmap> OBitmap::bitmapOfSameClass(BitmapImageRep&& rep) const {
  return newInstance<OBitmap>(std::move(rep), nullptr);
}

template <class Pixel>
void OBitmap::getPixels(Pixel* pixels, int x, int y, int count) {
  const Cache& c = ready();
  const int row = c.pixelsHigh - 1 - y;
  const BitmapUndoEntry* undo = undo_.load(std::memory_order_acquire);
  if (!undo) {
    Rows<Pixel>::get(c, pixels, x, row, count);
    return;
  }
  // Piece by piece along the tiles: a saved tile answers the pixels from
  // before the operation.
  const int tileWidth = undo->tileWidth();
  int cell = (y / undo->tileHeight()) * undo->tilesWide() + x / tileWidth;
  int n = std::min(count, tileWidth - x % tileWidth);
  while (count > 0) {
    // A tile whose scratch file fails to read answers what the bitmap holds.
    const BitmapShard* shard = undo->shardAt(cell);
    if (!shard || !Rows<Pixel>::saved(*shard, pixels, x, y, n)) Rows<Pixel>::get(c, pixels, x, row, n);
    pixels += n;
    x += n;
    count -= n;
    ++cell;
    n = std::min(count, tileWidth);
  }
}

template <class Pixel>
void OBitmap::putPixels(const Pixel* pixels, int x, int y, int count) {
  const Cache& c = ready();
  const int row = c.pixelsHigh - 1 - y;
  BitmapUndoEntry* undo = undo_.load(std::memory_order_acquire);
  if (!undo) {
    Rows<Pixel>::put(c, pixels, x, row, count);
    pixelsChanged(y, 1);
    return;
  }
  // Save and write only the stretches that change, in saved tiles too: a
  // pixel the operation leaves as it reads keeps its stored bytes, so the
  // result does not depend on the order in which rows are written.
  Pixel current[kChunk];
  for (int start = 0; start < count; start += kChunk) {
    const int n = std::min(kChunk, count - start);
    const Pixel* wanted = pixels + start;
    Rows<Pixel>::get(c, current, x + start, row, n);
    int i = 0;
    while (i < n) {
      while (i < n && std::memcmp(&current[i], &wanted[i], sizeof(Pixel)) == 0) ++i;
      if (i == n) break;
      int j = i + 1;
      while (j < n && std::memcmp(&current[j], &wanted[j], sizeof(Pixel)) != 0) ++j;
      undo->createShardRow(x + start + i, y, j - i);
      Rows<Pixel>::put(c, wanted + i, x + start + i, row, j - i);
      i = j;
    }
  }
  pixelsChanged(y, 1);
}

void OBitmap::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { getPixels(pixels, x, y, count); }
void OBitmap::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { getPixels(pixels, x, y, count); }
void OBitmap::putRGBAPixel(const RGBAPixel* pixels, int x, int y, int count) { putPixels(pixels, x, y, count); }
void OBitmap::putCMYKAPixel(const CMYKAPixel* pixels, int x, int y, int count) { putPixels(pixels, x, y, count); }

RGB8Layout OBitmap::rgb8Layout() { return isValid() ? Rows<RGB8Pixel>::layout(ready()) : RGB8Layout::None; }

void OBitmap::getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) { getPixels(pixels, x, y, count); }
void OBitmap::putRGB8Pixel(const RGB8Pixel* pixels, int x, int y, int count) { putPixels(pixels, x, y, count); }

double OBitmap::dpi() {
  const QSizeF points = size();
  // A bitmap without a size in points is taken at 72 dpi rather than divided by zero.
  if (!(points.width() > 0) || !(points.height() > 0)) return 72.0;
  return 36.0 * (pixelsHigh() / points.height() + pixelsWide() / points.width());
}

void OBitmap::setDpi(double dpi) {
  if (!(dpi > 0) || !std::isfinite(dpi)) return;
  setSize(QSizeF(pixelsWide() * 72.0 / dpi, pixelsHigh() * 72.0 / dpi));
}

Color OBitmap::colorAt(QPointF point) {
  if (!isValid()) return Color();
  const Cache& c = ready();
  auto clamp = [](double v, int size) {
    v = std::floor(v);
    if (!(v > 0)) return 0;  // NaN too
    return v >= size - 1 ? size - 1 : static_cast<int>(v);
  };
  const int x = clamp(point.x(), c.pixelsWide);
  const int row = c.pixelsHigh - 1 - clamp(point.y(), c.pixelsHigh);
  constexpr float k = 1.0f / 255.0f;
  if (isCMYKA()) {
    CMYKAPixel p;
    Rows<CMYKAPixel>::get(c, &p, x, row, 1);
    return Color::deviceCMYK(p.c * k, p.m * k, p.y * k, p.k * k, p.a * k);
  }
  RGBAPixel p;
  Rows<RGBAPixel>::get(c, &p, x, row, 1);
  return Color::calibratedRGB(p.r * k, p.g * k, p.b * k, p.a * k);
}

void OBitmap::beginOperation() {
  if (undoOwner_) return;  // operations do not nest: the open one goes on
  // While open, the entry refers to the bitmap without owning it: the
  // bitmap owns the entry, and an operation that is never ended must not
  // keep both alive.
  undoOwner_ = std::make_shared<BitmapUndoEntry>(std::shared_ptr<OBitmap>(std::shared_ptr<OBitmap>(), this));
  undo_.store(undoOwner_.get(), std::memory_order_release);
}

// Direct writers announce their rows here before writing them: the rows
// count as changed now, and again when the operation ends, after the writes.
void OBitmap::createUndoAt(int x, int y, int count) {
  pixelsChanged(y, 1);
  operationRows_.add(y, 1);
  if (BitmapUndoEntry* undo = undo_.load(std::memory_order_acquire)) undo->createShardRow(x, y, count);
}

void OBitmap::createUndoRect(int x, int y, int width, int height) {
  pixelsChanged(y, height);
  operationRows_.add(y, height);
  BitmapUndoEntry* undo = undo_.load(std::memory_order_acquire);
  if (!undo) return;
  for (int row = y; row < y + height; ++row) undo->createShardRow(x, row, width);
}

void OBitmap::createUndoPart(int x, int width, int y0, int y1, int part, int parts) {
  BitmapUndoEntry* undo = undo_.load(std::memory_order_acquire);
  if (!undo || parts < 1 || y1 < y0) return;
  const int tileHeight = undo->tileHeight();
  const int first = std::max(0, y0) / tileHeight, last = std::min(y1, pixelsHigh() - 1) / tileHeight;
  const int64_t tiles = last - first + 1;
  const int from = first + static_cast<int>(tiles * part / parts);
  const int to = first + static_cast<int>(tiles * (part + 1) / parts);
  for (int row = from; row < to; ++row) undo->createShardRow(x, row * tileHeight, width);
}

void OBitmap::createUndoRows(int x, int width, int y0, int y1) {
  if (BitmapUndoEntry* undo = undo_.load(std::memory_order_acquire)) undo->createShardRows(x, width, y0, y1);
}

void OBitmap::finishRowsBelow(int y) {
  if (BitmapUndoEntry* undo = undo_.load(std::memory_order_acquire)) undo->finishRowsBelow(y);
}

std::shared_ptr<BitmapUndoEntry> OBitmap::endOperation() {
  undo_.store(nullptr, std::memory_order_release);
  if (int first, end; operationRows_.take(first, end)) pixelsChanged(first, end - first);
  std::shared_ptr<BitmapUndoEntry> entry = std::move(undoOwner_);
  // Handed out, the entry owns its bitmap (when a shared_ptr owns it at all).
  if (entry)
    if (std::shared_ptr<OBitmap> self = weak_from_this().lock()) entry->holdBitmap(std::move(self));
  return entry;
}
