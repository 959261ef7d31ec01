/*
 * Draws edges from differences in grey between the two halves of a square window. Before the run,
 * the virtual weight methods fill two signed weight tables, so the pixel loop makes no virtual
 * calls for weights and serves the derived classes unchanged. For a span, gradient fetches the
 * window's rows, reduces them to grey in grey_, and sums both tables against that grey at each
 * pixel. The buffers live from preLaunchMainThread to postEndMainThread.
 */
#include "SobelAction.h"

#include "EdgeParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

OV_REGISTER_CLASS(SobelAction, Action)
OV_REGISTER_CLASS(PrewittAction, Action)
OV_REGISTER_CLASS(AbdouAction, Action)
OV_REGISTER_PARAMETERS(edge::gradient::sobelParameters)
OV_REGISTER_PARAMETERS(edge::gradient::prewittParameters)
OV_REGISTER_PARAMETERS(edge::gradient::abdouParameters)

using namespace edge;

void SobelAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  size = lengthForKey(data.get(), sizeKey);
  scale = data ? data->doubleForKey(gradient::scaleKey) : 0.0;
  // An infinite scale times a zero gradient would be NaN, which passes through std::clamp and has
  // no defined conversion to int.
  if (!std::isfinite(scale)) scale = 0;
  alpha = data && data->boolForKey(gradient::alphaChannelKey);
}

void SobelAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  // Setting the lowest bit makes the side odd, so there is a centre row and column; a size of 4
  // becomes 5.
  s = truncatedPixels(size, actionDpi(*this), 3) | 1;
  s2 = s / 2;
  const int r = (s + 1) >> 1;
  wx_.assign(size_t(s) * size_t(s), 0);
  wy_.assign(size_t(s) * size_t(s), 0);
  norm = 0;
  for (int i = 0; i < s; ++i)
    for (int j = 0; j < s; ++j) {
      const int di = std::abs(i - s2), dj = std::abs(j - s2);
      // For s = 3, r is 2 and the base class's weights down a side column are 1, 2, 1, which makes
      // norm 4.
      const int wx = horizontalWeight(di, dj, r), wy = verticalWeight(di, dj, r);
      // Left of the centre column adds to gx, right of it subtracts; below
      // the centre row adds to gy, above it subtracts.
      wx_[size_t(i * s + j)] = j < s2 ? wx : j > s2 ? -wx : 0;
      wy_[size_t(i * s + j)] = i < s2 ? wy : i > s2 ? -wy : 0;
      // Summing one side is enough: the other mirrors it, and each class's vertical weights are
      // its horizontal ones with di and dj exchanged, so the same norm serves gy.
      if (j < s2) norm += wx;
    }
  // A window of side 1 has no column left of the centre; 1 avoids dividing by zero.
  if (norm == 0) norm = 1;
  if (!source) return;
  // Windows of neighbouring output rows share s - 1 source rows, which the cache can supply again.
  auto cache = cacheInFront(source, s);
  if (window_.allocate(std::max(0, cache->width()) + s - 1, s))
    grey_.assign(size_t(window_.rowPixels()) * size_t(s), 0);
}

template <int P>
void SobelAction::gradient(uint8_t* pixels, int x, int y, int count) {
  const int w = window_.rowPixels();
  // Each output pixel needs s - 1 extra pixels of context across, so a buffer row yields that many
  // fewer results and longer spans run in pieces.
  const int piece = w - (s - 1);
  for (int done = 0; done < count; done += piece) {
    const int n = std::min(piece, count - done);
    for (int i = 0; i < s; ++i) {
      const uint8_t* row = window_.fetch<P>(*source, i, x + done - s2, y - s2 + i, n + s - 1);
      // The channel weights add up to 4 or 8, matching the shifts, so grey stays within 0 to 255.
      int* g = grey_.data() + size_t(i) * size_t(w);
      for (int k = 0; k < n + s - 1; ++k, row += P)
        g[k] = P == 4 ? (row[0] + 2 * row[1] + row[2]) >> 2 : (row[0] + 2 * row[1] + row[2] + 4 * row[3]) >> 3;
    }
    uint8_t* out = pixels + size_t(done) * P;
    for (int k = 0; k < n; ++k, out += P) {
      int gx = 0, gy = 0;
      for (int i = 0; i < s; ++i) {
        const int* g = grey_.data() + size_t(i) * size_t(w) + k;
        const int* hx = wx_.data() + size_t(i * s);
        const int* hy = wy_.data() + size_t(i * s);
        for (int j = 0; j < s; ++j) {
          gx += hx[j] * g[j];
          gy += hy[j] * g[j];
        }
      }
      // A step from 200 on the left to 0 on the right gives gx = 800 and gy = 0 for the base class
      // at s = 3; divided by 4 and with scale 1, m is 200 and the line is drawn as 55.
      const double qx = gx / norm, qy = gy / norm;  // integer divisions, then squared
      const double m0 = std::trunc(std::sqrt(qy * qy + qx * qx) * scale);
      const int m = int(std::clamp(m0, 0.0, 255.0));
      if constexpr (P == 4) {
        const uint8_t v = uint8_t(alpha ? 255 : 255 - m);
        out[0] = out[1] = out[2] = v;
        out[3] = uint8_t(alpha ? m : 255);
      } else {
        // In CMYK white means no ink, so the line's strength goes straight into the first three
        // inks, with black left at 0.
        const uint8_t ink = uint8_t(alpha ? 0 : m);
        out[0] = out[1] = out[2] = ink;
        out[3] = 0;
        out[4] = uint8_t(alpha ? m : 255);
      }
    }
  }
}

void SobelAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  auto* p = reinterpret_cast<uint8_t*>(pixels);
  if (!window_.ready()) return passThrough<4>(*source, p, x, y, count);
  gradient<4>(p, x, y, count);
}

void SobelAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  auto* p = reinterpret_cast<uint8_t*>(pixels);
  if (!window_.ready()) return passThrough<5>(*source, p, x, y, count);
  gradient<5>(p, x, y, count);
}

void SobelAction::postEndMainThread() {
  Action::postEndMainThread();
  window_.release();
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  std::vector<int>().swap(grey_);
}
