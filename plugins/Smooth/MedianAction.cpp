/*
 * Replaces each channel of a pixel by the weighted median of its window. Lengths and weight are
 * read from the data first; the launch step then turns them into pixel sizes and a rank, puts a
 * cache in front of the source and allocates one window buffer per pixel format. Both pixel
 * getters feed the same template, which fills the buffer, counts it into histograms and slides
 * them along the row. The buffers are members that each call overwrites, so calls on one object
 * must not overlap. Without buffers the source passes through unchanged.
 */
#include "MedianAction.h"

#include "SmoothLength.h"
#include "SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

OV_REGISTER_CLASS(MedianAction, Action)
OV_REGISTER_PARAMETERS(smooth::median::parameters)

using namespace smooth;

void MedianAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  xSize = lengthForKey(data.get(), widthKey);
  ySize = lengthForKey(data.get(), heightKey);
  weight = data ? data->intForKey(median::centerWeightKey) : 1;
}

void MedianAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  const double dpi = actionDpi(*this);
  xr = windowPixels(xSize, dpi);
  yr = windowPixels(ySize, dpi);
  // A weight below 1 would make weight - 1 negative, which wraps to a huge count once it is stored
  // unsigned in median.
  weight = std::max(1, weight);
  // An even size leans to the lower side: for xr = 4, xr2 is 2, so the window takes two pixels
  // before the centre and one after it.
  xr2 = xr / 2;
  yr2 = yr / 2;
  // The product is widened first, since 65535 × 65535 does not fit an int. The centre is already
  // one of the samples, so only weight - 1 copies are added.
  const int64_t samples = int64_t(xr) * yr + weight - 1;
  // This is how many samples may lie before the chosen one. A 3 × 3 window of weight 1 has 9
  // samples and threshold 4, the fifth smallest; weight 3 gives 11 and 5.
  threshold = (samples) / 2;
  if (!source) return;
  auto cache = std::make_shared<PixelCache>(source);
  // Windows of neighbouring rows share yr - 1 source rows, hence the cache and a hint of yr.
  cache->hintCacheSize(yr);
  source = cache;
  // A buffer row holds a full source width of output plus the window's overhang: 100 pixels with
  // xr = 5 need 104.
  width = std::max(0, cache->width()) + xr - 1;
  height = yr;
  // The counters are 32 bits: a window of more samples cannot be counted.
  if (samples > int64_t(std::numeric_limits<uint32_t>::max())) return;
  const size_t n = size_t(width) * size_t(height);
  rgbArray.reset(new (std::nothrow) uint8_t[n * 4]);
  cmykArray.reset(new (std::nothrow) uint8_t[n * 5]);
  // Both buffers exist or neither does, so the two pixel formats fall back alike when memory runs
  // out.
  if (!rgbArray || !cmykArray) rgbArray.reset(), cmykArray.reset();
}

void MedianAction::postEndExecThread() {
  Action::postEndExecThread();
  rgbArray.reset();
  cmykArray.reset();
}

template <int P>
void MedianAction::median(uint8_t* pixels, uint8_t* window, int x, int y, int count) {
  // This many output pixels have their windows covered by one buffer row. Longer requests run in
  // pieces, each with a fresh buffer and fresh histograms.
  const int piece = width - (xr - 1);
  const size_t rowBytes = size_t(width) * P;
  uint32_t fine[P][256];
  uint32_t coarse[P][16];
  const uint32_t extra = uint32_t(weight - 1);
  const uint64_t t = uint64_t(threshold);
  for (int done = 0; done < count; done += piece) {
    const int n = std::min(piece, count - done);
    for (int k = 0; k < yr; ++k) {
      uint8_t* row = window + size_t(k) * rowBytes;
      if constexpr (P == 5)
        source->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), x + done - xr2, y - yr2 + k, n + xr - 1);
      else
        source->getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), x + done - xr2, y - yr2 + k, n + xr - 1);
    }
    std::memset(fine, 0, sizeof fine);
    std::memset(coarse, 0, sizeof coarse);
    // The histograms start with the first xr columns, the window of the piece's first pixel.
    for (int k = 0; k < yr; ++k) {
      const uint8_t* p = window + size_t(k) * rowBytes;
      for (int j = 0; j < xr; ++j, p += P)
        for (int c = 0; c < P; ++c) ++fine[c][p[c]], ++coarse[c][p[c] >> 4];
    }
    const uint8_t* centreRow = window + size_t(yr2) * rowBytes;
    uint8_t* out = pixels + size_t(done) * P;
    for (int i = 0; i < n; ++i, out += P) {
      const uint8_t* centre = centreRow + size_t(xr2 + i) * P;
      for (int c = 0; c < P; ++c) {
        const int v = centre[c];
        // The centre's extra copies are added for this one search and taken out again below, so
        // the sliding counts hold plain samples only.
        fine[c][v] += extra;
        coarse[c][v >> 4] += extra;
        // The search finds the smallest value whose running count exceeds t. With t = 4, 3 samples
        // in coarse bin 0 and 6 in bin 1, it stops at j = 1 with s = 3 and goes on through the
        // fine bins from 16.
        uint64_t s = 0;
        int j = 0;
        while (j < 15 && s + coarse[c][j] <= t) s += coarse[c][j++];
        int k = 16 * j;
        while (k < 255 && s + fine[c][k] <= t) s += fine[c][k++];
        fine[c][v] -= extra;
        coarse[c][v >> 4] -= extra;
        out[c] = uint8_t(k);
      }
      // After the last pixel there is nothing to slide to, and the incoming column would lie past
      // the n + xr - 1 pixels fetched.
      if (i + 1 == n) break;
      for (int r = 0; r < yr; ++r) {
        const uint8_t* gone = window + size_t(r) * rowBytes + size_t(i) * P;
        const uint8_t* come = gone + size_t(xr) * P;
        for (int c = 0; c < P; ++c) {
          --fine[c][gone[c]], --coarse[c][gone[c] >> 4];
          ++fine[c][come[c]], ++coarse[c][come[c] >> 4];
        }
      }
    }
  }
}

void MedianAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  if (!rgbArray) return source->getRGBAPixel(pixels, x, y, count);  // nothing to count with: unchanged
  median<4>(reinterpret_cast<uint8_t*>(pixels), rgbArray.get(), x, y, count);
}

void MedianAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  if (!cmykArray) return source->getCMYKAPixel(pixels, x, y, count);
  median<5>(reinterpret_cast<uint8_t*>(pixels), cmykArray.get(), x, y, count);
}
