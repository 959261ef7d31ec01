#pragma once
// The copy-on-write record of one operation on one bitmap. The bitmap is
// cut into a grid of tiles (about 32 × 32, at least 32 × 16 pixels each, every
// tile row a whole number of 32-bit words); the first time the operation is
// about to change a tile, its raw bytes are saved. Undo and redo are the
// same exchange of the saved bytes with the bitmap's.
//
// While the operation runs, the worker thread saves tiles and reads them
// with no lock while other threads may read the table: each cell is
// published atomically, once, and never changes until the entry is freed.
// Tiles are saved by one thread at a time (one operation per document),
// or tile row by tile row from several (createShardRows).
//
// A big entry keeps its tiles out of memory: once its saved bytes reach the
// spill threshold, the tiles of the rows the operation has finished with go
// to a scratch file of its own, and undo and redo exchange them through it.
// A tile the file will not take stays in memory. size() counts every saved
// byte wherever it lies, so the history's budget and the undo pane's sizes
// do not depend on where the bytes are (and the budget bounds the scratch
// files too).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "raster/BitmapShard.h"
#include "raster/PixelRow.h"
#include "raster/UndoEntry.h"

class OBitmap;
class ScratchFile;

class BitmapUndoEntry : public UndoEntry {
 public:
  BitmapUndoEntry() = default;  // for archives
  explicit BitmapUndoEntry(std::shared_ptr<OBitmap> bitmap);
  ~BitmapUndoEntry() override;

  // Saves every tile under the run (y from the bottom) not saved yet.
  void createShardRow(int x, int y, int count);
  // Saves the tiles under columns x … x + width − 1 of the tile rows that
  // hold rows y0 … y1, each tile row once, from several threads at once:
  // a tile row is saved by one of them while the others wait for it.
  void createShardRows(int x, int width, int y0, int y1);
  // The operation will neither read nor write rows below y again (y from
  // the bottom; past the top: the whole bitmap). Once the saved bytes reach
  // the spill threshold, the tiles of the tile rows wholly below y go to
  // the scratch file. Any thread; several at once.
  void finishRowsBelow(int y);
  // Bytes of saved tiles that are in the scratch file, not in memory.
  int64_t scratchBytes() const { return scratchBytes_.load(std::memory_order_relaxed); }
  // Saved bytes from which an entry spills (4 MB); tests lower it.
  static void setSpillThreshold(int64_t bytes);
  static int64_t spillThreshold();
  // Whether every tile under the run is saved.
  bool hasShardRow(int x, int y, int count) const;
  // Overwrites the parts of `pixels` that lie in saved tiles with the saved
  // pixels; the rest of the buffer is left as it is.
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) const;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) const;

  bool handlesBitmap(const BitmapImageRep* bitmap) const;
  const std::shared_ptr<OBitmap>& bitmap() const { return bitmap_; }
  // Takes ownership of the bitmap it was made for (an open operation's
  // entry only refers to it); another bitmap is ignored.
  void holdBitmap(std::shared_ptr<OBitmap> owner) {
    if (owner.get() == bitmap_.get()) bitmap_ = std::move(owner);
  }

  void setTitle(const std::string& title) { title_ = title; }
  std::string title() const override { return title_ ? *title_ : "BitmapUndoEntry"; }
  int64_t size() const override { return size_.load(std::memory_order_relaxed); }
  int shardCount() const { return shardCount_.load(std::memory_order_relaxed); }

  // The grid, and the saved tile of one cell (null when not saved).
  int tilesWide() const { return tilesWide_; }
  int tileWidth() const { return tileWidth_; }
  int tilesHigh() const { return tilesHigh_; }
  int tileHeight() const { return tileHeight_; }
  const BitmapShard* shardAt(int cell) const { return published_[cell].load(std::memory_order_acquire); }

  void swapShards();
  void performUndo() override;
  void performRedo() override;

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  struct Grid {
    int tilesWide, tileWidth, tilesHigh, tileHeight;
  };
  static Grid gridFor(const BitmapImageRep& bitmap);
  void setGrid(const Grid& grid);
  // The tile columns under a run, after clipping it to the bitmap; false
  // when nothing of it lies inside.
  bool columnsUnder(int x, int y, int count, int* first, int* last, int* row) const;
  template <class Pixel>
  void getRow(Pixel* pixels, int x, int y, int count) const;

  std::optional<std::string> title_;
  std::shared_ptr<OBitmap> bitmap_;
  std::atomic<int64_t> size_{0};
  std::atomic<int> shardCount_{0};
  std::vector<std::shared_ptr<BitmapShard>> shard_;          // owns the saved tiles
  std::unique_ptr<std::atomic<const BitmapShard*>[]> published_;  // what readers see
  // Per tile row for createShardRows: 0 not yet, 1 being saved, 2 saved.
  std::unique_ptr<std::atomic<uint8_t>[]> rowState_;
  std::atomic<int> finishedTileRows_{0};  // tile rows the operation is done with
  std::atomic<int> spilledTileRows_{0};   // tile rows taken by a spilling thread
  std::mutex scratchLock_;
  std::shared_ptr<ScratchFile> scratch_;  // made at the first spill, under scratchLock_
  std::atomic<int64_t> scratchBytes_{0};
  // The memory of spilled tiles, for the tiles saved next (no fresh pages
  // to fault in); freed once every row is finished.
  std::mutex spareLock_;
  std::vector<BitmapShard::Bytes> spare_;
  std::atomic<int> spareCount_{0};
  int tilesWide_ = 0;
  int tileWidth_ = 0;
  int tilesHigh_ = 0;
  int tileHeight_ = 0;
};
