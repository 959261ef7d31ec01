#include "raster/BitmapShard.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Color.h"

namespace {

int64_t rowBytes(int64_t pixels, int bitsPerPixel) { return (pixels * bitsPerPixel + 7) / 8; }


// Exchanges n bytes through a small buffer: whole blocks move much faster
// than byte-by-byte swaps.
void swapBytes(unsigned char* a, unsigned char* b, size_t n) {
  unsigned char held[1024];
  while (n > 0) {
    const size_t k = std::min(n, sizeof held);
    std::memcpy(held, a, k);
    std::memcpy(a, b, k);
    std::memcpy(b, held, k);
    a += k;
    b += k;
    n -= k;
  }
}

}  // namespace

BitmapShard::BitmapShard(const BitmapImageRep& bitmap, int x, int y, int width, int height)
    : space_(bitmap.colorSpaceName()),
      xOffset_(x),
      yOffset_(y),
      pixelsWide_(std::max(0, std::min(width, bitmap.pixelsWide() - x))),
      pixelsHigh_(std::max(0, std::min(height, bitmap.pixelsHigh() - y))),
      bpr_(static_cast<int>(rowBytes(pixelsWide_, bitmap.bitsPerPixel()))),
      bps_(bitmap.bitsPerSample()),
      spp_(bitmap.samplesPerPixel()),
      cnt_(bitmap.numberOfPlanes()),
      alpha_(bitmap.hasAlpha()),
      planar_(bitmap.isPlanar()) {
  shardBytes_ = static_cast<size_t>(size());
  shardData_.reset(new unsigned char[shardBytes_]);
  rebuildPlanes();
  for (int p = 0; p < cnt_; ++p)
    for (int i = 0; i < pixelsHigh_; ++i) std::copy_n(bitmapRow(bitmap, p, i), bpr_, savedRow(p, i));
}

unsigned char* BitmapShard::bitmapRow(const BitmapImageRep& bitmap, int plane, int i) const {
  const int64_t memoryRow = bitmap.pixelsHigh() - yOffset_ - 1 - i;
  return bitmap.planes()[plane] + memoryRow * bitmap.bytesPerRow() +
         static_cast<int64_t>(xOffset_) * bitmap.bitsPerPixel() / 8;
}

void BitmapShard::rebuildPlanes() {
  std::fill(std::begin(data_), std::end(data_), nullptr);
  const size_t plane = static_cast<size_t>(bpr_) * static_cast<size_t>(pixelsHigh_);
  for (int p = 0; p < cnt_; ++p) data_[p] = shardData_.get() + static_cast<size_t>(p) * plane;
}

template <class Pixel, class Get>
void BitmapShard::getRow(Pixel* pixels, int x, int y, int count, Get get) const {
  const int row = y - yOffset_;
  if (row < 0 || row >= pixelsHigh_) return;
  const int tx = x - xOffset_;
  if (tx < 0) return;
  count = std::min(count, pixelsWide_ - tx);
  if (count <= 0) return;
  get(data_, pixels, tx, row, count, bpr_, bps_, spp_, space_, planar_, alpha_);
}

void BitmapShard::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) const {
  getRow(pixels, x, y, count, HVGetRowRGBA);
}

void BitmapShard::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) const {
  getRow(pixels, x, y, count, HVGetRowCMYKA);
}

void BitmapShard::getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) const {
  getRow(pixels, x, y, count,
         [](unsigned char* const* planes, RGB8Pixel* p, int tx, int row, int n, int bpr, int bps, int spp,
            const std::string& space, bool planar, bool alpha) {
           HVGetRowRGB8(planes, p, tx, row, n, bpr, HVRGB8LayoutOf(bps, spp, space, planar, alpha));
         });
}

void BitmapShard::swapWithBitmap(BitmapImageRep& bitmap) {
  for (int p = 0; p < cnt_; ++p)
    for (int i = 0; i < pixelsHigh_; ++i) swapBytes(savedRow(p, i), bitmapRow(bitmap, p, i), static_cast<size_t>(bpr_));
}

bool BitmapShard::fits(const BitmapImageRep& bitmap, int x, int y, int width, int height) const {
  if (space_ != bitmap.colorSpaceName() || bps_ != bitmap.bitsPerSample() || spp_ != bitmap.samplesPerPixel() ||
      alpha_ != bitmap.hasAlpha() || planar_ != bitmap.isPlanar() || cnt_ != bitmap.numberOfPlanes())
    return false;
  if (xOffset_ != x || yOffset_ != y || x < 0 || y < 0 || x >= bitmap.pixelsWide() || y >= bitmap.pixelsHigh())
    return false;
  if (pixelsWide_ != std::min(width, bitmap.pixelsWide() - x) || pixelsHigh_ != std::min(height, bitmap.pixelsHigh() - y))
    return false;
  if (bpr_ != rowBytes(pixelsWide_, bitmap.bitsPerPixel())) return false;
  return static_cast<int64_t>(x) * bitmap.bitsPerPixel() / 8 + bpr_ <= bitmap.bytesPerRow();
}

void BitmapShard::encodeWithCoder(Archiver& coder) const {
  coder.encodeData(shardData_.get(), shardBytes_);
  coder.encodeString(space_);
  for (int v : {xOffset_, yOffset_, pixelsWide_, pixelsHigh_, bpr_, bps_, spp_, cnt_}) coder.encodeInt(v);
  coder.encodeBool(alpha_);
  coder.encodeBool(planar_);
}

bool BitmapShard::initWithCoder(Unarchiver& coder) {
  std::vector<uint8_t> bytes = coder.decodeData();
  std::string space = coder.decodeString();
  int32_t v[8];
  for (int32_t& i : v) i = coder.decodeInt();
  const bool alpha = coder.decodeBool();
  const bool planar = coder.decodeBool();
  if (coder.failed()) return false;

  const auto [x, y, wide, high, bpr, bps, spp, cnt] = v;
  // The saved bytes are handed to the row functions, which check nothing:
  // the layout must be one they read and the rows as long as they need.
  const int colour = Color::componentsForColorSpaceName(space);
  if (colour == 0 || spp != colour + (alpha ? 1 : 0)) return false;
  if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16) return false;
  if (cnt != (planar ? spp : 1) || x < 0 || y < 0 || wide < 1 || high < 1) return false;
  if (bpr < rowBytes(wide, planar ? bps : bps * spp)) return false;
  if (static_cast<int64_t>(bpr) * cnt * high != static_cast<int64_t>(bytes.size())) return false;

  shardBytes_ = bytes.size();
  shardData_.reset(new unsigned char[shardBytes_]);
  std::copy(bytes.begin(), bytes.end(), shardData_.get());
  space_ = std::move(space);
  xOffset_ = x;
  yOffset_ = y;
  pixelsWide_ = wide;
  pixelsHigh_ = high;
  bpr_ = bpr;
  bps_ = bps;
  spp_ = spp;
  cnt_ = cnt;
  alpha_ = alpha;
  planar_ = planar;
  rebuildPlanes();
  return true;
}

OV_REGISTER_ARCHIVABLE(BitmapShard, 1)
