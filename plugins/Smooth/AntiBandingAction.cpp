/*
 * Smooths stepped gradients by averaging, channel by channel, the neighbours in a square window
 * that are close to the pixel's own value. The settings are read first; before the run they become
 * a pixel window, a row cache and two scratch buffers. Each row request then fetches its window
 * rows into a buffer and overwrites the row in place. The incoming row must already hold the
 * source pixels, because the centre values are read from it.
 */
#include "AntiBandingAction.h"

#include "DitherMatrix.h"
#include "SmoothLength.h"
#include "SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

OV_REGISTER_CLASS(AntiBandingAction, Action)
OV_REGISTER_CLASS(DeditherAction, Action)
OV_REGISTER_PARAMETERS(smooth::antibanding::antiBandingParameters)
OV_REGISTER_PARAMETERS(smooth::antibanding::deditherParameters)

using namespace smooth;

void AntiBandingAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  size = lengthForKey(data.get(), antibanding::sizeKey);
  // The setting is a fraction of full scale: 0.02 gives 5.1, so 5 steps. The clamp precedes the
  // cast because converting an out-of-range double to int is undefined.
  const double l = HVRound(255 * (data ? data->doubleForKey(antibanding::levelKey) : 0.0));
  level = std::isfinite(l) ? int(std::clamp(l, -1.0, 1024.0)) : 0;
  wantsRow = true;
}

void AntiBandingAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  window = std::max(3, windowPixels(size, actionDpi(*this)));
  level = std::max(1, level);
  if (!source) return;
  auto cache = std::make_shared<PixelCache>(source);
  cache->hintCacheSize(window);
  source = cache;
  rowPixels_ = std::max(0, cache->width()) + window;
  const size_t n = size_t(rowPixels_) * size_t(window);
  rgba.reset(new (std::nothrow) uint8_t[n * 4]);
  cmyka.reset(new (std::nothrow) uint8_t[n * 5]);
  // Both buffers or neither: while they are null the row calls return early and the pixels stay as
  // they came.
  if (!rgba || !cmyka) rgba.reset(), cmyka.reset();
}

void AntiBandingAction::postEndMainThread() {
  Action::postEndMainThread();
  rgba.reset();
  cmyka.reset();
}

template <int P>
void AntiBandingAction::filter(uint8_t* pixels, uint8_t* buffer, int x, int y, int count) {
  const int W = window, h = W / 2;
  const int piece = rowPixels_ - W;
  const size_t rowBytes = size_t(rowPixels_) * P;
  // RGBA takes the matrix row of y, CMYKA that of y − h.
  const int matrixRow = ((P == 4 ? y : y - h) % 32 + 32) % 32;
  const uint8_t* thresholds = kDitherMatrix + matrixRow * 32;
  for (int done = 0; done < count; done += piece) {
    const int n = std::min(piece, count - done);
    // The window of pixel i starts at buffer column i. With W = 5, h is 2 and the centre lies at
    // column i + 2.
    const int left = x + done - h;
    for (int k = 0; k < W; ++k) {
      uint8_t* row = buffer + size_t(k) * rowBytes;
      if constexpr (P == 5)
        source->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), left, y - h + k, n + W);
      else
        source->getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), left, y - h + k, n + W);
    }
    // Taken from the absolute position, so the dither pattern continues across pieces; the second
    // modulo brings a negative remainder into range, -3 becoming 29.
    int column = (left % 32 + 32) % 32;
    uint8_t* out = pixels + size_t(done) * P;
    for (int i = 0; i < n; ++i, out += P, column = (column + 1) & 31) {
      // Window sums of any size: 64 bits.
      int64_t S[P] = {}, N[P] = {};
      uint8_t centre[P];
      for (int c = 0; c < P; ++c) centre[c] = out[c];
      for (int k = 0; k < W; ++k) {
        const uint8_t* p = buffer + size_t(k) * rowBytes + size_t(i) * P;
        for (int j = 0; j < W; ++j, p += P) {
          const int A = p[P - 1];
          // Stretches alpha to a weight of 0 to 256: 255 gives 256, 127 stays 127.
          const int a = A + A / 128;
          for (int c = 0; c < P - 1; ++c)
            if (std::abs(int(centre[c]) - int(p[c])) <= level) S[c] += int64_t(a) * p[c], N[c] += a;
          if (std::abs(int(centre[P - 1]) - A) <= level) S[P - 1] += A, N[P - 1] += 1;
        }
      }
      const int t = thresholds[column];
      for (int c = 0; c < P; ++c) {
        // The mean in 1/256 units. The sums are 64 bits, so the sum itself is
        // scaled: scaling the weight down instead (as 32 bits would need past
        // 2^23) rounds it and shifts even a uniform window's mean.
        const int64_t s = S[c] * 256, w = N[c];
        // A zero weight means that every matching neighbour is transparent; the sum is then 0 too,
        // and so is the colour.
        const int64_t q = w > 0 ? s / w : s;
        // A mean of 100.25 gives q = 25664, that is 100 and remainder 64: thresholds below 64
        // yield 101, the others 100.
        const int64_t v = q / 256 + (t < q % 256 ? 1 : 0);
        out[c] = uint8_t(std::clamp<int64_t>(v, 0, 255));
      }
    }
  }
}

void AntiBandingAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source || !rgba) return;  // the row holds the source pixels
  filter<4>(reinterpret_cast<uint8_t*>(pixels), rgba.get(), x, y, count);
}

void AntiBandingAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source || !cmyka) return;
  filter<5>(reinterpret_cast<uint8_t*>(pixels), cmyka.get(), x, y, count);
}
