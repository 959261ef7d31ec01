/*
 * Keeps the bytes a bitmap had before an operation changed them, tile by tile, and exchanges them
 * on undo and redo. createShardRow copies a tile from the bitmap into shard_, which owns it, and
 * publishes its pointer in published_ for readers; finishRowsBelow later moves finished tile rows
 * to a scratch file and recycles their memory. Both tables are indexed by row * tilesWide_ +
 * column, with row 0 at the bottom. A tile must be saved before the bitmap is written under it, or
 * the old pixels are gone.
 */
#include "raster/BitmapUndoEntry.h"

#include <algorithm>
#include <climits>
#include <type_traits>

#include "kit/ScratchFile.h"
#include "raster/OBitmap.h"

namespace {
// Below this an entry stays in memory: small edits undo at once.
std::atomic<int64_t> gSpillThreshold{int64_t(4) << 20};
}  // namespace

void BitmapUndoEntry::setSpillThreshold(int64_t bytes) { gSpillThreshold.store(bytes); }
int64_t BitmapUndoEntry::spillThreshold() { return gSpillThreshold.load(); }

// Without a bitmap the grid stays empty, and the methods that save, read or swap tiles return
// early.
BitmapUndoEntry::BitmapUndoEntry(std::shared_ptr<OBitmap> bitmap) : bitmap_(std::move(bitmap)) {
  if (bitmap_) setGrid(gridFor(*bitmap_));
}

BitmapUndoEntry::~BitmapUndoEntry() = default;

// Depends on nothing but the bitmap's size and depth, because initWithCoder works it out again and
// rejects an archive whose grid differs. 1000 × 700 pixels at 32 bits give tiles of 32 × 21, 32
// across and 34 up.
BitmapUndoEntry::Grid BitmapUndoEntry::gridFor(const BitmapImageRep& bitmap) {
  const int w = bitmap.pixelsWide();
  const int h = bitmap.pixelsHigh();
  Grid g;
  g.tileHeight = std::max(16, h / 32);
  // 1200 pixels at 24 bits start at 37, and the loop below widens that to 40, where 960 bits
  // divide by 32.
  g.tileWidth = std::max(32, w / 32);
  // Every tile row a whole number of 32-bit words, so tiles start on a byte
  // boundary whatever the depth.
  while ((static_cast<int64_t>(g.tileWidth) * bitmap.bitsPerPixel()) % 32 != 0) ++g.tileWidth;
  // Rounded up, so the last column and row may reach past the bitmap; BitmapShard clips them.
  g.tilesWide = (w + g.tileWidth - 1) / g.tileWidth;
  g.tilesHigh = (h + g.tileHeight - 1) / g.tileHeight;
  return g;
}

void BitmapUndoEntry::setGrid(const Grid& grid) {
  tilesWide_ = grid.tilesWide;
  tileWidth_ = grid.tileWidth;
  tilesHigh_ = grid.tilesHigh;
  tileHeight_ = grid.tileHeight;
  const size_t cells = static_cast<size_t>(tilesWide_) * static_cast<size_t>(tilesHigh_);
  shard_.assign(cells, nullptr);
  published_ = std::make_unique<std::atomic<const BitmapShard*>[]>(cells);
  for (size_t i = 0; i < cells; ++i) published_[i].store(nullptr, std::memory_order_relaxed);
  rowState_ = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(tilesHigh_));
  for (int r = 0; r < tilesHigh_; ++r) rowState_[static_cast<size_t>(r)].store(0, std::memory_order_relaxed);
  shardCount_.store(0, std::memory_order_relaxed);
  // The count starts at 4 bytes per cell, before any tile is saved: 1088 cells make 4352.
  // initWithCoder compares the stored size with a total built the same way.
  size_.store(4 * static_cast<int64_t>(cells), std::memory_order_relaxed);
}

// Clips in 64 bits, so x + count cannot overflow. With tiles 32 wide, x 30 and count 40 end at
// pixel 69 and cover columns 0 to 2. The outputs are not set when the answer is false.
bool BitmapUndoEntry::columnsUnder(int x, int y, int count, int* first, int* last, int* row) const {
  if (!bitmap_ || y < 0 || y >= bitmap_->pixelsHigh()) return false;
  const int64_t x0 = std::max(x, 0);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + count, bitmap_->pixelsWide());
  if (x1 <= x0) return false;
  *first = static_cast<int>(x0 / tileWidth_);
  *last = static_cast<int>((x1 - 1) / tileWidth_);
  *row = y / tileHeight_;
  return true;
}

void BitmapUndoEntry::createShardRow(int x, int y, int count) {
  int first, last, row;
  if (!columnsUnder(x, y, count, &first, &last, &row)) return;
  for (int c = first; c <= last; ++c) {
    const size_t cell = static_cast<size_t>(row) * tilesWide_ + c;
    if (shard_[cell]) continue;  // saved once, with the pixels from before the first change
    BitmapShard::Bytes spare;
    // The count is a cheap hint that avoids the lock when there is nothing to reuse; the list is
    // tested again under the lock, as another thread may have taken the last block.
    if (spareCount_.load(std::memory_order_relaxed) > 0) {
      std::lock_guard<std::mutex> hold(spareLock_);
      if (!spare_.empty()) {
        spare = std::move(spare_.back());
        spare_.pop_back();
        spareCount_.fetch_sub(1, std::memory_order_relaxed);
      }
    }
    auto shard = std::make_shared<BitmapShard>(*bitmap_, c * tileWidth_, row * tileHeight_, tileWidth_, tileHeight_,
                                               std::move(spare));
    size_.fetch_add(shard->size(), std::memory_order_relaxed);
    shardCount_.fetch_add(1, std::memory_order_relaxed);
    // Published only after the constructor has copied the bytes; the release pairs with the
    // acquire in shardAt, so whoever sees the pointer sees a complete tile. It must also precede
    // the move below, which empties `shard`.
    published_[cell].store(shard.get(), std::memory_order_release);
    shard_[cell] = std::move(shard);
  }
}

void BitmapUndoEntry::createShardRows(int x, int width, int y0, int y1) {
  if (!bitmap_ || tileHeight_ <= 0) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, bitmap_->pixelsHigh() - 1);
  // With tiles 21 high, rows 20 to 43 touch tile rows 0, 1 and 2. The test y0 <= y1 keeps a range
  // that clipping left empty from running once.
  for (int r = y0 / tileHeight_; y0 <= y1 && r <= y1 / tileHeight_; ++r) {
    std::atomic<uint8_t>& state = rowState_[static_cast<size_t>(r)];
    uint8_t seen = 0;
    // One thread turns 0 into 1 and saves the row; for the others `seen` receives the present
    // state. A row that has reached 2 is not looked at again, so calls on one entry need the same
    // x and width: a wider range later would save nothing more.
    if (state.compare_exchange_strong(seen, 1, std::memory_order_acq_rel)) {
      createShardRow(x, r * tileHeight_, width);
      state.store(2, std::memory_order_release);
      state.notify_all();
      continue;
    }
    // Reading 2 with acquire pairs with the release store above, so when this returns the old
    // pixels are saved and the caller may overwrite them.
    while (seen != 2) {
      state.wait(seen, std::memory_order_acquire);
      seen = state.load(std::memory_order_acquire);
    }
  }
}

void BitmapUndoEntry::finishRowsBelow(int y) {
  if (!bitmap_ || tileHeight_ <= 0) return;
  // Only whole tile rows count: with tiles 21 high, y 50 finishes two, rows 0 to 41. At or past
  // the top even a clipped last row counts.
  const int rows = y >= bitmap_->pixelsHigh() ? tilesHigh_ : std::max(y, 0) / tileHeight_;
  // Raises the shared count to `rows` but never lowers it, so a thread that reports a smaller y
  // late does no harm.
  for (int seen = finishedTileRows_.load(); rows > seen && !finishedTileRows_.compare_exchange_weak(seen, rows);) {
  }
  // The finished count is already stored, so a later call that finds the threshold reached also
  // spills the rows finished before it.
  if (size() < spillThreshold()) return;
  {
    std::lock_guard<std::mutex> hold(scratchLock_);
    if (!scratch_) scratch_ = std::make_shared<ScratchFile>();
  }
  // Each caller takes the next finished tile row nobody has taken, so bands
  // spill side by side.
  const bool last = rows == tilesHigh_;  // no tile is saved after this
  for (int row = spilledTileRows_.load();;) {
    if (row >= finishedTileRows_.load()) break;
    // A failed exchange reloads `row`, and the loop tests it again; a successful one gives this
    // thread the row alone.
    if (!spilledTileRows_.compare_exchange_weak(row, row + 1)) continue;
    for (int c = 0; c < tilesWide_; ++c) {
      const std::shared_ptr<BitmapShard>& shard = shard_[static_cast<size_t>(row) * tilesWide_ + c];
      BitmapShard::Bytes freed;
      // isSpilled is asked first because spill also answers true for a tile already in the file,
      // which would then be counted twice. After the last row no memory is asked back, as no tile
      // will need it.
      if (!shard || shard->isSpilled() || !shard->spill(scratch_, last ? nullptr : &freed)) continue;
      scratchBytes_.fetch_add(shard->size(), std::memory_order_relaxed);
      if (!freed) continue;
      std::lock_guard<std::mutex> hold(spareLock_);
      spare_.push_back(std::move(freed));
      spareCount_.fetch_add(1, std::memory_order_relaxed);
    }
    row = spilledTileRows_.load();
  }
  if (last) {
    std::lock_guard<std::mutex> hold(spareLock_);
    spare_.clear();
    spareCount_.store(0, std::memory_order_relaxed);
  }
}

bool BitmapUndoEntry::hasShardRow(int x, int y, int count) const {
  int first, last, row;
  // A run wholly outside the bitmap has nothing to save, so it counts as saved.
  if (!columnsUnder(x, y, count, &first, &last, &row)) return true;
  for (int c = first; c <= last; ++c)
    if (!shardAt(row * tilesWide_ + c)) return false;
  return true;
}

template <class Pixel>
void BitmapUndoEntry::getRow(Pixel* pixels, int x, int y, int count) const {
  if (!bitmap_ || y < 0 || y >= bitmap_->pixelsHigh()) return;
  int64_t pos = std::max(x, 0);
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(x) + count, bitmap_->pixelsWide());
  const int row = y / tileHeight_;
  while (pos < end) {
    const int column = static_cast<int>(pos / tileWidth_);
    // Cuts the run at tile borders: with tiles 32 wide, 30 to 70 goes as 30–32, 32–64 and 64–70.
    const int64_t pieceEnd = std::min<int64_t>(static_cast<int64_t>(column + 1) * tileWidth_, end);
    if (const BitmapShard* shard = shardAt(row * tilesWide_ + column)) {
      // Offset from the unclipped x: a run starting at −5 writes its first pixel to pixels[5].
      Pixel* out = pixels + (pos - x);
      const int n = static_cast<int>(pieceEnd - pos);
      if constexpr (std::is_same_v<Pixel, RGBAPixel>)
        shard->getRGBAPixel(out, static_cast<int>(pos), y, n);
      else
        shard->getCMYKAPixel(out, static_cast<int>(pos), y, n);
    }
    pos = pieceEnd;
  }
}

void BitmapUndoEntry::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) const { getRow(pixels, x, y, count); }

void BitmapUndoEntry::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) const {
  getRow(pixels, x, y, count);
}

bool BitmapUndoEntry::handlesBitmap(const BitmapImageRep* bitmap) const {
  // Compares identity, not content: an equal copy of the bitmap is not handled.
  return bitmap && bitmap == static_cast<const BitmapImageRep*>(bitmap_.get());
}

void BitmapUndoEntry::swapShards() {
  if (!bitmap_) return;
  // A spilled tile the file will not take back stays in memory: count again.
  int64_t spilled = 0;
  // Testing before the decrement lets the unsigned index stop at 0 without wrapping. The order is
  // free, since the tiles do not overlap.
  for (size_t i = shard_.size(); i-- > 0;)
    if (shard_[i]) {
      shard_[i]->swapWithBitmap(*bitmap_);
      bitmap_->pixelsChanged(shard_[i]->yOffset(), shard_[i]->pixelsHigh());
      if (shard_[i]->isSpilled()) spilled += shard_[i]->size();
    }
  scratchBytes_.store(spilled, std::memory_order_relaxed);
}

void BitmapUndoEntry::performUndo() {
  UndoEntry::performUndo();
  swapShards();
}

void BitmapUndoEntry::performRedo() {
  // The reverse of performUndo, where the base class goes first and the swap follows.
  swapShards();
  UndoEntry::performRedo();
}

void BitmapUndoEntry::encodeWithCoder(Archiver& coder) const {
  UndoEntry::encodeWithCoder(coder);
  coder.encodeBool(title_.has_value());
  coder.encodeString(title_.value_or(std::string()));
  coder.encodeObject(bitmap_);
  // Capped to fit 32 bits; initWithCoder applies the same cap before it compares.
  const int32_t size = static_cast<int32_t>(std::min<int64_t>(this->size(), INT32_MAX));
  for (int32_t v : {tilesWide_, tileWidth_, tilesHigh_, tileHeight_, size, shardCount()}) coder.encodeInt(v);
  // Cells without a tile are written as null objects, so a tile's place in the sequence tells its
  // cell.
  for (const std::shared_ptr<BitmapShard>& shard : shard_) coder.encodeObject(shard);
}

bool BitmapUndoEntry::initWithCoder(Unarchiver& coder) {
  if (!UndoEntry::initWithCoder(coder)) return false;
  const bool hasTitle = coder.decodeBool();
  std::string title = coder.decodeString();
  std::shared_ptr<OBitmap> bitmap = coder.decodeObject<OBitmap>();
  int32_t v[6];
  for (int32_t& i : v) i = coder.decodeInt();
  if (coder.failed() || !bitmap) return false;

  // The grid follows from the bitmap; a stored one that differs, or a tile
  // that does not fit its cell, is damage (the tiles are swapped into the
  // bitmap's memory unchecked).
  const Grid grid = gridFor(*bitmap);
  const auto [tilesWide, tileWidth, tilesHigh, tileHeight, storedSize, storedCount] = v;
  if (tilesWide != grid.tilesWide || tileWidth != grid.tileWidth || tilesHigh != grid.tilesHigh ||
      tileHeight != grid.tileHeight)
    return false;
  bitmap_ = std::move(bitmap);
  // Also resets the size and the tile count, which the loop below builds up again for the final
  // check.
  setGrid(grid);
  for (int r = 0; r < tilesHigh_; ++r) {
    for (int c = 0; c < tilesWide_; ++c) {
      std::shared_ptr<BitmapShard> shard = coder.decodeObject<BitmapShard>();
      if (coder.failed()) return false;
      // Null is normal here and means the cell was never saved; damage shows in coder.failed().
      if (!shard) continue;
      if (!shard->fits(*bitmap_, c * tileWidth_, r * tileHeight_, tileWidth_, tileHeight_)) return false;
      const size_t cell = static_cast<size_t>(r) * tilesWide_ + c;
      size_.fetch_add(shard->size(), std::memory_order_relaxed);
      shardCount_.fetch_add(1, std::memory_order_relaxed);
      published_[cell].store(shard.get(), std::memory_order_release);
      shard_[cell] = std::move(shard);
    }
  }
  // From setGrid on, a false answer leaves the entry partly filled, so it must then be discarded.
  if (storedCount != shardCount() || storedSize != std::min<int64_t>(size(), INT32_MAX)) return false;
  if (hasTitle) title_ = std::move(title);
  return true;
}

OV_REGISTER_ARCHIVABLE(BitmapUndoEntry, 1, UndoEntry)
