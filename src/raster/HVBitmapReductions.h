#pragma once
// The reduced copies of one bitmap that the screen reads below zoom 1:
// level k is the bitmap halved k times, each pixel the rounded mean of the
// 2 × 2 pixels of the level above it (the full-size bitmap's pixels read as
// its composite function reads them, premultiplied), with the grid anchored
// at the bitmap's bottom-left corner; a half pixel beyond an odd width or
// height is transparent. Every level is meshed 8-bit premultiplied RGBA.
//
// Made when first asked and kept with the bitmap (one chain per bitmap,
// freed with it or by release()). Every writer of the bitmap's pixels
// reports the rows it changed, after writing them; the next request
// rebuilds those rows of every level made so far, so the copies follow
// every edit, undo and live operation. Reports may come from any thread;
// requests lock the chain.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class HVBitmap;

// Rows y … end − 1 (counted from the bottom) waiting to be taken, as one
// word that any thread can widen.
class HVChangedRows {
 public:
  void add(int y, int count);
  // The rows and empty again; false when there were none.
  bool take(int& first, int& end);

 private:
  static constexpr uint64_t kNone = uint64_t(0xFFFFFFFFu) << 32;  // first above end
  std::atomic<uint64_t> rows_{kNone};
};

class HVBitmapReductions {
 public:
  // Levels beyond this are not made (a 2^16 reduction).
  static constexpr int kMaxLevel = 16;

  HVBitmapReductions() = default;
  // A copied bitmap starts without reduced copies.
  HVBitmapReductions(const HVBitmapReductions&) {}
  HVBitmapReductions& operator=(const HVBitmapReductions&) = delete;
  ~HVBitmapReductions();

  // The pixels of rows y … y + count − 1 of the full-size bitmap changed.
  void rowsChanged(int y, int count) { changed_.add(y, count); }
  // The copy at `level` (1 … kMaxLevel) of `full`, the bitmap this chain
  // belongs to, current with its pixels; null for an invalid bitmap or
  // level, or when memory runs out.
  std::shared_ptr<HVBitmap> reducedCopy(HVBitmap& full, int level);
  // Frees every level; the next request makes them again.
  void release();

  // How many levels exist and how many row rebuilds (whole or partial) ran:
  // what tests look at.
  int levelsMade() const;
  int rebuilds() const;

  // The level at which a mapping (bitmap pixels to buffer pixels) whose
  // longer pixel step covers `scale` buffer pixels reads: the most halvings
  // that keep a step of at least one buffer pixel, at most one that still
  // leaves a pixel of a bitmap of `pixelsWide` × `pixelsHigh`. 0: full size.
  static int levelForScale(double scale, int pixelsWide, int pixelsHigh);

 private:
  // Rows [first, end) of level `level` (rows of that level) from the level above.
  void rebuild(HVBitmap& full, int level, int first, int end);

  HVChangedRows changed_;
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<HVBitmap>> levels_;  // levels_[k − 1] is level k
  int rebuilds_ = 0;
};
