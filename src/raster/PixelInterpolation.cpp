#include "raster/PixelInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "raster/PixelInterpolationFast.h"

namespace {

constexpr int kPhases = 256;
// Positions beyond this are refused: their columns would not fit an int.
constexpr double kFarthest = 1e9;
// A run needing more columns than this is resampled piece by piece, so
// the work buffers stay bounded whatever the gap.
constexpr int kMostColumns = 1 << 16;
// Rows summed into the columns together.
constexpr int kRowGroup = 16;

// The layout of one pixel kind: colour channels first, alpha last.
template <class Pixel>
constexpr int kColours = sizeof(Pixel) - 1;

template <class Pixel>
const uint8_t* bytes(const Pixel* p) {
  return reinterpret_cast<const uint8_t*>(p);
}

// The first pixel at or after a position, ceil(pos), and the phase of the
// distance up to it, floor((ceil(pos) − pos) · 256), both through the one
// integer ceil(pos · 256) (exact: the product is a power of two away): no
// rounding can make the phase 256, and no floating-point ceil is needed.
struct Cell {
  int cell;
  int phase;
};

Cell cellOf(double pos) {
  const double q = pos * 256.0;
  int64_t c = static_cast<int64_t>(q);  // |q| < 2^39: usable positions only
  if (static_cast<double>(c) < q) ++c;
  const int64_t cell = (c + 255) >> 8;  // ceil(c / 256), also below zero
  return {static_cast<int>(cell), static_cast<int>(cell * 256 - c)};
}

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= kFarthest; }

int clampByte(int64_t v) { return v < 1 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

// Colour sums and the weight sum to a pixel: normalised by the weight when
// it is positive, else left as they are; then clamped to 0 … 255.
template <class Pixel, class Acc>
void store(Pixel* out, const Acc* t) {
  constexpr int nc = kColours<Pixel>;
  uint8_t* o = reinterpret_cast<uint8_t*>(out);
  const Acc w = t[nc];
  if (w > 0) {
    for (int c = 0; c < nc; ++c) o[c] = static_cast<uint8_t>(clampByte(t[c] / w));
    o[nc] = static_cast<uint8_t>(clampByte(w >> 12));
  } else {
    for (int c = 0; c <= nc; ++c) o[c] = static_cast<uint8_t>(clampByte(t[c]));
  }
}

}  // namespace

PixelInterpolation::PixelInterpolation() {
  setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(1.0));
  setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(1.0));
}

PixelInterpolation::PixelInterpolation(std::shared_ptr<PixelSource> source) : PixelInterpolation() {
  setSource(std::move(source));
}

PixelInterpolation::~PixelInterpolation() = default;

void PixelInterpolation::takeKernel(Axis& axis, std::shared_ptr<const ResamplingKernel> kernel) {
  axis.kernel = std::move(kernel);
  axis.support = axis.kernel->support();
  axis.taps = (axis.support + kPhases - 1) / kPhases;
  axis.byPhase.assign(static_cast<size_t>(axis.taps) * kPhases, 0);
  axis.absoluteSum = 0;
  const int* k = axis.kernel->kernelData();
  for (int p = 0; p < kPhases; ++p) {
    int64_t a = 0;
    for (int j = 0, i = p; i < axis.support; ++j, i += kPhases) {
      axis.byPhase[static_cast<size_t>(p) * static_cast<size_t>(axis.taps) + static_cast<size_t>(j)] = k[i];
      a += std::abs(k[i]);
    }
    axis.absoluteSum = std::max(axis.absoluteSum, a);
  }
}

void PixelInterpolation::setHorizontalResamplingKernel(std::shared_ptr<const ResamplingKernel> kernel) {
  if (!kernel) return;
  takeKernel(horizontal_, std::move(kernel));
  work<CMYKAPixel>((horizontal_.support >> 8) + 1);
}

void PixelInterpolation::setVerticalResamplingKernel(std::shared_ptr<const ResamplingKernel> kernel) {
  if (!kernel) return;
  takeKernel(vertical_, std::move(kernel));
  hintCacheSize(2 * (vertical_.support >> 8));
}

void PixelInterpolation::hintCacheSize(int n) { PixelCache::hintCacheSize(n > INT32_MAX - 8 ? n : n + 8); }

template <class Pixel>
Pixel* PixelInterpolation::work(int pixels) {
  const size_t n = static_cast<size_t>(pixels) * sizeof(CMYKAPixel);
  if (buffer_.size() < n) buffer_.resize(n);
  return reinterpret_cast<Pixel*>(buffer_.data());
}

int32_t* PixelInterpolation::sums(size_t n) {
  if (sum_.size() < n) sum_.resize(n);
  return sum_.data();
}

namespace {

void readRow(PixelCache& c, RGBAPixel* p, int x, int y, int n) { c.getRGBAPixel(p, x, y, n); }
void readRow(PixelCache& c, CMYKAPixel* p, int x, int y, int n) { c.getCMYKAPixel(p, x, y, n); }

}  // namespace

// Horizontally first: each row's taps are summed, normalised by their
// alpha weight and then weighted vertically by that alpha.
template <class Pixel>
void PixelInterpolation::pixelAt(Pixel* pixel, double x, double y) {
  constexpr int nc = kColours<Pixel>;
  if (!usable(x) || !usable(y)) {
    std::memset(static_cast<void*>(pixel), 0, sizeof(Pixel));
    return;
  }
  const int hs = horizontal_.support, vs = vertical_.support;
  const double fx = x - hs / 512.0, fy = y - vs / 512.0;
  const auto [x0, ph] = cellOf(fx);
  const auto [y0, pv] = cellOf(fy);
  const int nh = horizontal_.tapsOf(ph), nv = vertical_.tapsOf(pv);
  const int32_t* hw = horizontal_.phase(ph);
  const int32_t* vw = vertical_.phase(pv);
  Pixel* row = work<Pixel>(((hs - ph) >> 8) + 1);

  int64_t t[nc + 1] = {};
  for (int k = 0; k < nv; ++k) {
    if (vw[k] == 0) continue;  // the row would add nothing
    readRow(*this, row, x0, y0 + k, nh);
    int64_t s[nc + 1] = {};
    for (int j = 0; j < nh; ++j) {
      const uint8_t* p = bytes(row + j);
      const int64_t w = int64_t{p[nc]} * hw[j];
      for (int c = 0; c < nc; ++c) s[c] += p[c] * w;
      s[nc] += w;
    }
    if (s[nc] <= 0) continue;
    const int64_t wv = vw[k] * (s[nc] >> 12);
    for (int c = 0; c < nc; ++c) t[c] += (s[c] / s[nc]) * wv;
    t[nc] += wv;
  }
  store(pixel, t);
}

void PixelInterpolation::getInterpolatedRGBAPixel(RGBAPixel* pixel, double x, double y) { pixelAt(pixel, x, y); }

void PixelInterpolation::getInterpolatedCMYKAPixel(CMYKAPixel* pixel, double x, double y) { pixelAt(pixel, x, y); }

bool PixelInterpolation::narrowSums() const {
  // Column sums reach 255 · 255 · Σ|vertical weight|; the output sums that
  // over 4096 times Σ|horizontal weight|.
  constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
  const int64_t v = vertical_.absoluteSum, h = horizontal_.absoluteSum;
  return v * 65025 <= kMost && h * v <= kMost / 65025 * 4096;
}

template <class Pixel>
void PixelInterpolation::run(Pixel* pixels, double x, double y, double gap, int count) {
  if (count <= 0) return;
  const double last = x + (count - 1) * gap;
  if (!usable(x) || !usable(y) || !usable(gap) || !usable(last)) {
    std::memset(static_cast<void*>(pixels), 0, sizeof(Pixel) * static_cast<size_t>(count));
    return;
  }
  // Pieces short enough that their columns stay within kMostColumns.
  const double reach = std::fabs(gap);
  const int margin = (horizontal_.support >> 8) + 3;
  int piece = count;
  if (reach * count > kMostColumns - margin)
    piece = std::max(1, static_cast<int>((kMostColumns - margin) / std::max(reach, 1.0)));
  if (!narrowSums()) {
    // Kernels of this class never get here; sums that might not fit 32
    // bits are taken pixel by pixel, in 64.
    for (int i = 0; i < count; ++i) pixelAt(pixels + i, x + i * gap, y);
    return;
  }
  for (int i = 0; i < count; i += piece) runPiece(pixels + i, x + i * gap, y, gap, std::min(piece, count - i));
}

// Vertically first: every column the run needs is filtered once, then each
// output pixel takes its horizontal taps from those columns.
template <class Pixel>
void PixelInterpolation::runPiece(Pixel* pixels, double x, double y, double gap, int count) {
  constexpr int nc = kColours<Pixel>;
  constexpr int stride = nc + 1;
  using Acc = int32_t;
  constexpr bool kFastKind = std::is_same_v<Pixel, RGBAPixel>;
  const bool fast = kFastKind && interpolationfast::available();
  const int hs = horizontal_.support, vs = vertical_.support;
  const double fx = x - hs / 512.0, fy = y - vs / 512.0;
  const double lastFx = fx + (count - 1) * gap;
  const auto [y0, pv] = cellOf(fy);
  const int x0 = cellOf(std::min(fx, lastFx)).cell;
  const int m = cellOf(std::max(fx, lastFx)).cell + (hs >> 8) - x0 + 1;

  Acc* col = sums(static_cast<size_t>(m) * stride);
  std::fill(col, col + static_cast<size_t>(m) * stride, Acc{0});

  // Rows are read a group at a time and summed into the columns together.
  Pixel* buffer = work<Pixel>(kRowGroup * m);
  const Pixel* rows[kRowGroup];
  int32_t weights[kRowGroup];
  int n = 0;
  auto addRows = [&] {
    if constexpr (kFastKind) {
      if (fast) {
        interpolationfast::accumulateColumns(rows, weights, n, m, col);
        n = 0;
        return;
      }
    }
    for (int j = 0; j < m; ++j) {
      Acc* a = col + static_cast<size_t>(j) * stride;
      for (int k = 0; k < n; ++k) {
        const uint8_t* p = bytes(rows[k] + j);
        const Acc w = Acc{weights[k]} * p[nc];
        for (int c = 0; c < nc; ++c) a[c] += p[c] * w;
        a[nc] += w;
      }
    }
    n = 0;
  };
  const int nv = vertical_.tapsOf(pv);
  const int32_t* vw = vertical_.phase(pv);
  for (int k = 0; k < nv; ++k) {
    if (vw[k] == 0) continue;  // the row would add nothing
    Pixel* row = buffer + static_cast<size_t>(n) * static_cast<size_t>(m);
    readRow(*this, row, x0, y0 + k, m);
    rows[n] = row;
    weights[n] = vw[k];
    if (++n == kRowGroup) addRows();
  }
  if (n > 0) addRows();

  // Each column as its alpha-normalised colour times its alpha weight, so
  // the horizontal pass is one multiply-add per tap and channel.
  if constexpr (kFastKind) {
    if (fast) interpolationfast::normaliseColumns(col, m);
  }
  if (!fast) {
    for (int j = 0; j < m; ++j) {
      Acc* a = col + static_cast<size_t>(j) * stride;
      const Acc w = a[nc];
      if (w > 0) {
        const Acc w12 = w >> 12;
        for (int c = 0; c < nc; ++c) a[c] = (a[c] / w) * w12;
        a[nc] = w12;
      } else {
        for (int c = 0; c <= nc; ++c) a[c] = 0;
      }
    }
  }

  // Where each output pixel's taps begin, and their phase.
  if (first_.size() < static_cast<size_t>(count)) {
    first_.resize(static_cast<size_t>(count));
    phase_.resize(static_cast<size_t>(count));
  }
  for (int i = 0; i < count; ++i) {
    const Cell c = cellOf(fx + i * gap);
    first_[static_cast<size_t>(i)] = c.cell - x0;
    phase_[static_cast<size_t>(i)] = c.phase;
  }
  // Every phase runs over all taps of the table: those past the support
  // weigh 0, and their columns lie within m.
  const int taps = horizontal_.taps;
  if constexpr (kFastKind) {
    if (fast) {
      interpolationfast::filterRow(col, horizontal_.byPhase.data(), taps, first_.data(), phase_.data(), count, pixels);
      return;
    }
  }
  for (int i = 0; i < count; ++i) {
    const int32_t* hw = horizontal_.phase(phase_[static_cast<size_t>(i)]);
    const Acc* a = col + static_cast<size_t>(first_[static_cast<size_t>(i)]) * stride;
    Acc t[stride] = {};
    for (int j = 0; j < taps; ++j, a += stride)
      for (int c = 0; c < stride; ++c) t[c] += hw[j] * a[c];
    store(pixels + i, t);
  }
}

void PixelInterpolation::getInterpolatedRGBAPixel(RGBAPixel* pixels, double x, double y, double gap, int count) {
  run(pixels, x, y, gap, count);
}

void PixelInterpolation::getInterpolatedCMYKAPixel(CMYKAPixel* pixels, double x, double y, double gap, int count) {
  run(pixels, x, y, gap, count);
}
