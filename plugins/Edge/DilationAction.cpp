/*
 * Computes dilation and erosion by sliding a weighted element over the source, one span of pixels
 * at a time. The stored settings are read first, then turned into pixel sizes, an element and
 * buffers before any pixel is asked for. The element is reduced to a list of taps, and both pixel
 * getters run the same filter over that list, with pixel size and direction fixed at compile time.
 * The window rows and the accumulator are shared by those calls and given back at the end of the
 * run.
 */
#include "DilationAction.h"

#include "EdgeParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

OV_REGISTER_CLASS(DilationAction, Action)
OV_REGISTER_CLASS(ErosionAction, Action)
OV_REGISTER_PARAMETERS(edge::dilation::dilationParameters)
OV_REGISTER_PARAMETERS(edge::dilation::erosionParameters)

using namespace edge;

// Null data leaves both lengths at 0 points, which later become a 1 × 1 element that returns the
// source pixels unchanged.
void DilationAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  width = lengthForKey(data.get(), widthKey);
  height = lengthForKey(data.get(), heightKey);
  alpha = data && data->boolForKey(dilation::alphaKey);
  slope = data ? data->doubleForKey(dilation::slopeKey) : 0.0;
  slopeType = data ? data->intForKey(dilation::slopeTypeKey) : 0;
  shapeType = data ? data->intForKey(dilation::shapeTypeKey) : 0;
}

void DilationAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  const double dpi = actionDpi(*this);
  // Setting the lowest bit makes the size odd, so the element has a true centre pixel: 4 becomes
  // 5, with xr2 = 2 on either side.
  xr = truncatedPixels(width, dpi, 1) | 1;
  yr = truncatedPixels(height, dpi, 1) | 1;
  xr2 = xr / 2;
  yr2 = yr / 2;
  // Built before the check for a source, so structureElement() is filled even without one.
  buildStructureElement();
  if (!source) return;
  auto cache = cacheInFront(source, yr);
  // Five bytes per pixel let the accumulator serve both pixel kinds. If the window cannot be
  // allocated, the getters pass the source through and the accumulator is not touched.
  if (window_.allocate(std::max(0, cache->width()) + xr, yr)) acc_.assign(size_t(window_.rowPixels()) * 5, 0);
}

void DilationAction::buildStructureElement() {
  map.assign(size_t(xr) * size_t(yr), 255);
  // Exponent of the distance below: 4 for the rounded rectangle, 2 for the ellipse, 1 for the
  // diamond. Shape 0 uses the larger of the two distances instead.
  const double p = std::pow(2.0, 3 - shapeType);
  const double cx = xr / 2.0, cy = yr / 2.0;
  // With 1.5 as radius, a 3 × 3 ellipse would keep its corners (distance 0.94); 1.4 puts them at
  // 1.01, just outside, and leaves a plus.
  const double rx = xr == 3 ? 1.4 : cx, ry = yr == 3 ? 1.4 : cy;
  for (int k = 0; k < yr; ++k)
    for (int j = 0; j < xr; ++j) {
      const double dx = std::fabs(j + 0.5 - cx) / rx, dy = std::fabs(k + 0.5 - cy) / ry;
      const double d = shapeType == 0 ? std::max(dx, dy) : std::pow(std::pow(dx, p) + std::pow(dy, p), 1 / p);
      uint8_t e = 255;
      // With a slope of 0 this takes everything up to d = 1, so the division by slope below is not
      // reached.
      if (d <= 1 - slope) {
        e = 0;
      } else if (d <= 1) {
        const double t = (d + slope - 1) / slope;
        // For d = 0.8 and slope 0.5, t is 0.6; the profiles give about 0.92, 0.6 and 0.2. Rounding
        // can push t just past 1 and make a root NaN, which then counts as 255.
        const double shaped = slopeType == 0   ? std::sqrt(1 - (1 - t) * (1 - t))
                              : slopeType == 2 ? 1 - std::sqrt(1 - t * t)
                                               : t;
        const double v = 255 * shaped;
        e = uint8_t(std::clamp(std::isfinite(v) ? std::trunc(v) : 255.0, 0.0, 255.0));
      }
      map[size_t(k) * size_t(xr) + size_t(j)] = e;
    }
  taps_.clear();
  // An entry of 255 can be dropped, since it lowers any value to 0 and raises any to 255, neither
  // of which can win.
  for (int k = 0; k < yr; ++k)
    for (int j = 0; j < xr; ++j)
      if (const uint8_t e = map[size_t(k) * size_t(xr) + size_t(j)]; e < 255) taps_.push_back({k, j, e});
}

namespace {

inline uint8_t lower(uint8_t v, uint8_t e) { return v > e ? uint8_t(v - e) : 0; }
inline uint8_t raise(uint8_t v, uint8_t e) { return v + e < 255 ? uint8_t(v + e) : 255; }

}  // namespace

template <int P, bool Erode>
void DilationAction::filter(uint8_t* pixels, int x, int y, int count) {
  const int piece = window_.rowPixels() - xr;
  for (int done = 0; done < count; done += piece) {
    const int n = std::min(piece, count - done);
    uint8_t* out = pixels + size_t(done) * P;
    // Row yr2, column xr2 of the window is the output pixel itself, so a tap's n inputs start at
    // its own column j.
    for (int k = 0; k < yr; ++k) window_.fetch<P>(*source, k, x + done - xr2, y - yr2 + k, n + xr);
    const size_t bytes = size_t(n) * P;
    // Each element entry moves the whole span at once: byte loops that
    // vectorise. The result starts at the value that never wins.
    std::vector<uint8_t>& acc = acc_;
    if constexpr (P == 4) {
      std::memset(acc.data(), Erode ? 255 : 0, bytes);
      for (const Tap& t : taps_) {
        const uint8_t* in = window_.row<P>(t.k) + size_t(t.j) * P;
        uint8_t* a = acc.data();
        const uint8_t e = t.e;
        for (size_t b = 0; b < bytes; ++b)
          a[b] = Erode ? std::min(a[b], raise(in[b], e)) : std::max(a[b], lower(in[b], e));
      }
    } else {
      // Inks the other way round from alpha.
      for (int i = 0; i < n; ++i) {
        uint8_t* a = acc.data() + size_t(i) * 5;
        for (int c = 0; c < 4; ++c) a[c] = Erode ? 0 : 255;
        a[4] = Erode ? 255 : 0;
      }
      for (const Tap& t : taps_) {
        const uint8_t* in = window_.row<P>(t.k) + size_t(t.j) * P;
        const uint8_t e = t.e;
        for (int i = 0; i < n; ++i) {
          uint8_t* a = acc.data() + size_t(i) * 5;
          const uint8_t* v = in + size_t(i) * 5;
          for (int c = 0; c < 4; ++c) a[c] = Erode ? std::max(a[c], lower(v[c], e)) : std::min(a[c], raise(v[c], e));
          a[4] = Erode ? std::min(a[4], raise(v[4], e)) : std::max(a[4], lower(v[4], e));
        }
      }
    }
    if (alpha) {
      // Only the last byte of each pixel takes the result; the colours are copied from the
      // window's centre.
      const uint8_t* centre = window_.row<P>(yr2) + size_t(xr2) * P;
      for (int i = 0; i < n; ++i) {
        std::memcpy(out + size_t(i) * P, centre + size_t(i) * P, P - 1);
        out[size_t(i) * P + P - 1] = acc[size_t(i) * P + P - 1];
      }
    } else {
      std::memcpy(out, acc.data(), bytes);
    }
  }
}

void DilationAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  auto* p = reinterpret_cast<uint8_t*>(pixels);
  if (!window_.ready()) return passThrough<4>(*source, p, x, y, count);
  if (erodes())
    filter<4, true>(p, x, y, count);
  else
    filter<4, false>(p, x, y, count);
}

void DilationAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  auto* p = reinterpret_cast<uint8_t*>(pixels);
  if (!window_.ready()) return passThrough<5>(*source, p, x, y, count);
  if (erodes())
    filter<5, true>(p, x, y, count);
  else
    filter<5, false>(p, x, y, count);
}

void DilationAction::postEndMainThread() {
  Action::postEndMainThread();
  window_.release();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(acc_);
}
