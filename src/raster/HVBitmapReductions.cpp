/*
 * Keeps a chain of half-size copies of a bitmap and brings it up to date on request. Reporting a
 * change just widens one pending row range; reducedCopy takes that range, rebuilds the matching
 * rows of the existing levels, then adds levels until the requested one exists. Each level is
 * computed from the one before it, so the work must run from level 1 upwards. A mutex guards the
 * levels and the rebuild count, while the pending range is a single atomic word outside it.
 */
#include "raster/HVBitmapReductions.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kit/BandWorkers.h"
#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/HVBitmapPixelFunctions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Keeps one range covering all pending rows, gaps included: rows 2 to 3 and then 10 to 11 become 2
// to 11. The empty value has the largest first and a zero end, so min and max need no special case
// for it.
void HVChangedRows::add(int y, int count) {
  if (count <= 0) return;
  const uint32_t first = static_cast<uint32_t>(std::max(y, 0));
  const uint32_t end = static_cast<uint32_t>(std::max<int64_t>(int64_t(y) + count, 0));
  uint64_t old = rows_.load(std::memory_order_relaxed);
  for (;;) {
    const uint32_t f = std::min(uint32_t(old >> 32), first), e = std::max(uint32_t(old), end);
    const uint64_t widened = uint64_t(f) << 32 | e;
    if (widened == old) return;
    // When another thread got in between, the failed exchange reloads old, and the loop widens
    // that newer range instead of overwriting it.
    if (rows_.compare_exchange_weak(old, widened, std::memory_order_release, std::memory_order_relaxed)) return;
  }
}

bool HVChangedRows::take(int& first, int& end) {
  // Reading and emptying are one step, so a report that arrives later stays pending for the next
  // take.
  const uint64_t rows = rows_.exchange(kNone, std::memory_order_acquire);
  const uint32_t f = uint32_t(rows >> 32), e = uint32_t(rows);
  if (f >= e) return false;
  first = static_cast<int>(std::min<uint32_t>(f, INT32_MAX));
  end = static_cast<int>(std::min<uint32_t>(e, INT32_MAX));
  return true;
}

namespace {

// Levels of at least this many bytes ask for huge pages: the screen's walk
// through a turned layer touches a new page every few pixels.
constexpr size_t kHugePage = size_t(2) << 20;

std::shared_ptr<HVBitmap> makeLevel(int w, int h) {
  const size_t bpr = size_t(w) * 4, bytes = bpr * size_t(h);
  // Huge pages start at twice kHugePage, 4 MiB, which a 1024 × 1024 level just reaches.
  const bool huge = bytes >= 2 * kHugePage;
  const size_t alignment = huge ? kHugePage : 64;
  // aligned_alloc wants a size that is a multiple of the alignment. A 100 × 50 level needs 20000
  // bytes and gets 20032.
  void* memory = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
  if (!memory) return nullptr;
#if defined(MADV_HUGEPAGE)
  // This is a hint whose result is ignored, because the memory is usable either way.
  if (huge) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  // Memory from aligned_alloc must go back through free; the default deleter would use delete.
  std::shared_ptr<unsigned char> owner(static_cast<unsigned char*>(memory), [](unsigned char* p) { std::free(p); });
  unsigned char* planes[BitmapImageRep::kMaxPlanes] = {owner.get()};
  auto level = HVBitmap::initWithBitmapDataPlanes(planes, w, h, 8, 4, true, false, NSDeviceRGBColorSpace,
                                                  static_cast<int>(bpr), 32, owner);
  if (level) level->setupBitmap();
  return level;
}

// One output row: each pixel the rounded mean of the 2 × 2 source pixels
// (premultiplied RGBA) above it; `lower` may be null (transparent), and an
// odd width's last pixel has a transparent right half.
void averageRows(const unsigned char* upper, const unsigned char* lower, int sourceWide, unsigned char* out) {
  static const unsigned char kClear[8] = {};
  const int wide = (sourceWide + 1) / 2;
  int i = 0;
#if defined(__SSE2__)
  if (lower) {
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    // Two output pixels from four source pixels of each row.
    const auto pair = [&](const unsigned char* a, const unsigned char* b) {
      const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
      const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
      const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(ra, zero), _mm_unpacklo_epi8(rb, zero));
      const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(ra, zero), _mm_unpackhi_epi8(rb, zero));
      // lo holds the column sums of source pixels 0 and 1, hi those of 2 and 3. Regrouping the
      // halves as (0, 2) and (1, 3) makes one addition give 0 + 1 and 2 + 3. A lane reaches at
      // most 4 × 255 + 2 = 1022, well within 16 bits.
      const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
      return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
    };
    // Each pass reads eight source pixels per row and writes four. With 13 source pixels it runs
    // once, and the scalar loop makes outputs 4 to 6, the last from a single column.
    for (; 2 * i + 8 <= sourceWide; i += 4) {
      const __m128i a = pair(upper + 8 * i, lower + 8 * i), b = pair(upper + 8 * i + 16, lower + 8 * i + 16);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packus_epi16(a, b));
    }
  }
#endif
  for (; i < wide; ++i) {
    const bool pairOf = 2 * i + 1 < sourceWide;
    const unsigned char* a = upper + 8 * i;
    const unsigned char* b = pairOf ? a + 4 : kClear;
    const unsigned char* c = lower ? lower + 8 * i : kClear;
    const unsigned char* d = lower && pairOf ? c + 4 : kClear;
    // The divisor stays four even at an edge, so missing pixels count as clear: one 255 beside
    // three clear samples gives 257 >> 2 = 64.
    for (int ch = 0; ch < 4; ++ch) out[4 * i + ch] = static_cast<unsigned char>((a[ch] + b[ch] + c[ch] + d[ch] + 2) >> 2);
  }
}

// Row y (from the bottom) of a bitmap as premultiplied RGBA: the memory
// itself for meshed 8-bit RGBA, else the composite function's pixels in `row`.
const unsigned char* rgbaRow(const HVBitmap& b, int y, std::vector<unsigned char>& row) {
  const HVBitmap::Cache& c = b.cache();
  // Memory starts with the top row, hence the flip of y. The result points either into the bitmap
  // or into row, so two rows needed together must use two different vectors.
  if (HVCompositeFormatOf(b) == HVCompositeFormat::RGBA32)
    return c.data[0] + ptrdiff_t(c.pixelsHigh - 1 - y) * c.bpr;
  row.assign(size_t(c.pixelsWide) * 4, 0);
  for (int x = 0; x < c.pixelsWide; ++x) c.composite(&b, x, y, row.data() + size_t(x) * 4);
  return row.data();
}

}  // namespace

HVBitmapReductions::~HVBitmapReductions() = default;

int HVBitmapReductions::levelForScale(double scale, int pixelsWide, int pixelsHigh) {
  if (!(scale > 0) || !std::isfinite(scale)) return 0;
  int level = 0, w = pixelsWide, h = pixelsHigh;
  // A hair of tolerance, so that zoom 0.5 reached through a product of
  // transforms still reads level 1.
  while (level < kMaxLevel && std::ldexp(scale, level + 1) <= 1 + 1e-9 && (w > 1 || h > 1)) {
    w = (w + 1) / 2, h = (h + 1) / 2;
    ++level;
  }
  return level;
}

// The caller holds lock_, and the level above must already be current for the rows read here.
void HVBitmapReductions::rebuild(HVBitmap& full, int level, int first, int end) {
  const HVBitmap& source = level == 1 ? full : *levels_[size_t(level) - 2];
  HVBitmap& target = *levels_[size_t(level) - 1];
  const HVBitmap::Cache& t = target.cache();
  first = std::max(first, 0), end = std::min(end, t.pixelsHigh);
  const int sourceHigh = source.cache().pixelsHigh, sourceWide = source.cache().pixelsWide;
  if (first >= end) return;
  // Rows of one level are independent: after a job over a large layer the
  // whole copy is rebuilt on every core, not on the painting thread alone.
  const int bands = BandWorkers::bandsFor(end - first, 64);
  BandWorkers::shared().run(bands, [&](int band) {
    // Each band has its own scratch rows, so bands share no writable buffer.
    std::vector<unsigned char> upperRow, lowerRow;
    // Neighbouring bands compute the same boundary, so they leave no gap and no overlap: 100 rows
    // in 3 bands split at 33 and 66.
    const int from = first + int(int64_t(end - first) * band / bands);
    const int to = first + int(int64_t(end - first) * (band + 1) / bands);
    for (int j = from; j < to; ++j) {
      const unsigned char* upper = rgbaRow(source, 2 * j, upperRow);
      const unsigned char* lower = 2 * j + 1 < sourceHigh ? rgbaRow(source, 2 * j + 1, lowerRow) : nullptr;
      averageRows(upper, lower, sourceWide, t.data[0] + ptrdiff_t(t.pixelsHigh - 1 - j) * t.bpr);
    }
  });
  ++rebuilds_;
}

std::shared_ptr<HVBitmap> HVBitmapReductions::reducedCopy(HVBitmap& full, int level) {
  if (level < 1 || level > kMaxLevel || !full.isValid()) return nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  if (!full.initialized()) full.setupBitmap();
  int first = 0, end = 0;
  // The range is taken even when no level exists; dropping it is then harmless, since new levels
  // are built whole from the current pixels. Taking it before reading pixels leaves reports made
  // during the rebuild for the next request.
  if (changed_.take(first, end) && !levels_.empty()) {
    end = std::min(end, full.pixelsHigh());
    for (int k = 1; k <= int(levels_.size()) && first < end; ++k)
      rebuild(full, k, first >> k, ((end - 1) >> k) + 1);
  }
  while (int(levels_.size()) < level) {
    const HVBitmap& above = levels_.empty() ? full : *levels_.back();
    std::shared_ptr<HVBitmap> next = makeLevel((above.pixelsWide() + 1) / 2, (above.pixelsHigh() + 1) / 2);
    // Levels already made stay in the chain, so a later request continues from them.
    if (!next) return nullptr;
    // The level must be in the chain first, because rebuild finds its target there.
    levels_.push_back(std::move(next));
    rebuild(full, int(levels_.size()), 0, levels_.back()->pixelsHigh());
  }
  // The caller shares this bitmap with the chain, and later rebuilds write into the same pixels.
  return levels_[size_t(level) - 1];
}

// A level that a caller still holds lives on but receives no further rebuilds.
void HVBitmapReductions::release() {
  std::lock_guard<std::mutex> hold(lock_);
  levels_.clear();
}

int HVBitmapReductions::levelsMade() const {
  std::lock_guard<std::mutex> hold(lock_);
  return int(levels_.size());
}

int HVBitmapReductions::rebuilds() const {
  std::lock_guard<std::mutex> hold(lock_);
  return rebuilds_;
}
