/*
 * Copies the raw bytes under a rectangle of a bitmap into one block, hands them back as pixels,
 * exchanges them with the bitmap, and moves them to a scratch file and back. The block holds plane
 * after plane, each plane pixelsHigh_ rows of bpr_ bytes, and the file holds it in the same order,
 * so both use the same offsets. A null shardData_ together with a scratch_ means the bytes are in
 * the file at scratchOffset_. data_ points into the block, so rebuildPlanes must follow each
 * change of shardData_.
 */
#include "raster/BitmapShard.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kit/ScratchFile.h"
#include "platform/Color.h"

namespace {

std::atomic<int64_t> gScratchReads{0};

// Tiles from this size on are mapped: the rounding to pages costs little.
constexpr size_t kMappedFrom = 32 * 1024;

// Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2. The product is taken in 64
// bits so that wide rows do not overflow.
int64_t rowBytes(int64_t pixels, int bitsPerPixel) { return (pixels * bitsPerPixel + 7) / 8; }


// Exchanges n bytes through a small buffer: whole blocks move much faster
// than byte-by-byte swaps.
void swapBytes(unsigned char* a, unsigned char* b, size_t n) {
  // The ranges must not overlap, because memcpy runs between them. 2500 bytes go as 1024, 1024 and
  // 452.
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

// Clips at the right and top edges only: in a bitmap 100 pixels wide, x 96 and width 32 keep 4
// columns. bpr_ is worked out from pixelsWide_, which is declared before it and therefore already
// set.
BitmapShard::BitmapShard(const BitmapImageRep& bitmap, int x, int y, int width, int height, Bytes spare)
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
  // A spare of another length is not used and is freed with the parameter; tiles clipped at an
  // edge can be smaller than the rest.
  shardData_ = spare && spare.get_deleter().length == shardBytes_ ? std::move(spare) : allocateBytes(shardBytes_);
  if (!shardData_) throw std::bad_alloc();
  rebuildPlanes();
  for (int p = 0; p < cnt_; ++p)
    for (int i = 0; i < pixelsHigh_; ++i) std::copy_n(bitmapRow(bitmap, p, i), bpr_, savedRow(p, i));
}

BitmapShard::Bytes BitmapShard::allocateBytes(size_t count) {
  // A failed mapping falls through to the heap. The Freer records which way the block came, since
  // munmap and delete[] cannot stand in for each other.
  if (count >= kMappedFrom) {
    void* pages = ::mmap(nullptr, count, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED) return Bytes(static_cast<unsigned char*>(pages), Freer{count, true});
  }
  return Bytes(new (std::nothrow) unsigned char[count], Freer{count, false});
}

void BitmapShard::Freer::operator()(unsigned char* bytes) const {
  if (mapped)
    ::munmap(bytes, length);
  else
    delete[] bytes;
}

// Tile rows count upwards while memory rows count from the top: with 100 bitmap rows and yOffset_
// 16, row 0 is memory row 83. The division by 8 is exact only if the tile starts on a byte
// boundary, as column 32 at 1 bit does (byte 4).
unsigned char* BitmapShard::bitmapRow(const BitmapImageRep& bitmap, int plane, int i) const {
  const int64_t memoryRow = bitmap.pixelsHigh() - yOffset_ - 1 - i;
  return bitmap.planes()[plane] + memoryRow * bitmap.bytesPerRow() +
         static_cast<int64_t>(xOffset_) * bitmap.bitsPerPixel() / 8;
}

// Without a block every pointer becomes null, so none is left pointing into memory that was freed
// or handed on.
void BitmapShard::rebuildPlanes() {
  std::fill(std::begin(data_), std::end(data_), nullptr);
  if (!shardData_) return;
  const size_t plane = static_cast<size_t>(bpr_) * static_cast<size_t>(pixelsHigh_);
  for (int p = 0; p < cnt_; ++p) data_[p] = shardData_.get() + static_cast<size_t>(p) * plane;
}

template <class Pixel, class Get>
bool BitmapShard::getRow(Pixel* pixels, int x, int y, int count, Get get) const {
  const int row = y - yOffset_;
  // A run with nothing inside the tile counts as success; false is kept for a failed file read.
  if (row < 0 || row >= pixelsHigh_) return true;
  const int tx = x - xOffset_;
  if (tx < 0) return true;
  count = std::min(count, pixelsWide_ - tx);
  if (count <= 0) return true;
  // Held through the file read as well, so a swap cannot rewrite the tile's place in the file
  // halfway through a row.
  std::shared_lock<std::shared_mutex> hold(lock_);
  if (shardData_) {
    get(data_, pixels, tx, row, count, bpr_, bps_, spp_, space_, planar_, alpha_);
    return true;
  }
  // One buffer per thread, so that readers sharing the lock do not overwrite each other's row; its
  // memory is kept between calls.
  thread_local std::vector<unsigned char> buffer;
  buffer.resize(static_cast<size_t>(bpr_) * static_cast<size_t>(cnt_));
  if (!readSpilledRow(row, buffer.data())) return false;
  // The buffer holds just the wanted row of each plane, so get is given row 0 instead of the
  // tile's row.
  unsigned char* planes[BitmapImageRep::kMaxPlanes] = {};
  for (int p = 0; p < cnt_; ++p) planes[p] = buffer.data() + static_cast<size_t>(p) * bpr_;
  get(planes, pixels, tx, 0, count, bpr_, bps_, spp_, space_, planar_, alpha_);
  gScratchReads.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool BitmapShard::readSpilledRow(int i, unsigned char* row) const {
  // With bpr_ 128 and 16 rows a plane takes 2048 bytes, so row 3 of plane 1 lies 2048 + 384 = 2432
  // bytes after scratchOffset_.
  const int64_t plane = static_cast<int64_t>(bpr_) * pixelsHigh_;
  for (int p = 0; p < cnt_; ++p)
    if (!scratch_->readAt(scratchOffset_ + p * plane + static_cast<int64_t>(i) * bpr_, row + static_cast<size_t>(p) * bpr_,
                          static_cast<size_t>(bpr_)))
      return false;
  return true;
}

bool BitmapShard::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) const {
  return getRow(pixels, x, y, count, HVGetRowRGBA);
}

bool BitmapShard::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) const {
  return getRow(pixels, x, y, count, HVGetRowCMYKA);
}

bool BitmapShard::getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) const {
  return getRow(pixels, x, y, count,
         [](unsigned char* const* planes, RGB8Pixel* p, int tx, int row, int n, int bpr, int bps, int spp,
            const std::string& space, bool planar, bool alpha) {
           HVGetRowRGB8(planes, p, tx, row, n, bpr, HVRGB8LayoutOf(bps, spp, space, planar, alpha));
         });
}

bool BitmapShard::swapWithBitmap(BitmapImageRep& bitmap) {
  std::unique_lock<std::shared_mutex> hold(lock_);
  // Noted now, because shardData_ is filled below and would no longer tell.
  const bool spilled = !shardData_;
  if (spilled) {
    Bytes bytes = allocateBytes(shardBytes_);
    // The whole tile is read before a byte of the bitmap changes, so a failed read leaves both
    // sides as they were.
    if (!bytes || !scratch_ || !scratch_->readAt(scratchOffset_, bytes.get(), shardBytes_)) return false;
    shardData_ = std::move(bytes);
    rebuildPlanes();
  }
  for (int p = 0; p < cnt_; ++p)
    for (int i = 0; i < pixelsHigh_; ++i) swapBytes(savedRow(p, i), bitmapRow(bitmap, p, i), static_cast<size_t>(bpr_));
  if (!spilled) return true;
  // The bitmap's former bytes go back in the tile's place in the file; when
  // the file will not take them they stay in memory.
  if (scratch_->writeAt(scratchOffset_, shardData_.get(), shardBytes_)) {
    shardData_.reset();
    rebuildPlanes();
  } else {
    // A failed write may have overwritten part of the old copy, so the file is let go and the
    // block in memory is the only copy. A later spill appends the tile anew.
    scratch_.reset();
  }
  return true;
}

bool BitmapShard::spill(const std::shared_ptr<ScratchFile>& file, Bytes* freed) {
  std::unique_lock<std::shared_mutex> hold(lock_);
  if (!shardData_) return true;
  if (!file) return false;
  // Appending comes before any change to the tile, so on failure it still owns its bytes.
  const int64_t at = file->append(shardData_.get(), shardBytes_);
  if (at < 0) return false;
  scratch_ = file;
  scratchOffset_ = at;
  // The move leaves shardData_ null, and the reset below then does nothing; without `freed` it is
  // the reset that releases the memory.
  if (freed) *freed = std::move(shardData_);
  shardData_.reset();
  rebuildPlanes();
  return true;
}

bool BitmapShard::isSpilled() const {
  std::shared_lock<std::shared_mutex> hold(lock_);
  return !shardData_ && scratch_;
}

int64_t BitmapShard::scratchReads() { return gScratchReads.load(std::memory_order_relaxed); }

bool BitmapShard::fits(const BitmapImageRep& bitmap, int x, int y, int width, int height) const {
  if (space_ != bitmap.colorSpaceName() || bps_ != bitmap.bitsPerSample() || spp_ != bitmap.samplesPerPixel() ||
      alpha_ != bitmap.hasAlpha() || planar_ != bitmap.isPlanar() || cnt_ != bitmap.numberOfPlanes())
    return false;
  // The origin must lie inside the bitmap before the subtractions below can serve as clipped
  // sizes.
  if (xOffset_ != x || yOffset_ != y || x < 0 || y < 0 || x >= bitmap.pixelsWide() || y >= bitmap.pixelsHigh())
    return false;
  if (pixelsWide_ != std::min(width, bitmap.pixelsWide() - x) || pixelsHigh_ != std::min(height, bitmap.pixelsHigh() - y))
    return false;
  // Stricter than initWithCoder, which accepts longer rows: swapWithBitmap exchanges bpr_ bytes
  // per row, so padding would reach into the neighbouring pixels.
  if (bpr_ != rowBytes(pixelsWide_, bitmap.bitsPerPixel())) return false;
  return static_cast<int64_t>(x) * bitmap.bitsPerPixel() / 8 + bpr_ <= bitmap.bytesPerRow();
}

// Writes the same record whether the bytes are in memory or in the file. The order of the fields
// must match initWithCoder.
void BitmapShard::encodeWithCoder(Archiver& coder) const {
  std::shared_lock<std::shared_mutex> hold(lock_);
  if (shardData_) {
    coder.encodeData(shardData_.get(), shardBytes_);
  } else {
    std::vector<unsigned char> bytes(shardBytes_);
    if (!scratch_ || !scratch_->readAt(scratchOffset_, bytes.data(), shardBytes_)) return coder.fail();
    coder.encodeData(bytes.data(), bytes.size());
  }
  coder.encodeString(space_);
  for (int v : {xOffset_, yOffset_, pixelsWide_, pixelsHigh_, bpr_, bps_, spp_, cnt_}) coder.encodeInt(v);
  coder.encodeBool(alpha_);
  coder.encodeBool(planar_);
}

// Decodes everything and checks it before the tile's own fields are touched.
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
  // A space with three colour components needs 3 samples, or 4 with alpha.
  if (colour == 0 || spp != colour + (alpha ? 1 : 0)) return false;
  if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16) return false;
  if (cnt != (planar ? spp : 1) || x < 0 || y < 0 || wide < 1 || high < 1) return false;
  // Ten pixels of four 8-bit samples need 40 bytes per row when meshed, 10 per plane when planar.
  if (bpr < rowBytes(wide, planar ? bps : bps * spp)) return false;
  if (static_cast<int64_t>(bpr) * cnt * high != static_cast<int64_t>(bytes.size())) return false;

  std::unique_lock<std::shared_mutex> hold(lock_);
  shardBytes_ = bytes.size();
  scratch_.reset();
  shardData_ = allocateBytes(shardBytes_);
  if (!shardData_) return false;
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
  // Needs the new bpr_, pixelsHigh_ and cnt_, so it comes after they are set.
  rebuildPlanes();
  return true;
}

OV_REGISTER_ARCHIVABLE(BitmapShard, 1)
