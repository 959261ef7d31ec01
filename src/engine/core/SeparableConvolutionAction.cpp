#include "engine/core/SeparableConvolutionAction.h"

#include "kit/HVMaths.h"
#include "kit/RoundedQuotient.h"
#include "kit/SimdDispatch.h"
#include "raster/PixelCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Larger kernels are cut here: spans of width + size pixels stay inside an int.
constexpr int kLargestKernel = 1 << 20;

int kernelSize(double size) {
  const double n = HVRound(size);
  if (!(n >= 1)) return 1;  // NaN too
  return n > kLargestKernel ? kLargestKernel : static_cast<int>(n);
}

// Integer weights at offsets i − size / 2 whose magnitudes add up to at most
// `gain`. Ordinary kernels take gains that keep every column sum of the
// vertical pass (c · α · v) inside 32 bits and each weight inside 16 (the
// pairs of kit/PairSums.h), and every horizontal sum below 2^53. A kernel
// wider than the gain would lose its weights to truncation there (a flat
// one would become all zeros), so both directions then take a gain far
// beyond the widest kernel and every sum is 64 bits.
constexpr int kNarrowLargest = 1024;
// Multiples of 16 keep the five-tap binomial kernel (sixteenths) exact.
constexpr double kNarrowHorizontalGain = 16 * 2047, kNarrowVerticalGain = 16 * 2047;
constexpr double kWideGain = double(1 << 20);
// The RGBA row path keeps every row of a span at once, and looks at spans
// in blocks of pixels, as the edge rule may make a span's ends transparent.
constexpr int kRowPathHeight = 64;
constexpr int kBlock = 64;
template <class ValueAt>
std::vector<int> integerKernel(int size, double gain, ValueAt valueAt) {
  std::vector<double> values(static_cast<size_t>(size));
  double sum = 0;
  for (int i = 0; i < size; ++i) {
    double v = valueAt(static_cast<double>(i - size / 2));
    if (!std::isfinite(v)) v = 0;
    values[static_cast<size_t>(i)] = v;
    sum += std::fabs(v);
  }
  std::vector<int> kernel(static_cast<size_t>(size), 0);
  if (!(sum > 0) || !std::isfinite(sum)) {
    // Nothing to normalise by: this direction passes the pixels through.
    kernel[static_cast<size_t>(size / 2)] = static_cast<int>(gain);
    return kernel;
  }
  const double scaled = gain / sum;
  for (int i = 0; i < size; ++i)
    kernel[static_cast<size_t>(i)] = static_cast<int>(std::trunc(values[static_cast<size_t>(i)] * scaled));
  return kernel;
}

// One source row's share of the column sums: colours weighted by alpha,
// the alpha weight, the weight.
template <int C>
void verticalRow(const uint8_t* p, int64_t* a, int columns, int v) {
  constexpr int S = C + 2;
  for (int i = 0; i < columns; ++i, p += C + 1, a += S) {
    const int64_t u = int64_t(p[C]) * v;
    for (int c = 0; c < C; ++c) a[c] += p[c] * u;
    a[C] += u;
    a[C + 1] += v;
  }
}

}  // namespace

template <>
RGBAPixel* SeparableConvolutionAction::spanBuffer<RGBAPixel>() {
  return rgba.data();
}

template <>
CMYKAPixel* SeparableConvolutionAction::spanBuffer<CMYKAPixel>() {
  return cmyka.data();
}

double SeparableConvolutionAction::kernelWidth() { return 3; }

double SeparableConvolutionAction::horizontalKernelAt(double offset) { return std::fabs(offset) <= 1.5 ? 1.0 : 0.0; }

double SeparableConvolutionAction::kernelHeight() { return kernelWidth(); }

double SeparableConvolutionAction::verticalKernelAt(double offset) { return horizontalKernelAt(offset); }

int SeparableConvolutionAction::sourceRowReach() const {
  if (!cache_ || cache_->wrapMode() == PixelCache::kWrapTile) return -1;
  return kernelHeight_ / 2;
}

void SeparableConvolutionAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  kernelWidth_ = kernelSize(kernelWidth());
  kernelHeight_ = kernelSize(kernelHeight());
  wide_ = kernelWidth_ > kNarrowLargest || kernelHeight_ > kNarrowLargest;
  horizontalKernel = integerKernel(kernelWidth_, wide_ ? kWideGain : kNarrowHorizontalGain,
                                   [this](double o) { return horizontalKernelAt(o); });
  verticalKernel = integerKernel(kernelHeight_, wide_ ? kWideGain : kNarrowVerticalGain,
                                 [this](double o) { return verticalKernelAt(o); });
  scale.resize(static_cast<size_t>(kernelHeight_) * 256);
  for (int j = 0; j < kernelHeight_; ++j)
    for (int v = 0; v < 256; ++v) scale[static_cast<size_t>(j) * 256 + static_cast<size_t>(v)] = v * verticalKernel[j];

  if (!cache_) {
    cache_ = std::make_shared<PixelCache>(source);
    source = cache_;  // the ground stays the pixels themselves
  }
  cache_->hintCacheSize(kernelHeight_);

  spanCapacity_ = std::max(1, pixelsWide);
  const size_t n = static_cast<size_t>(spanCapacity_) + static_cast<size_t>(kernelWidth_);
  rgba.assign(n, RGBAPixel{});
  cmyka.assign(n, CMYKAPixel{});
  row.assign(n * 6, 0);
  sums_.assign(n * 6, 0);
  blurred_.assign(n * 5, 0);

  rowPath_ = !wide_ && kernelHeight_ <= kRowPathHeight;
  if (rowPath_) {
    rowFns_ = separablerows::rowFnsFor(simdLevel());
    rowAcc_.assign(n * 4, 0);
    rowSums_.assign(n * 4, 0);
    rowSpans_.assign(static_cast<size_t>(kernelHeight_) * n * 4, 0);
    blocksPerSlot_ = static_cast<int>((n + kBlock - 1) / kBlock);
    blockOpaque_.assign(static_cast<size_t>(kernelHeight_) * static_cast<size_t>(blocksPerSlot_), 0);
    slotTags_.assign(static_cast<size_t>(kernelHeight_), SlotTag{std::numeric_limits<int>::min(), 0, 0});
    int64_t across = 0, down = 0;
    for (int h : horizontalKernel) across += h;
    for (int v : verticalKernel) down += v;
    weight_ = across * down;
  }
}

void SeparableConvolutionAction::postEndMainThread() {
  Action::postEndMainThread();
  std::vector<int>().swap(horizontalKernel);
  std::vector<int>().swap(verticalKernel);
  std::vector<int>().swap(scale);
  std::vector<RGBAPixel>().swap(rgba);
  std::vector<CMYKAPixel>().swap(cmyka);
  std::vector<int64_t>().swap(row);
  std::vector<int64_t>().swap(sums_);
  std::vector<double>().swap(rowSums_);
  std::vector<int32_t>().swap(rowAcc_);
  std::vector<uint8_t>().swap(blurred_);
  std::vector<uint8_t>().swap(rowSpans_);
  std::vector<uint8_t>().swap(blockOpaque_);
  std::vector<SlotTag>().swap(slotTags_);
  rowPath_ = false;
  if (cache_) {
    source = cache_->source();
    cache_.reset();
  }
}

template <class Pixel>
void SeparableConvolutionAction::convolve(Pixel* pixels, int x, int y, int count) {
  // Outside a run there is nothing to read through.
  if (!cache_ || row.empty()) return;
  // A caller asking for more than a row at once is served in pieces.
  while (count > 0) {
    const int n = std::min(count, spanCapacity_);
    convolveChunk(pixels, x, y, n);
    pixels += n;
    x += n;
    count -= n;
  }
}

template <class Pixel>
void SeparableConvolutionAction::convolveChunk(Pixel* pixels, int x, int y, int n) {
  constexpr int C = static_cast<int>(sizeof(Pixel)) - 1;  // colour channels; alpha follows
  constexpr int S = C + 2;                                // colours, alpha weight, weight
  if constexpr (C == 3) {
    if (rowPath_) return convolveRowsRGBA(pixels, x, y, n);
  }
  const int kw = kernelWidth_, kh = kernelHeight_;
  const int columns = n + kw;
  int64_t* const acc = row.data();
  std::fill(acc, acc + static_cast<size_t>(columns) * S, int64_t(0));
  Pixel* const span = spanBuffer<Pixel>();

  // Vertical pass: per column, the weighted sums over the kernel's rows.
  for (int j = 0; j < kh; ++j) {
    const int v = verticalKernel[static_cast<size_t>(j)];
    if (v == 0) continue;
    readPixels(*cache_, span, x - kw / 2, y - kh / 2 + j, columns);
    verticalRow<C>(reinterpret_cast<const uint8_t*>(span), acc, columns, v);
  }

  // Horizontal pass and the division back into straight pixels.
  horizontalPass<Pixel>(pixels, n);
}

// Tap by tap over the whole span, so that the inner loop runs over
// consecutive sums; the weight is the same for every pixel (each column
// carries every row's weight).
template <class Pixel>
void SeparableConvolutionAction::horizontalPass(Pixel* pixels, int n) {
  constexpr int C = static_cast<int>(sizeof(Pixel)) - 1;
  constexpr int S = C + 2;
  const int kw = kernelWidth_;
  const int64_t* const acc = row.data();
  int64_t* const sums = sums_.data();
  const size_t m = static_cast<size_t>(n) * S;
  std::fill(sums, sums + m, int64_t(0));
  for (int k = 0; k < kw; ++k) {
    const int64_t h = horizontalKernel[static_cast<size_t>(k)];
    if (h == 0) continue;
    const int64_t* a = acc + static_cast<size_t>(k) * S;
    for (size_t j = 0; j < m; ++j) sums[j] += h * a[j];
  }
  const int64_t* total = sums;
  auto* out = reinterpret_cast<uint8_t*>(pixels);
  for (int i = 0; i < n; ++i, out += C + 1, total += S) {
    const int64_t alphaWeight = total[C];
    out[C] = roundedQuotientByte(alphaWeight, total[C + 1]);
    for (int c = 0; c < C; ++c) out[c] = roundedQuotientByte(total[c], alphaWeight);
  }
}

void SeparableConvolutionAction::convolveRowsRGBA(RGBAPixel* pixels, int x, int y, int n) {
  const int kw = kernelWidth_, kh = kernelHeight_;
  const int columns = n + kw;
  const size_t stride = static_cast<size_t>(spanCapacity_ + kw) * 4;
  const uint8_t* spans[kRowPathHeight];
  const uint8_t* opaqueBlocks[kRowPathHeight];
  for (int j = 0; j < kh; ++j) {
    if (verticalKernel[static_cast<size_t>(j)] == 0) continue;
    const int sourceY = y - kh / 2 + j;
    const auto slot = static_cast<size_t>(((sourceY % kh) + kh) % kh);
    uint8_t* span = rowSpans_.data() + slot * stride;
    uint8_t* flags = blockOpaque_.data() + slot * static_cast<size_t>(blocksPerSlot_);
    SlotTag& tag = slotTags_[slot];
    if (tag.y != sourceY || tag.x != x || tag.columns != columns) {
      readPixels(*cache_, reinterpret_cast<RGBAPixel*>(span), x - kw / 2, sourceY, columns);
      for (int b = 0; b < columns; b += kBlock)
        flags[b / kBlock] = rowFns_.opaque(span + static_cast<size_t>(b) * 4, std::min(kBlock, columns - b));
      tag = SlotTag{sourceY, x, columns};
    }
    spans[j] = span;
    opaqueBlocks[j] = flags;
  }
  // Block by block: the rows opaque across a block go by pairs, the others
  // weighted (the wide gains never come here: 32-bit column sums).
  int32_t* const acc = rowAcc_.data();
  pairsums::Term<uint8_t> pairs[kRowPathHeight / 2 + 1] = {};
  int mixed[kRowPathHeight];
  for (int b = 0; b < columns; b += kBlock) {
    const int m = std::min(kBlock, columns - b);
    int pairCount = 0, mixedCount = 0;
    const uint8_t* single = nullptr;  // an opaque row waiting for its pair
    int16_t singleWeight = 0;
    for (int j = 0; j < kh; ++j) {
      const int v = verticalKernel[static_cast<size_t>(j)];
      if (v == 0) continue;
      const uint8_t* span = spans[j] + static_cast<size_t>(b) * 4;
      if (!opaqueBlocks[j][b / kBlock]) {
        mixed[mixedCount++] = j;
        continue;
      }
      if (single) {
        pairs[pairCount++] = pairsums::term<uint8_t>(single, span, singleWeight, static_cast<int16_t>(v));
        single = nullptr;
      } else {
        single = span;
        singleWeight = static_cast<int16_t>(v);
      }
    }
    if (single) pairs[pairCount++] = pairsums::term<uint8_t>(single, single, singleWeight, 0);
    int32_t* const blockAcc = acc + static_cast<size_t>(b) * 4;
    rowFns_.opaquePairs(pairs, pairCount, 0, blockAcc, m * 4);
    // The pairs gave opaque rows c · v where the weighted form gives
    // c · 255 · v (their alpha weight, 255 · v, is already that form's).
    if (pairCount != 0) separablerows::scaleColours(blockAcc, m);
    for (int k = 0; k < mixedCount; ++k) {
      const int j = mixed[k];
      rowFns_.addRow(blockAcc, spans[j] + static_cast<size_t>(b) * 4, m, verticalKernel[static_cast<size_t>(j)]);
    }
  }
  rowFns_.across(acc, horizontalKernel.data(), kw, rowSums_.data(), n * 4);
  rowFns_.finish(rowSums_.data(), weight_, reinterpret_cast<uint8_t*>(pixels), n);
}

void SeparableConvolutionAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  convolve(pixels, x, y, count);
}

void SeparableConvolutionAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  convolve(pixels, x, y, count);
}
