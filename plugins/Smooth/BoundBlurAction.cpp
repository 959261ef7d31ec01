#include "BoundBlurAction.h"

#include "SmoothLength.h"
#include "SmoothParameters.h"
#include "document/masks/Mask.h"
#include "engine/core/ActionData.h"
#include "kit/RoundedQuotient.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

#include <algorithm>
#include <cstring>
#include <new>

OV_REGISTER_CLASS(BoundBlurAction, Action)
OV_REGISTER_PARAMETERS(smooth::boundblur::parameters)

namespace {

template <int P>
void fetch(PixelSource& source, uint8_t* to, int x, int y, int count) {
  if constexpr (P == 5)
    source.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(to), x, y, count);
  else
    source.getRGBAPixel(reinterpret_cast<RGBAPixel*>(to), x, y, count);
}

// Per column: four colours at most, S and M.
constexpr size_t kSums = 6;

template <class T>
std::unique_ptr<T[]> tryAllocate(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

}  // namespace

void BoundBlurAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  width = smooth::lengthForKey(data.get(), smooth::widthKey);
  height = smooth::lengthForKey(data.get(), smooth::heightKey);
  wantsRow = true;
}

void BoundBlurAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  if (!source) return;
  const double dpi = smooth::actionDpi(*this);
  w = smooth::windowPixels(width, dpi);
  h = smooth::windowPixels(height, dpi);
  auto cache = std::make_shared<PixelCache>(source);
  cache->hintCacheSize(h);
  source = cache;
  rowPixels_ = std::max(1, cache->width()) + w;
  // A window too large for memory leaves the pixels as they are.
  const size_t pixels = size_t(rowPixels_) * size_t(h);
  rgba = tryAllocate<uint8_t>(pixels * 4);
  cmyka = tryAllocate<uint8_t>(pixels * 5);
  row = tryAllocate<uint8_t>(pixels);
  columns_ = tryAllocate<int64_t>(size_t(rowPixels_) * kSums);
  if (!rgba || !cmyka || !row || !columns_) {
    rgba.reset();
    cmyka.reset();
    row.reset();
    columns_.reset();
  }
}

// Per pixel with coverage m and alpha A: M = Σ m, S = Σ m·A and for each
// colour c, Cc = Σ c·m·A, first per column over the h rows, then sliding
// along the row; each colour is Cc / S and alpha S / M, rounded to
// nearest. Kept whole (no division per pixel), the sums leave an area of
// one colour and alpha exactly as it was. Windows of any allowed size fit
// the 64-bit sums.
template <int P>
void BoundBlurAction::blur(uint8_t* out, uint8_t* window, int x, int y, int count) {
  constexpr int C = P - 1;  // colours; alpha is the last byte
  constexpr int K = C + 2;  // the colour sums, S, M
  const int piece = rowPixels_ - w;
  for (int done = 0; done < count; done += piece) {
    const int n = std::min(piece, count - done);
    const int x0 = x + done - w / 2;
    const int L = n + w;
    for (int k = 0; k < h; ++k) {
      const int yy = y - h / 2 + k;
      fetch<P>(*source, window + size_t(k) * size_t(rowPixels_) * P, x0, yy, L);
      uint8_t* cover = row.get() + size_t(k) * size_t(rowPixels_);
      if (mask)
        mask->getSpan(cover, x0, yy, L);
      else
        std::memset(cover, 255, size_t(L));
    }
    int64_t* col = columns_.get();
    std::fill(col, col + size_t(L) * K, int64_t(0));
    for (int k = 0; k < h; ++k) {
      const uint8_t* p = window + size_t(k) * size_t(rowPixels_) * P;
      const uint8_t* cover = row.get() + size_t(k) * size_t(rowPixels_);
      int64_t* s = col;
      for (int j = 0; j < L; ++j, p += P, s += K) {
        s[C + 1] += cover[j];
        const int ma = int(cover[j]) * int(p[C]);
        if (ma == 0) continue;
        for (int c = 0; c < C; ++c) s[c] += int64_t(p[c]) * ma;
        s[C] += ma;
      }
    }
    int64_t sum[K] = {};
    for (int j = 0; j < w; ++j)
      for (int c = 0; c < K; ++c) sum[c] += col[size_t(j) * K + size_t(c)];
    uint8_t* o = out + size_t(done) * P;
    for (int i = 0; i < n; ++i, o += P) {
      for (int c = 0; c < C; ++c) o[c] = roundedQuotientByte(sum[c], sum[C]);
      o[C] = roundedQuotientByte(sum[C], sum[C + 1]);
      if (i + 1 < n)
        for (int c = 0; c < K; ++c) sum[c] += col[size_t(i + w) * K + size_t(c)] - col[size_t(i) * K + size_t(c)];
    }
  }
}

void BoundBlurAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  if (!rgba) {
    source->getRGBAPixel(pixels, x, y, count);
    return;
  }
  blur<4>(reinterpret_cast<uint8_t*>(pixels), rgba.get(), x, y, count);
}

void BoundBlurAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source) return;
  if (!cmyka) {
    source->getCMYKAPixel(pixels, x, y, count);
    return;
  }
  blur<5>(reinterpret_cast<uint8_t*>(pixels), cmyka.get(), x, y, count);
}

void BoundBlurAction::postEndMainThread() {
  Action::postEndMainThread();
  rgba.reset();
  cmyka.reset();
  row.reset();
  columns_.reset();
}
