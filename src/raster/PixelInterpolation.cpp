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
    int32_t t = 0;
    for (int j = 0, i = p; i < axis.support; ++j, i += kPhases) {
      axis.byPhase[static_cast<size_t>(p) * static_cast<size_t>(axis.taps) + static_cast<size_t>(j)] = k[i];
      a += std::abs(k[i]);
      t += k[i];
    }
    axis.absoluteSum = std::max(axis.absoluteSum, a);
    axis.total[p] = t;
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

// n brought into 0 … size − 1 by whole periods.
int wrapped(int64_t n, int size) {
  const int r = static_cast<int>(n % size);
  return r < 0 ? r + size : r;
}

}  // namespace

// Taps beyond the edge read what the wrap mode puts there; summing their
// weights onto the pixels they repeat gives the same sums, exactly, in
// integers: nothing outside is read, and a tap that reads a zero is dropped.
PixelInterpolation::Span PixelInterpolation::span(const Axis& axis, int start, int phase, int size,
                                                  std::vector<int32_t>& folded) const {
  const int n = axis.tapsOf(phase);
  const int32_t* w = axis.phase(phase);
  const int64_t end = static_cast<int64_t>(start) + n;
  if (size <= 0 || n <= 0) return {};
  switch (wrapMode()) {
    case kWrapClamp: {
      if (start >= 0 && end <= size) return {start, n, w};
      // All on one edge: that pixel with the phase's whole weight.
      if (end <= 1) return {0, 1, &axis.total[phase]};
      if (start >= size - 1) return {size - 1, 1, &axis.total[phase]};
      const int lo = std::max(start, 0), hi = static_cast<int>(std::min<int64_t>(end, size));
      folded.assign(static_cast<size_t>(hi - lo), 0);
      for (int j = 0; j < n; ++j)
        folded[static_cast<size_t>(std::clamp(start + j, lo, hi - 1) - lo)] += w[j];
      return {lo, hi - lo, folded.data()};
    }
    case kWrapTile: {
      if (n <= size) return {start, n, w};  // the cache wraps each read
      folded.assign(static_cast<size_t>(size), 0);
      for (int j = 0, i = wrapped(start, size); j < n; ++j, i = i + 1 == size ? 0 : i + 1)
        folded[static_cast<size_t>(i)] += w[j];
      return {0, size, folded.data()};
    }
    default: {
      const int lo = std::max(start, 0), hi = static_cast<int>(std::min<int64_t>(end, size));
      if (hi <= lo) return {};
      return {lo, hi - lo, w + (lo - start)};
    }
  }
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
  const Span h = span(horizontal_, x0, ph, width(), foldedX_);
  const Span v = span(vertical_, y0, pv, height(), foldedY_);
  Pixel* row = work<Pixel>(std::max(h.count, 1));

  int64_t t[nc + 1] = {};
  for (int k = 0; k < v.count && h.count > 0; ++k) {
    if (v.weights[k] == 0) continue;  // the row would add nothing
    readRow(*this, row, h.first, v.first + k, h.count);
    int64_t s[nc + 1] = {};
    for (int j = 0; j < h.count; ++j) {
      const uint8_t* p = bytes(row + j);
      const int64_t w = int64_t{p[nc]} * h.weights[j];
      for (int c = 0; c < nc; ++c) s[c] += p[c] * w;
      s[nc] += w;
    }
    if (s[nc] <= 0) continue;
    const int64_t wv = v.weights[k] * (s[nc] >> 12);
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
  bool period = false;
  for (int i = 0; i < count; i += piece)
    period = runPiece(pixels + i, x + i * gap, y, gap, std::min(piece, count - i), period);
}

// The vertical pass: columns c0 … c0 + mc − 1 each summed over the rows
// with their weights, then alpha-normalised.
template <class Pixel>
void PixelInterpolation::filterColumns(int32_t* col, const Span& rows, int c0, int mc, bool fast) {
  constexpr int nc = kColours<Pixel>;
  constexpr int stride = nc + 1;
  using Acc = int32_t;
  constexpr bool kFastKind = std::is_same_v<Pixel, RGBAPixel>;
  std::fill(col, col + static_cast<size_t>(mc) * stride, Acc{0});
  // Rows are read a group at a time and summed into the columns together.
  Pixel* buffer = work<Pixel>(kRowGroup * mc);
  const Pixel* rowPixels[kRowGroup];
  int32_t weights[kRowGroup];
  int n = 0;
  auto addRows = [&] {
    if constexpr (kFastKind) {
      if (fast) {
        interpolationfast::accumulateColumns(rowPixels, weights, n, mc, col);
        n = 0;
        return;
      }
    }
    for (int j = 0; j < mc; ++j) {
      Acc* a = col + static_cast<size_t>(j) * stride;
      for (int k = 0; k < n; ++k) {
        const uint8_t* p = bytes(rowPixels[k] + j);
        const Acc wk = Acc{weights[k]} * p[nc];
        for (int c = 0; c < nc; ++c) a[c] += p[c] * wk;
        a[nc] += wk;
      }
    }
    n = 0;
  };
  for (int k = 0; k < rows.count; ++k) {
    if (rows.weights[k] == 0) continue;  // the row would add nothing
    Pixel* row = buffer + static_cast<size_t>(n) * static_cast<size_t>(mc);
    readRow(*this, row, c0, rows.first + k, mc);
    rowPixels[n] = row;
    weights[n] = rows.weights[k];
    if (++n == kRowGroup) addRows();
  }
  if (n > 0) addRows();

  // Each column as its alpha-normalised colour times its alpha weight, so
  // the horizontal pass is one multiply-add per tap and channel.
  if constexpr (kFastKind) {
    if (fast) interpolationfast::normaliseColumns(col, mc);
  }
  if (!fast) {
    for (int j = 0; j < mc; ++j) {
      Acc* a = col + static_cast<size_t>(j) * stride;
      const Acc wj = a[nc];
      if (wj > 0) {
        const Acc w12 = wj >> 12;
        for (int c = 0; c < nc; ++c) a[c] = (a[c] / wj) * w12;
        a[nc] = w12;
      } else {
        for (int c = 0; c <= nc; ++c) a[c] = 0;
      }
    }
  }

}

// Vertically first: every column the run needs is filtered once, then each
// output pixel takes its horizontal taps from those columns. Only the
// source's own columns are filtered; the run's columns beyond its edges are
// what the wrap mode makes of them, and an output pixel whose taps all lie
// there is that edge column (or zero) at once.
template <class Pixel>
bool PixelInterpolation::runPiece(Pixel* pixels, double x, double y, double gap, int count, bool period) {
  constexpr int nc = kColours<Pixel>;
  constexpr int stride = nc + 1;
  using Acc = int32_t;
  constexpr bool kFastKind = std::is_same_v<Pixel, RGBAPixel>;
  const bool fast = kFastKind && interpolationfast::available();
  const int hs = horizontal_.support, vs = vertical_.support;
  const double fx = x - hs / 512.0, fy = y - vs / 512.0;
  const double lastFx = fx + (count - 1) * gap;
  const auto [y0, pv] = cellOf(fy);
  // The run's columns: x0 … x0 + m − 1.
  const int x0 = cellOf(std::min(fx, lastFx)).cell;
  const int m = cellOf(std::max(fx, lastFx)).cell + (hs >> 8) - x0 + 1;
  const int w = width();
  const int mode = wrapMode();
  const Span rows = span(vertical_, y0, pv, height(), foldedY_);

  // The columns filtered: c0 … c1 − 1 of the source, or the run's own
  // (`direct`) when they are all inside it or, with tiles, do not repeat.
  int c0 = 0, c1 = 0;
  if (w > 0 && rows.count > 0) {
    if (mode == kWrapTile) {
      c0 = m <= w ? x0 : 0;
      c1 = m <= w ? x0 + m : w;
    } else if (mode == kWrapClamp) {
      c0 = std::clamp(x0, 0, w - 1);
      c1 = std::clamp(x0 + m - 1, 0, w - 1) + 1;
    } else {
      c0 = std::max(x0, 0);
      c1 = std::min(x0 + m, w);
    }
  }
  const int mc = c1 - c0;
  if (mc <= 0) {  // only zeros in reach
    std::memset(static_cast<void*>(pixels), 0, sizeof(Pixel) * static_cast<size_t>(count));
    return false;
  }
  const bool direct = c0 == x0 && mc == m;
  // A run longer than the tiled period goes round it: each pixel's taps
  // are taken round the period's columns, which its pieces share.
  const bool round = mode == kWrapTile && !direct;

  Acc* col = sums(static_cast<size_t>(mc) * stride);
  if (!(round && period)) filterColumns<Pixel>(col, rows, c0, mc, fast);

  // Where each output pixel's taps begin among the run's columns, and their phase.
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
  const Acc* columns = col;
  if (round) {
    // The period laid out once more as far as a pixel's taps reach past
    // its end, so each pixel's taps are consecutive from inside the first.
    const size_t spread = static_cast<size_t>(w + taps) * stride;
    if (spread_.size() < spread) spread_.resize(spread);
    for (int v = 0; v < w + taps; ++v)
      std::copy_n(col + static_cast<size_t>(v % w) * stride, stride, spread_.data() + static_cast<size_t>(v) * stride);
    for (int i = 0; i < count; ++i)
      first_[static_cast<size_t>(i)] = wrapped(int64_t{x0} + first_[static_cast<size_t>(i)], w);
    columns = spread_.data();
  }
  int i0 = 0, i1 = count;
  if (!direct && !round) {
    // Taps that all read zeros, or all one edge column (the phase's whole
    // weight on it): such pixels need no columns laid out. The others lie
    // together, the positions being monotonic.
    i0 = count, i1 = 0;
    for (int i = 0; i < count; ++i) {
      const int64_t a = int64_t{x0} + first_[static_cast<size_t>(i)], b = a + taps;
      if (mode != kWrapClamp) {
        if (b > 0 && a < w) {
          i0 = std::min(i0, i);
          i1 = i + 1;
        } else {
          std::memset(static_cast<void*>(pixels + i), 0, sizeof(Pixel));
        }
        continue;
      }
      const int edge = b <= 1 ? 0 : (a >= w - 1 ? w - 1 : -1);
      if (edge < 0) {
        i0 = std::min(i0, i);
        i1 = i + 1;
        continue;
      }
      const Acc* e = col + static_cast<size_t>(edge - c0) * stride;
      const Acc total = horizontal_.total[phase_[static_cast<size_t>(i)]];
      Acc t[stride];
      for (int c = 0; c < stride; ++c) t[c] = total * e[c];
      store(pixels + i, t);
    }
    if (i0 >= i1) return false;
    // The columns those pixels reach, laid out as the wrap mode reads them.
    int v0 = first_[static_cast<size_t>(i0)], v1 = v0;
    for (int i = i0; i < i1; ++i) {
      v0 = std::min(v0, first_[static_cast<size_t>(i)]);
      v1 = std::max(v1, first_[static_cast<size_t>(i)] + taps);
    }
    const size_t spread = static_cast<size_t>(v1 - v0) * stride;
    if (spread_.size() < spread) spread_.resize(spread);
    Acc* out = spread_.data();
    for (int v = v0; v < v1; ++v, out += stride) {
      const int64_t s = int64_t{x0} + v;
      int j;
      if (mode == kWrapClamp)
        j = static_cast<int>(std::clamp<int64_t>(s, 0, w - 1));
      else
        j = s >= c0 && s < c1 ? static_cast<int>(s) : -1;
      if (j < 0)
        std::fill(out, out + stride, Acc{0});
      else
        std::copy_n(col + static_cast<size_t>(j - c0) * stride, stride, out);
    }
    for (int i = i0; i < i1; ++i) first_[static_cast<size_t>(i)] -= v0;
    columns = spread_.data();
  }
  if constexpr (kFastKind) {
    if (fast) {
      interpolationfast::filterRow(columns, horizontal_.byPhase.data(), taps, first_.data() + i0, phase_.data() + i0,
                                   i1 - i0, pixels + i0);
      return round;
    }
  }
  for (int i = i0; i < i1; ++i) {
    const int32_t* hw = horizontal_.phase(phase_[static_cast<size_t>(i)]);
    const Acc* a = columns + static_cast<size_t>(first_[static_cast<size_t>(i)]) * stride;
    Acc t[stride] = {};
    for (int j = 0; j < taps; ++j, a += stride)
      for (int c = 0; c < stride; ++c) t[c] += hw[j] * a[c];
    store(pixels + i, t);
  }
  return round;
}

void PixelInterpolation::getInterpolatedRGBAPixel(RGBAPixel* pixels, double x, double y, double gap, int count) {
  run(pixels, x, y, gap, count);
}

void PixelInterpolation::getInterpolatedCMYKAPixel(CMYKAPixel* pixels, double x, double y, double gap, int count) {
  run(pixels, x, y, gap, count);
}
