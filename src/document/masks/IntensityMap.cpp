/*
 * Owns the storage of a weight map, fills it from a bitmap's alpha, and serves clipped reads,
 * copies and archiving. A map built from a bitmap is first sized, then allocated, then filled by
 * the branch that suits the bitmap's layout; each branch that reads alpha flips the rows, because
 * bitmap memory starts at the top and the map at the bottom. Reads and merges of spans split the
 * request into a part inside the map and the parts around it, which count as weight 0. The readers
 * rely on the dimensions and row stride that allocate sets together.
 */
#include "document/masks/IntensityMap.h"

#include "document/masks/MaskSpans.h"
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "raster/PixelRow.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Lookups for 2-bit alpha planes: a byte holds four 2-bit samples, the first
// in the two highest bits; sample s stands for s × 85.
struct TwoBitTables {
  unsigned char expand[256][4];       // the four samples as 8-bit values
  unsigned char smoothUpper[256][2];  // (s0 + s1 + 3) >> 2, (s2 + s3 + 3) >> 2
  unsigned char smoothLower[256][2];  // (s0 + s1) >> 2, (s2 + s3) >> 2
  // An upper entry plus a lower entry of the row below is the 2 × 2 average
  // (at most 128 + 127, so the bytes add without carry).
  constexpr TwoBitTables() : expand(), smoothUpper(), smoothLower() {
    // Byte 0x1B holds samples 0, 1, 2, 3, so it expands to 0, 85, 170, 255; its upper entries are
    // 22 and 107, its lower ones 21 and 106.
    for (int b = 0; b < 256; ++b) {
      int s[4];
      for (int i = 0; i < 4; ++i) s[i] = ((b >> (6 - 2 * i)) & 3) * 85;
      for (int i = 0; i < 4; ++i) expand[b][i] = static_cast<unsigned char>(s[i]);
      // The 3 is added in the upper table only. It makes four full samples come out full: 513 >> 2
      // is 128, plus 510 >> 2, which is 127, gives 255. Without it the sum would stop at 254.
      smoothUpper[b][0] = static_cast<unsigned char>((s[0] + s[1] + 3) >> 2);
      smoothUpper[b][1] = static_cast<unsigned char>((s[2] + s[3] + 3) >> 2);
      smoothLower[b][0] = static_cast<unsigned char>((s[0] + s[1]) >> 2);
      smoothLower[b][1] = static_cast<unsigned char>((s[2] + s[3]) >> 2);
    }
  }
};
constexpr TwoBitTables kTwoBit;

// Columns [lo, hi) of a span of count pixels from x that lie inside 0 .. width - 1.
struct Inside {
  int lo;
  int hi;
};
// Both results are offsets into the span, not map columns: they index the caller's buffer directly
// and need x added to index the map. A span of 10 from x = -3 on a map 5 wide gives lo 3 and hi 8.
inline Inside inside(int x, int count, int width) {
  const maskspans::Split s = maskspans::split(x, count, 0, width - 1);
  return {s.lead, s.end};
}

}  // namespace

// A refused size returns before any member changes, so the map keeps its former state.
bool IntensityMap::allocate(int width, int height) {
  if (width < 1 || height < 1) return false;
  // Rounds up to a multiple of 4, so width 5 takes 8 bytes. The 64-bit arithmetic keeps a width
  // near INT_MAX from overflowing here and in the product below.
  const int64_t bpr = (int64_t(width) + 3) & ~int64_t(3);
  // memorySize is an int; a map it cannot count is refused.
  if (bpr * height > INT_MAX - 16) return false;
  // The trailing parentheses zero the array, padding included. The padding is archived too, so it
  // must not hold indeterminate bytes.
  map_.reset(new unsigned char[size_t(bpr * height)]());
  pixelsWide_ = width;
  pixelsHigh_ = height;
  bytesPerRow_ = int(bpr);
  return true;
}

std::shared_ptr<IntensityMap> IntensityMap::initWithSize(int width, int height) {
  return makeWithSize<IntensityMap>(width, height);
}

std::shared_ptr<IntensityMap> IntensityMap::initWithBitmap(const BitmapImageRep& bitmap, bool antialiased) {
  return makeWithBitmap<IntensityMap>(bitmap, antialiased);
}

void IntensityMap::sizeForBitmap(const BitmapImageRep& bitmap, bool antialiased, int& width, int& height) {
  width = bitmap.pixelsWide();
  height = bitmap.pixelsHigh();
  // Halving drops an odd last column and the last row in memory, which is the bottom one. A side
  // of 1 becomes 0, which allocate then refuses.
  if (antialiased) {
    width /= 2;
    height /= 2;
  }
}

namespace {

// Alpha of a bitmap whose layout has no shortcut, through the row
// functions: pieces of at most 512 pixels, or 256 output pixels when
// averaging 2 × 2 (two source rows of 512).
template <class Pixel, void (*GetRow)(unsigned char* const[], Pixel*, int, int, int, int, int, int,
                                      const std::string&, bool, bool)>
void alphaFromRows(const BitmapImageRep& b, unsigned char* map, int mapBytesPerRow, int width, int height,
                   bool antialiased) {
  constexpr int kPiece = 512;
  Pixel upper[kPiece];
  Pixel lower[kPiece];
  unsigned char* const* planes = b.planes();
  for (int r = 0; r < height; ++r) {
    unsigned char* out = map + int64_t(r) * mapBytesPerRow;
    if (!antialiased) {
      const int memoryRow = height - 1 - r;
      // A row 1200 pixels wide is fetched as pieces of 512, 512 and 176, so the stack buffers
      // suffice for any width.
      for (int x0 = 0; x0 < width; x0 += kPiece) {
        const int n = std::min(kPiece, width - x0);
        GetRow(planes, upper, x0, memoryRow, n, b.bytesPerRow(), b.bitsPerSample(), b.samplesPerPixel(),
               b.colorSpaceName(), b.isPlanar(), true);
        for (int i = 0; i < n; ++i) out[x0 + i] = upper[i].a;
      }
    } else {
      // Output row r averages memory rows memoryRow and memoryRow + 1. For height 3, row 0 takes
      // rows 4 and 5, and row 2 takes rows 0 and 1.
      const int memoryRow = 2 * (height - 1 - r);
      for (int x0 = 0; x0 < width; x0 += kPiece / 2) {
        const int n = std::min(kPiece / 2, width - x0);
        GetRow(planes, upper, 2 * x0, memoryRow, 2 * n, b.bytesPerRow(), b.bitsPerSample(), b.samplesPerPixel(),
               b.colorSpaceName(), b.isPlanar(), true);
        GetRow(planes, lower, 2 * x0, memoryRow + 1, 2 * n, b.bytesPerRow(), b.bitsPerSample(),
               b.samplesPerPixel(), b.colorSpaceName(), b.isPlanar(), true);
        for (int i = 0; i < n; ++i)
          out[x0 + i] = static_cast<unsigned char>(
              (upper[2 * i].a + upper[2 * i + 1].a + lower[2 * i].a + lower[2 * i + 1].a) >> 2);
      }
    }
  }
}

}  // namespace

// Expects the map to have the size that sizeForBitmap gives for the same flag, as the loops below
// derive their source rows and columns from the map's size alone.
void IntensityMap::fillFromBitmap(const BitmapImageRep& b, bool antialiased) {
  const int width = pixelsWide_;
  const int height = pixelsHigh_;
  if (!b.hasAlpha()) {
    std::memset(map_.get(), 255, size_t(int64_t(bytesPerRow_) * height));
    return;
  }
  // Held in 64 bits so that the row offsets computed from it cannot overflow an int on large
  // bitmaps.
  const int64_t srcBpr = b.bytesPerRow();
  if (b.isPlanar() && b.bitsPerSample() == 2) {
    // Whole source bytes (four pixels) per lookup; the last group may
    // spill into the map row's padding, which is there for it.
    const unsigned char* alpha = b.planes()[b.samplesPerPixel() - 1];
    for (int r = 0; r < height; ++r) {
      unsigned char* out = row(r);
      if (!antialiased) {
        const unsigned char* src = alpha + (height - 1 - r) * srcBpr;
        // Width 5 needs two lookups and writes 8 bytes, exactly the padded row. With rows padded
        // to less than a multiple of 4 this would run into the next row.
        const int n = (width + 3) / 4;
        for (int i = 0; i < n; ++i) std::memcpy(out + 4 * i, kTwoBit.expand[src[i]], 4);
      } else {
        const unsigned char* upper = alpha + 2 * int64_t(height - 1 - r) * srcBpr;
        const unsigned char* lower = upper + srcBpr;
        // One source byte of each row covers two output pixels here, so an odd width writes one
        // byte of padding.
        const int n = (width + 1) / 2;
        for (int i = 0; i < n; ++i) {
          const unsigned char* u = kTwoBit.smoothUpper[upper[i]];
          const unsigned char* l = kTwoBit.smoothLower[lower[i]];
          out[2 * i] = static_cast<unsigned char>(u[0] + l[0]);
          out[2 * i + 1] = static_cast<unsigned char>(u[1] + l[1]);
        }
      }
    }
    return;
  }
  if (!b.isPlanar() && b.bitsPerPixel() == 32 && b.bitsPerSample() == 8) {
    // Meshed 8-bit RGBA: the fourth byte of each pixel.
    const unsigned char* data = b.planes()[0];
    for (int r = 0; r < height; ++r) {
      unsigned char* out = row(r);
      if (!antialiased) {
        const unsigned char* src = data + (height - 1 - r) * srcBpr;
        for (int x = 0; x < width; ++x) out[x] = src[4 * x + 3];
      } else {
        const unsigned char* upper = data + 2 * int64_t(height - 1 - r) * srcBpr;
        const unsigned char* lower = upper + srcBpr;
        // Output pixel x covers source pixels 2x and 2x + 1, whose alphas are at bytes 8x + 3 and
        // 8x + 7; for x = 1 these are 11 and 15.
        for (int x = 0; x < width; ++x)
          out[x] = static_cast<unsigned char>(
              (upper[8 * x + 3] + upper[8 * x + 7] + lower[8 * x + 3] + lower[8 * x + 7]) >> 2);
      }
    }
    return;
  }
  // CMYK needs its own pixel type and row function; the remaining layouts go through RGBA. Only
  // the alpha of the fetched pixels is kept.
  if (b.colorSpaceName() == NSDeviceCMYKColorSpace)
    alphaFromRows<CMYKAPixel, HVGetRowCMYKA>(b, map_.get(), bytesPerRow_, width, height, antialiased);
  else
    alphaFromRows<RGBAPixel, HVGetRowRGBA>(b, map_.get(), bytesPerRow_, width, height, antialiased);
}

void IntensityMap::getRow(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  if (y < 0 || y >= pixelsHigh_) return maskspans::zero(buffer, count);
  const Inside in = inside(x, count, pixelsWide_);
  maskspans::zero(buffer, in.lo);
  // The guard matters for a span that misses the map altogether, where there is no source address
  // to copy from.
  if (in.hi > in.lo) std::memcpy(buffer + in.lo, row(y) + (x + in.lo), size_t(in.hi - in.lo));
  maskspans::zero(buffer + in.hi, count - in.hi);
}

void IntensityMap::getCol(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  if (x < 0 || x >= pixelsWide_) return maskspans::zero(buffer, count);
  const Inside in = inside(y, count, pixelsHigh_);
  maskspans::zero(buffer, in.lo);
  const unsigned char* src = map_.get() + int64_t(y + in.lo) * bytesPerRow_ + x;
  // Adding bytesPerRow_ moves one row up in the map, as row 0 is the bottom.
  for (int i = in.lo; i < in.hi; ++i, src += bytesPerRow_) buffer[i] = *src;
  maskspans::zero(buffer + in.hi, count - in.hi);
}

void IntensityMap::mergeRow(unsigned char* buffer, int x, int y, int count, int mode) const {
  if (count <= 0) return;
  // Outside the map the weight is 0, which changes nothing when added or subtracted. Only
  // intersecting has to clear the buffer there.
  if (y < 0 || y >= pixelsHigh_) return maskspans::zeroForIntersect(buffer, count, mode);
  const Inside in = inside(x, count, pixelsWide_);
  maskspans::zeroForIntersect(buffer, in.lo, mode);
  maskspans::combineRow(buffer + in.lo, row(y) + (x + in.lo), in.hi - in.lo, mode);
  maskspans::zeroForIntersect(buffer + in.hi, count - in.hi, mode);
}

bool IntensityMap::isZeroRow(int r, int firstColumn, int lastColumn) const {
  if (r < 0 || r >= pixelsHigh_) return true;
  // Both ends are inclusive. Columns -5 to 20 on a map 10 wide scan 0 to 9, and a range that is
  // empty after clipping counts as zero.
  const int lo = std::max(firstColumn, 0);
  const int hi = std::min(lastColumn, pixelsWide_ - 1);
  const unsigned char* p = row(r);
  for (int x = lo; x <= hi; ++x)
    if (p[x]) return false;
  return true;
}

bool IntensityMap::isZeroCol(int column, int firstRow, int lastRow) const {
  if (column < 0 || column >= pixelsWide_) return true;
  const int lo = std::max(firstRow, 0);
  const int hi = std::min(lastRow, pixelsHigh_ - 1);
  for (int y = lo; y <= hi; ++y)
    if (row(y)[column]) return false;
  return true;
}

std::shared_ptr<IntensityMap> IntensityMap::intensityMapAt(int x, int y, int width, int height) const {
  auto sub = initWithSize(width, height);
  if (!sub) return nullptr;
  // Since getRow writes zeros for whatever lies outside, x and y may be negative or the rectangle
  // may extend past the map without further checks.
  for (int r = 0; r < height; ++r) getRow(sub->row(r), x, y + r, width);
  return sub;
}

// Cannot overflow, because allocate refuses sizes whose storage plus these 16 bytes would exceed
// INT_MAX.
int IntensityMap::memorySize() const { return bytesPerRow_ * pixelsHigh_ + 16; }

// Archiving: width, height, bytes per row, then the storage row 0 first,
// padding included.

void IntensityMap::encodeWithCoder(Archiver& coder) const {
  // initWithCoder reads these values in the same order, so a change here must be matched there.
  coder.encodeInt(pixelsWide_);
  coder.encodeInt(pixelsHigh_);
  coder.encodeInt(bytesPerRow_);
  coder.encodeData(map_.get(), size_t(int64_t(bytesPerRow_) * pixelsHigh_));
}

bool IntensityMap::initWithCoder(Unarchiver& coder) {
  const int width = coder.decodeInt();
  const int height = coder.decodeInt();
  const int bytesPerRow = coder.decodeInt();
  // The bytes are checked against the size before anything is allocated, so
  // a damaged header cannot ask for more memory than the archive holds.
  const std::vector<uint8_t> bytes = coder.decodeData();
  if (coder.failed() || width < 1 || height < 1) return false;
  // The stride must be the one allocate will compute, or the block copied below would have its
  // rows at the wrong offsets. Width 5 is accepted only with 8.
  if (int64_t(bytesPerRow) != ((int64_t(width) + 3) & ~int64_t(3))) return false;
  if (int64_t(bytes.size()) != int64_t(bytesPerRow) * height) return false;
  if (!allocate(width, height)) return false;
  // The checks above make the byte count equal to the new storage, so one copy restores the rows
  // and their padding.
  std::memcpy(map_.get(), bytes.data(), bytes.size());
  return true;
}

OV_REGISTER_ARCHIVABLE(IntensityMap, 1)
