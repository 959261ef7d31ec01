#pragma once
// One saved tile of a bitmap: the raw bytes of every plane under a
// rectangle, rows bottom-up (row 0 is the tile's lowest bitmap row). A
// bitmap undo entry keeps one per tile an operation changed; swapping
// exchanges the saved bytes with the bitmap's, so the same call undoes and
// redoes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Archiver.h"
#include "platform/BitmapImageRep.h"
#include "raster/PixelRow.h"

class BitmapShard : public Archivable {
 public:
  BitmapShard() = default;  // for archives
  // Saves the tile at (x, y) (lower-left, y from the bottom) of width ×
  // height pixels, clipped to the bitmap.
  BitmapShard(const BitmapImageRep& bitmap, int x, int y, int width, int height);
  BitmapShard(const BitmapShard&) = delete;
  BitmapShard& operator=(const BitmapShard&) = delete;

  int64_t size() const { return static_cast<int64_t>(bpr_) * cnt_ * pixelsHigh_; }

  // The saved pixels of the run at (x, y), bitmap coordinates; the run
  // starts inside the tile and is cut at its right edge. A row outside the
  // tile writes nothing.
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) const;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) const;
  // Only for a tile of an RGB8 layout.
  void getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) const;

  // Exchanges the saved bytes with the bytes they were copied from; the
  // bitmap must still have the layout it had then.
  void swapWithBitmap(BitmapImageRep& bitmap);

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
  void getRow(Pixel* pixels, int x, int y, int count, Get get) const;

  std::unique_ptr<unsigned char[]> shardData_;  // filled at once: not zeroed first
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
