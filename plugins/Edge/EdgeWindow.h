#pragma once
// The window rows the Edge filters read around a span: `rows` source rows
// of up to `rowPixels` pixels each, fetched through the row cache the
// filter put in front of its source. The buffer is allocated without
// throwing; a filter whose allocation failed passes its pixels through.
#include "raster/PixelCache.h"
#include "raster/PixelSource.h"

#include <cstdint>
#include <memory>
#include <new>

namespace edge {

class WindowRows {
 public:
  // Both pixel kinds' rows; false when the memory is not there.
  bool allocate(int rowPixels, int rows) {
    rowPixels_ = rowPixels;
    rows_ = rows;
    const size_t n = size_t(rowPixels) * size_t(rows);
    rgba_.reset(new (std::nothrow) uint8_t[n * 4]);
    cmyka_.reset(new (std::nothrow) uint8_t[n * 5]);
    if (!rgba_ || !cmyka_) release();
    return bool(rgba_);
  }
  void release() {
    rgba_.reset();
    cmyka_.reset();
  }
  bool ready() const { return bool(rgba_); }
  int rowPixels() const { return rowPixels_; }
  int rows() const { return rows_; }

  // Row k of the window, `count` pixels from column x of source row y.
  template <int P>
  uint8_t* fetch(PixelSource& source, int k, int x, int y, int count) {
    uint8_t* row = this->row<P>(k);
    if constexpr (P == 5)
      source.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), x, y, count);
    else
      source.getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), x, y, count);
    return row;
  }
  template <int P>
  uint8_t* row(int k) {
    return (P == 5 ? cmyka_ : rgba_).get() + size_t(k) * size_t(rowPixels_) * P;
  }

 private:
  int rowPixels_ = 0, rows_ = 0;
  std::unique_ptr<uint8_t[]> rgba_, cmyka_;
};

// Puts a row cache holding `rows` rows in front of the source.
inline std::shared_ptr<PixelCache> cacheInFront(std::shared_ptr<PixelSource>& source, int rows) {
  auto cache = std::make_shared<PixelCache>(source);
  cache->hintCacheSize(rows);
  source = cache;
  return cache;
}

// The source pixels themselves, for a filter that cannot run.
template <int P>
void passThrough(PixelSource& source, uint8_t* pixels, int x, int y, int count) {
  if constexpr (P == 5)
    source.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(pixels), x, y, count);
  else
    source.getRGBAPixel(reinterpret_cast<RGBAPixel*>(pixels), x, y, count);
}

}  // namespace edge
