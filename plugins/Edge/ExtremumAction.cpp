/*
 * Replaces each pixel by the lowest- or highest-keyed pixel of the window around it, whichever
 * lies nearer the window's alpha-weighted mean key. Sizes, row cache and window buffer are set up
 * before the run, and both pixel getters then share one filter. Whole source pixels are copied, so
 * no new colours arise.
 */
#include "ExtremumAction.h"

#include "EdgeParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cstring>

OV_REGISTER_CLASS(ExtremumAction, Action)
OV_REGISTER_PARAMETERS(edge::extremum::parameters)

using namespace edge;

void ExtremumAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  xSize = lengthForKey(data.get(), widthKey);
  ySize = lengthForKey(data.get(), heightKey);
}

void ExtremumAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  const double dpi = actionDpi(*this);
  // Sizes may be even here: a width of 4 covers columns x - 2 to x + 1.
  xr = truncatedPixels(xSize, dpi, 1);
  yr = truncatedPixels(ySize, dpi, 1);
  xr2 = xr / 2;
  yr2 = yr / 2;
  if (!source) return;
  auto cache = cacheInFront(source, yr);
  window_.allocate(std::max(0, cache->width()) + xr - 1, yr);
}

template <int P>
void ExtremumAction::filter(uint8_t* pixels, int x, int y, int count) {
  const int piece = window_.rowPixels() - (xr - 1);
  // Keys: 2R + 4G + B, or 6C + Y + 8K (magenta does not count).
  constexpr int kNone = P == 4 ? 1786 : 3826;
  for (int done = 0; done < count; done += piece) {
    const int n = std::min(piece, count - done);
    for (int k = 0; k < yr; ++k) window_.fetch<P>(*source, k, x + done - xr2, y - yr2 + k, n + xr - 1);
    uint8_t* out = pixels + size_t(done) * P;
    for (int i = 0; i < n; ++i, out += P) {
      // 64 bits are needed: a 4095 × 4095 window of opaque white sums to about 7.6e12.
      int64_t sumA = 0, sumAK = 0;
      // Both start outside the key range (at most 1785 or 3825), so the first pixel sets both
      // pointers. On equal keys the earlier pixel stays.
      int least = kNone, most = -1;
      const uint8_t *dark = nullptr, *light = nullptr;
      for (int k = 0; k < yr; ++k) {
        const uint8_t* p = window_.row<P>(k) + size_t(i) * P;
        for (int j = 0; j < xr; ++j, p += P) {
          const int key = P == 4 ? 2 * p[0] + 4 * p[1] + p[2] : 6 * p[0] + p[2] + 8 * p[3];
          const int a = p[P - 1];
          sumA += a;
          sumAK += int64_t(a) * key;
          if (key < least) least = key, dark = p;
          if (key > most) most = key, light = p;
        }
      }
      // A fully transparent window has no weighted mean and uses 0, which leads to the lowest key.
      const int64_t mean = sumA > 0 ? sumAK / sumA : 0;
      // With keys 100 and 500, a mean of 250 picks the low one; at 300 the tie goes to the high
      // one. For inks, a low key means little ink, so dark then points at the lighter pixel.
      std::memcpy(out, mean - least < most - mean ? dark : light, P);
    }
  }
}

void ExtremumAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  auto* p = reinterpret_cast<uint8_t*>(pixels);
  if (!window_.ready()) return passThrough<4>(*source, p, x, y, count);
  filter<4>(p, x, y, count);
}

void ExtremumAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  auto* p = reinterpret_cast<uint8_t*>(pixels);
  if (!window_.ready()) return passThrough<5>(*source, p, x, y, count);
  filter<5>(p, x, y, count);
}

void ExtremumAction::postEndMainThread() {
  Action::postEndMainThread();
  window_.release();
}
