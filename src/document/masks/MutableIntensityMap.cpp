#include "document/masks/MutableIntensityMap.h"

#include "kit/HVRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

std::shared_ptr<MutableIntensityMap> MutableIntensityMap::initWithSize(int width, int height) {
  return makeWithSize<MutableIntensityMap>(width, height);
}

std::shared_ptr<MutableIntensityMap> MutableIntensityMap::initWithBitmap(const BitmapImageRep& bitmap,
                                                                         bool antialiased) {
  return makeWithBitmap<MutableIntensityMap>(bitmap, antialiased);
}

void MutableIntensityMap::boxSmoothWithSize(int size) {
  if (size <= 1) return;
  size = std::min(size, kMaxKernelLength);
  std::vector<int> kernel(static_cast<size_t>(size), 1);
  applyConvolutionKernel(kernel.data(), size);
}

void MutableIntensityMap::gaussSmoothWithSize(int size) {
  if (size <= 1) return;
  size = std::min(size, kMaxKernelLength);
  const double c = (size - 1) / 2.0;
  std::vector<int> kernel(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) {
    const double t = (i - c) * 1.7 / c;
    kernel[size_t(i)] = int(std::floor(1024.0 * std::exp(-t * t)));
  }
  applyConvolutionKernel(kernel.data(), size);
}

namespace {

// One line of the separable convolution. `window` holds L - 1 + n values,
// the window of output i being window[i .. i + L - 1]; results go to
// out[i × stride]. Where the newest samples of a window are all equal the
// multiplications over them collapse into one by their cumulative weight;
// a window of L equal samples is that sample.
void convolveLine(const unsigned char* window, int n, const int* w, const int64_t* cum, int L, int64_t total,
                  unsigned char* out, int64_t stride) {
  int previous = 0;
  int run = 0;
  for (int i = 0; i < n; ++i, out += stride) {
    const int v = window[i + L - 1];
    if (v == previous) {
      if (run < L) ++run;
    } else {
      previous = v;
      run = 1;
    }
    if (run >= L) {
      *out = static_cast<unsigned char>(v);
      continue;
    }
    int64_t s = v * cum[run] + total / 2;
    const unsigned char* p = window + i;
    for (int k = 0; k < L - run; ++k) s += int64_t(p[k]) * w[k];
    s /= total;
    *out = static_cast<unsigned char>(s < 1 ? 0 : s > 255 ? 255 : s);
  }
}

// The same line for a kernel of L equal weights `w`: a running sum, so the
// cost does not grow with the kernel.
void convolveUniformLine(const unsigned char* window, int n, int64_t w, int L, int64_t total, unsigned char* out,
                         int64_t stride) {
  int64_t sum = 0;
  for (int k = 0; k < L - 1; ++k) sum += window[k];
  for (int i = 0; i < n; ++i, out += stride) {
    sum += window[i + L - 1];
    const int64_t s = (sum * w + total / 2) / total;
    *out = static_cast<unsigned char>(s < 1 ? 0 : s > 255 ? 255 : s);
    sum -= window[i];
  }
}

}  // namespace

void MutableIntensityMap::applyConvolutionKernel(const int kernel[], int L) {
  if (!map_ || L < 1 || L > kMaxKernelLength) return;
  int64_t total = 0;
  for (int i = 0; i < L; ++i) total += kernel[i];
  if (total <= 0) return;  // nothing to normalise by
  // cum[n]: the sum of the last n weights.
  int64_t cum[kMaxKernelLength + 1];
  cum[0] = 0;
  for (int n = 1; n < L; ++n) cum[n] = cum[n - 1] + kernel[L - n];

  const bool uniform = std::all_of(kernel, kernel + L, [&](int w) { return w == kernel[0]; });
  auto line = [&](const unsigned char* window, int n, unsigned char* out, int64_t stride) {
    if (uniform)
      convolveUniformLine(window, n, kernel[0], L, total, out, stride);
    else
      convolveLine(window, n, kernel, cum, L, total, out, stride);
  };
  const int width = pixelsWide_;
  const int height = pixelsHigh_;
  const int half = L / 2;
  std::vector<unsigned char> window(size_t(L) + size_t(std::max(width, height)));
  for (int y = 0; y < height; ++y) {
    getRow(window.data(), -half, y, L + width);
    line(window.data(), width, row(y), 1);
  }
  for (int x = 0; x < width; ++x) {
    getCol(window.data(), x, -half, L + height);
    line(window.data(), height, map_.get() + x, bytesPerRow_);
  }
}

bool MutableIntensityMap::clip(const unsigned char* block, int x, int y, int width, int height, Clip& out) const {
  if (!block || !map_) return false;
  const int stride = width;
  if (x < 0) {
    block += -int64_t(x);
    width += x;
    x = 0;
  }
  if (y < 0) {
    block += -int64_t(y) * stride;
    height += y;
    y = 0;
  }
  width = int(std::min<int64_t>(width, int64_t(pixelsWide_) - x));
  height = int(std::min<int64_t>(height, int64_t(pixelsHigh_) - y));
  if (width <= 0 || height <= 0) return false;
  out = {block, x, y, width, height};
  return true;
}

void MutableIntensityMap::compositeMax(const unsigned char* block, int x, int y, int width, int height) {
  Clip c;
  if (!clip(block, x, y, width, height, c)) return;
  for (int j = 0; j < c.height; ++j) {
    const unsigned char* src = c.block + int64_t(j) * width;
    unsigned char* dst = row(c.y + j) + c.x;
    for (int i = 0; i < c.width; ++i) dst[i] = std::max(dst[i], src[i]);
  }
}

void MutableIntensityMap::compositeMax(const unsigned char* block, int x, int y, int width, int height,
                                       double airbrushDensity) {
  Clip c;
  if (!clip(block, x, y, width, height, c)) return;
  // Densities outside 0 .. 1 would lower weights or overflow the product.
  const int D = int(std::clamp(std::isnan(airbrushDensity) ? 0.0 : airbrushDensity, 0.0, 1.0) * 64);
  uint32_t state;
  HVInitSeed(&state);
  for (int j = 0; j < c.height; ++j) {
    const unsigned char* src = c.block + int64_t(j) * width;
    unsigned char* dst = row(c.y + j) + c.x;
    for (int i = 0; i < c.width; ++i) {
      const int s = src[i];
      const int m = dst[i];
      if (s <= m) continue;
      // Four bytes summed lie near 510 most often: r is small, rarely up to 510.
      int sum = 0;
      for (int k = 0; k < 4; ++k) sum += HVRandom(&state) & 0xFF;
      const int r = std::abs(sum - 510);
      dst[i] = static_cast<unsigned char>(std::min(s, m + ((r * D * s) >> 16)));
    }
  }
}

OV_REGISTER_ARCHIVABLE(MutableIntensityMap, 1, IntensityMap)
