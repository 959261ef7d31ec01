/*
 * Answers runs of pixels from row slots that are filled from the source as rows are asked for. The
 * pixel getters all go through read, which allocates the slots on first use, splits the run by the
 * wrap mode into parts inside and outside the source, and leaves the inside part to readInside.
 * That one refetches when the slot holds another row or too narrow a column window, then copies
 * out. A new source, a larger hint or a changed RGB8 switch just drops the buffers, and the next
 * read sets them up afresh.
 */
#include "raster/PixelCache.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "kit/HVMaths.h"
#include "raster/RasterSettings.h"

namespace {

constexpr int kNoRow = -1;  // rows are never negative inside the source
// How far a too-small window is widened, so runs creeping sideways along a
// row do not refetch it at every step.
constexpr int kMargin = 24;
// Above this a hint cannot be rounded up in an int; setup cuts the slots to
// the source's height anyway.
constexpr int kLargestHint = 1 << 30;

template <class Pixel>
void zero(Pixel* pixels, int count) {
  // A negative count would turn into a huge size_t.
  if (count > 0) std::memset(static_cast<void*>(pixels), 0, sizeof(Pixel) * static_cast<size_t>(count));
}

template <class Pixel>
void fill(Pixel* pixels, int count, Pixel p) {
  for (int i = 0; i < count; ++i) pixels[i] = p;
}

// n brought into 0 … size − 1 by whole periods.
int wrapped(int n, int size) {
  const int r = n % size;
  return r < 0 ? r + size : r;
}

}  // namespace

PixelCache::PixelCache() : wrapMode_(rastersettings::bitmapAccess()) {}

PixelCache::PixelCache(std::shared_ptr<PixelSource> source) : PixelCache() { setSource(std::move(source)); }

PixelCache::~PixelCache() = default;

void PixelCache::setSource(std::shared_ptr<PixelSource> source) {
  if (source == source_) return;
  source_ = std::move(source);
  cleanupCache();
}

void PixelCache::hintCacheSize(int n) {
  if (n < cacheHeight_) return;
  cacheHeight_ = HVHigherPowerOfTwo(std::min(n, kLargestHint));
  cleanupCache();
}

void PixelCache::setServesRGB8(bool flag) {
  if (flag == servesRGB8_) return;
  servesRGB8_ = flag;
  cleanupCache();
}

template <class Pixel>
constexpr PixelCache::Kind PixelCache::kindOf() {
  if constexpr (std::is_same_v<Pixel, CMYKAPixel>)
    return Kind::CMYKA;
  else if constexpr (std::is_same_v<Pixel, RGB8Pixel>)
    return Kind::RGB8;
  else
    return Kind::RGBA;
}

void PixelCache::setupCache() {
  cleanupCache();
  int w = source_ ? source_->width() : 0;
  const int h = source_ ? source_->height() : 0;
  if (servesRGB8_)
    kind_ = source_ && source_->rgb8Layout() != RGB8Layout::None ? Kind::RGB8 : Kind::RGBA;
  else
    kind_ = source_ && source_->isCMYKA() ? Kind::CMYKA : Kind::RGBA;
  // Asked for RGB8 of a source without that layout: nothing answers pixels.
  if (servesRGB8_ && kind_ != Kind::RGB8) w = 0;
  // Set before the early return, so an empty source is not set up again at every read.
  ready_ = true;
  if (w <= 0 || h <= 0) {
    // Nothing to hold: every read answers zeros.
    pixelsWide_ = pixelsHigh_ = 0;
    return;
  }
  pixelsWide_ = w;
  pixelsHigh_ = h;
  // A source of 10 rows cuts 16 slots to 10. That is no power of two, so the mask becomes −1 and
  // slotOf takes y % 10, which gives every row a slot of its own.
  if (h < cacheHeight_) cacheHeight_ = h;
  slotMask_ = HVIsPowerOfTwo(cacheHeight_) ? cacheHeight_ - 1 : -1;
  const size_t n = static_cast<size_t>(cacheHeight_) * static_cast<size_t>(w);
  if (kind_ == Kind::CMYKA)
    cmyka_.resize(n);
  else if (kind_ == Kind::RGB8)
    rgb8_.resize(n);
  else
    rgba_.resize(n);
  // kNoRow matches no y, so the first read of each slot fetches; the window 0 … −1 is empty.
  row_.assign(static_cast<size_t>(cacheHeight_), kNoRow);
  colMin_.assign(static_cast<size_t>(cacheHeight_), 0);
  colMax_.assign(static_cast<size_t>(cacheHeight_), -1);
}

void PixelCache::cleanupCache() {
  ready_ = false;
  // Swapping with a temporary gives the memory back, which clear() would not.
  std::vector<RGBAPixel>().swap(rgba_);
  std::vector<CMYKAPixel>().swap(cmyka_);
  std::vector<RGB8Pixel>().swap(rgb8_);
  std::vector<int>().swap(row_);
  std::vector<int>().swap(colMin_);
  std::vector<int>().swap(colMax_);
  pixelsWide_ = pixelsHigh_ = 1;
}

template <>
RGBAPixel* PixelCache::slotPixels<RGBAPixel>() {
  return rgba_.data();
}

template <>
CMYKAPixel* PixelCache::slotPixels<CMYKAPixel>() {
  return cmyka_.data();
}

template <>
RGB8Pixel* PixelCache::slotPixels<RGB8Pixel>() {
  return rgb8_.data();
}

template <class Pixel>
void PixelCache::read(Pixel* pixels, int x, int y, int count) {
  if (count <= 0) return;
  if (!ready_) setupCache();
  const int w = pixelsWide_, h = pixelsHigh_;
  // A getter of another kind must end here: only the buffer of kind_ has been allocated.
  if (kindOf<Pixel>() != kind_ || w <= 0 || h <= 0) {
    zero(pixels, count);
    return;
  }
  // In 64 bits: a run may start anywhere an int reaches.
  const long long end = static_cast<long long>(x) + count;
  switch (wrapMode_) {
    case kWrapClamp: {
      y = std::clamp(y, 0, h - 1);
      if (end < 1 || x >= w) {
        Pixel edge;
        readInside(&edge, x < 0 ? 0 : w - 1, y, 1);
        fill(pixels, count, edge);
        return;
      }
      // Negated in 64 bits because −x overflows for the smallest int. With w = 100, x = −5 and
      // count = 10, left is 5, right 0 and inside 5, read from column 0.
      const int left = x < 0 ? static_cast<int>(-static_cast<long long>(x)) : 0;
      const int right = static_cast<int>(std::max(0LL, end - w));
      const int inside = count - left - right;
      // The inside part goes first: both fills copy its outermost pixels, which exist because
      // inside is at least 1 here.
      readInside(pixels + left, x + left, y, inside);
      fill(pixels, left, pixels[left]);
      fill(pixels + left + inside, right, pixels[left + inside - 1]);
      return;
    }
    case kWrapTile: {
      x = wrapped(x, w);
      y = wrapped(y, h);
      // Each piece ends at the right edge and the next starts at column 0. With w = 10, x = −3 and
      // count = 8, x becomes 7: three pixels come from columns 7 … 9, then five from 0 … 4.
      while (count > w - x) {
        const int piece = w - x;
        readInside(pixels, x, y, piece);
        pixels += piece;
        count -= piece;
        x = 0;
      }
      readInside(pixels, x, y, count);
      return;
    }
    default: {
      // Zeros, and every mode without edge handling of its own: what lies
      // outside is never read from the source.
      if (y < 0 || y >= h || end < 1 || x >= w) {
        zero(pixels, count);
        return;
      }
      const int left = x < 0 ? static_cast<int>(-static_cast<long long>(x)) : 0;
      const int right = static_cast<int>(std::max(0LL, end - w));
      zero(pixels, left);
      zero(pixels + count - right, right);
      readInside(pixels + left, x + left, y, count - left - right);
      return;
    }
  }
}

// The run lies inside the source: 0 ≤ x, x + count ≤ width, 0 ≤ y < height.
template <class Pixel>
void PixelCache::readInside(Pixel* pixels, int x, int y, int count) {
  // Rows that share a slot evict each other: with 16 slots, rows 3 and 19 both land in slot 3.
  // Callers that go back and forth between such rows refetch each time.
  const int s = slotOf(y);
  Pixel* slot = slotPixels<Pixel>() + static_cast<size_t>(s) * static_cast<size_t>(pixelsWide_);
  const int last = x + count - 1;
  if (row_[s] != y) {
    row_[s] = y;
    colMin_[s] = x;
    colMax_[s] = last;
    readPixels(*source_, slot + x, x, y, count);
  } else if (x < colMin_[s] || last > colMax_[s]) {
    // The window grows on the side that fell short and is fetched whole, so it stays one range
    // without gaps. A window 10 … 20 asked for 15 … 30 becomes 10 … 54, or ends at the last
    // column.
    if (x < colMin_[s]) colMin_[s] = std::max(0, x - kMargin);
    if (last > colMax_[s]) colMax_[s] = std::min(pixelsWide_ - 1, last + kMargin);
    readPixels(*source_, slot + colMin_[s], colMin_[s], y, colMax_[s] - colMin_[s] + 1);
  }
  std::memcpy(static_cast<void*>(pixels), slot + x, sizeof(Pixel) * static_cast<size_t>(count));
}

void PixelCache::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { read(pixels, x, y, count); }

void PixelCache::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { read(pixels, x, y, count); }

void PixelCache::getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) { read(pixels, x, y, count); }

RGB8Layout PixelCache::rgb8Layout() {
  return servesRGB8_ && source_ ? source_->rgb8Layout() : RGB8Layout::None;
}

double PixelCache::dpi() { return source_ ? source_->dpi() : 0.0; }

int PixelCache::width() { return source_ ? source_->width() : 0; }

int PixelCache::height() { return source_ ? source_->height() : 0; }

bool PixelCache::isCMYKA() { return source_ && source_->isCMYKA(); }
