#pragma once
// One saved tile of a bitmap: the raw bytes of every plane under a
// rectangle, rows bottom-up (row 0 is the tile's lowest bitmap row). A
// bitmap undo entry keeps one per tile an operation changed; swapping
// exchanges the saved bytes with the bitmap's, so the same call undoes and
// redoes.
//
// A tile can leave memory for a scratch file once nothing reads it often
// (spill); reads and swaps then go through the file, and a swap whose
// write-back fails keeps the bytes in memory, so the pixels are never lost.
// Reads may run on several threads while one spills.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/Archiver.h"
#include "platform/BitmapImageRep.h"
#include "raster/PixelRow.h"

class ScratchFile;

class BitmapShard : public Archivable {
 public:
  // The memory of a tile's bytes. Big tiles get pages of their own, back to
  // the system the moment they are freed (a heap chunk freed by another
  // thread than the one that made it stays in that thread's arena).
  struct Freer {
    size_t length;  // bytes
    bool mapped;    // pages of their own, else from the heap
    void operator()(unsigned char* bytes) const;
  };
  using Bytes = std::unique_ptr<unsigned char[], Freer>;
  // Null when memory is short.
  static Bytes allocateBytes(size_t count);

  BitmapShard() = default;  // for archives
  // Saves the tile at (x, y) (lower-left, y from the bottom) of width ×
  // height pixels, clipped to the bitmap, into `spare` when that has the
  // tile's length (the memory of a spilled tile), else into new memory.
  BitmapShard(const BitmapImageRep& bitmap, int x, int y, int width, int height, Bytes spare = nullptr);
  BitmapShard(const BitmapShard&) = delete;
  BitmapShard& operator=(const BitmapShard&) = delete;

  // The saved bytes, wherever they are kept.
  int64_t size() const { return static_cast<int64_t>(bpr_) * cnt_ * pixelsHigh_; }

  // The saved pixels of the run at (x, y), bitmap coordinates; the run
  // starts inside the tile and is cut at its right edge. A row outside the
  // tile writes nothing; false when the scratch file could not be read
  // (nothing written).
  bool getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) const;
  bool getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) const;
  // Only for a tile of an RGB8 layout.
  bool getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) const;

  // Exchanges the saved bytes with the bytes they were copied from; the
  // bitmap must still have the layout it had then. False when a spilled
  // tile could not be read back (the bitmap is left as it is).
  bool swapWithBitmap(BitmapImageRep& bitmap);

  // Writes the saved bytes to the file and frees their memory, or hands it
  // to `freed` for another tile; false (the bytes stay in memory) when they
  // could not be written. A spilled tile answers true.
  bool spill(const std::shared_ptr<ScratchFile>& file, Bytes* freed = nullptr);
  bool isSpilled() const;
  // Rows read back from scratch files by any tile so far.
  static int64_t scratchReads();

  // Whether this tile can belong to the bitmap at that place: same layout,
  // inside it, and as wide and high as the tile clipped there.
  bool fits(const BitmapImageRep& bitmap, int x, int y, int width, int height) const;

  int xOffset() const { return xOffset_; }
  int yOffset() const { return yOffset_; }
  int pixelsWide() const { return pixelsWide_; }
  int pixelsHigh() const { return pixelsHigh_; }

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  // Saved row i of plane p starts here; the matching bitmap bytes.
  unsigned char* savedRow(int plane, int i) { return data_[plane] + static_cast<size_t>(i) * bpr_; }
  unsigned char* bitmapRow(const BitmapImageRep& bitmap, int plane, int i) const;
  void rebuildPlanes();
  template <class Pixel, class Get>
  bool getRow(Pixel* pixels, int x, int y, int count, Get get) const;
  // With lock_ held: the bytes of one tile row of every plane from the
  // file, plane after plane, into `row` (cnt_ × bpr_ bytes).
  bool readSpilledRow(int i, unsigned char* row) const;

  // Guards the bytes' place: shared by reads, exclusive for a spill or swap.
  mutable std::shared_mutex lock_;
  Bytes shardData_;  // filled at once: not zeroed first; null when spilled
  std::shared_ptr<ScratchFile> scratch_;        // where a spilled tile's bytes are
  int64_t scratchOffset_ = 0;
  size_t shardBytes_ = 0;
  unsigned char* data_[BitmapImageRep::kMaxPlanes] = {};
  std::string space_;
  int xOffset_ = 0;
  int yOffset_ = 0;
  int pixelsWide_ = 0;
  int pixelsHigh_ = 0;
  int bpr_ = 0;
  int bps_ = 0;
  int spp_ = 0;
  int cnt_ = 0;
  bool alpha_ = false;
  bool planar_ = false;
};
