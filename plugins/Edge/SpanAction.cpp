/*
 * Finds the smallest and largest value of each channel over a disc and outputs their inverted
 * distance. preLaunchExecThread rasterises the disc into one run of columns per row and sizes the
 * buffers. filter then loads the window rows for a piece of the span and, for each disc position,
 * folds a whole shifted row into low_ and high_, so neighbouring pixels are handled together.
 * Without a ready window the source is passed through.
 */
#include "SpanAction.h"

#include "EdgeParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(SpanAction, Action)
OV_REGISTER_PARAMETERS(edge::span::parameters)

using namespace edge;

void SpanAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  size = lengthForKey(data.get(), sizeKey);
}

void SpanAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  const int u = truncatedPixels(size, actionDpi(*this), 1);
  // The grid side is odd to give the disc a centre, while the radius still comes from the
  // untruncated half of u. A size of 2 gives a plus shape in a 3 × 3 grid; a size of 3 has r2 = 2
  // and fills that grid, corners included.
  const int s = u | 1, h = s / 2;
  outer = s;
  const int64_t r2 = int64_t(std::trunc((u / 2.0) * (u / 2.0)));
  map.assign(size_t(s) * size_t(s), 0);
  // A repeated launch would otherwise append its runs to the old ones.
  runs_.clear();
  for (int i = 0; i < s; ++i) {
    int first = -1, last = -1;
    for (int j = 0; j < s; ++j)
      if (int64_t(j - h) * (j - h) + int64_t(i - h) * (i - h) <= r2) {
        map[size_t(i * s + j)] = 1;
        // For u = 4, s is 5 and r2 is 4: row 0 holds just column 2, row 1 columns 1 to 3, and row
        // 2 columns 0 to 4.
        if (first < 0) first = j;
        last = j;
      }
    if (first >= 0) runs_.push_back({i, first, last});  // a disc row is one run
  }
  if (!source) return;
  auto cache = cacheInFront(source, s);
  if (window_.allocate(std::max(0, cache->width()) + s, s)) {
    // Five bytes per pixel cover the larger format, CMYKA, so the same buffers serve both.
    low_.assign(size_t(window_.rowPixels()) * 5, 0);
    high_.assign(size_t(window_.rowPixels()) * 5, 0);
  }
}

template <int P>
void SpanAction::filter(uint8_t* pixels, int x, int y, int count) {
  const int s = outer, h = s / 2;
  const int piece = window_.rowPixels() - s;
  for (int done = 0; done < count; done += piece) {
    const int n = std::min(piece, count - done);
    for (int k = 0; k < s; ++k) window_.fetch<P>(*source, k, x + done - h, y - h + k, n + s);
    const size_t bytes = size_t(n) * P;
    uint8_t* lo = low_.data();
    uint8_t* hi = high_.data();
    // The extremes start reversed so that the first disc position replaces both. The disc always
    // contains its centre, hence hi ends no lower than lo and the final subtraction cannot wrap.
    std::fill(lo, lo + bytes, uint8_t(255));
    std::fill(hi, hi + bytes, uint8_t(0));
    // Each disc position moves the whole piece at once: byte loops.
    for (const Run& run : runs_)
      for (int j = run.first; j <= run.last; ++j) {
        // Shifting by whole pixels keeps byte b on the same channel in the input and in both
        // buffers.
        const uint8_t* in = window_.row<P>(run.k) + size_t(j) * P;
        for (size_t b = 0; b < bytes; ++b) {
          lo[b] = std::min(lo[b], in[b]);
          hi[b] = std::max(hi[b], in[b]);
        }
      }
    uint8_t* out = pixels + size_t(done) * P;
    // Values from 40 to 100 give 195. A flat channel gives 255, so evenly transparent areas come
    // out opaque.
    for (size_t b = 0; b < bytes; ++b) out[b] = uint8_t(255 - (hi[b] - lo[b]));
  }
}

void SpanAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  auto* p = reinterpret_cast<uint8_t*>(pixels);
  if (!window_.ready()) return passThrough<4>(*source, p, x, y, count);
  filter<4>(p, x, y, count);
}

void SpanAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  auto* p = reinterpret_cast<uint8_t*>(pixels);
  if (!window_.ready()) return passThrough<5>(*source, p, x, y, count);
  filter<5>(p, x, y, count);
}

void SpanAction::postEndMainThread() {
  Action::postEndMainThread();
  window_.release();
  std::vector<uint8_t>().swap(low_);
  std::vector<uint8_t>().swap(high_);
}
