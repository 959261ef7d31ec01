#pragma once
// The base of neighbourhood filters whose kernel is the product of a
// horizontal and a vertical one-dimensional kernel. A subclass gives the
// sizes and the values by offset from the centre; they become integer
// kernels once per run, and each span is convolved in two passes, vertical
// then horizontal, with colours weighted by alpha so that transparent pixels
// lend no colour. The source is read through a row cache, whose edge rule
// supplies what lies beyond the layer.
//
// A direction whose kernel values are all zero has no scale to normalise
// by; it acts as the identity (weight 1 at offset 0) rather than erasing
// the layer.
#include "engine/core/Action.h"
#include "engine/core/SeparableConvolutionRows.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class PixelCache;

class SeparableConvolutionAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  // Half the vertical kernel; -1 when the edge rule repeats the image.
  int sourceRowReach() const override;
  // --- what a subclass overrides ---
  // The horizontal size, rounded to the nearest integer, at least 1; 3 here.
  virtual double kernelWidth();
  // The horizontal value at an offset from the centre: a box of 1.0 for
  // |offset| ≤ 1.5 here.
  virtual double horizontalKernelAt(double offset);
  // The vertical size; kernelWidth here.
  virtual double kernelHeight();
  // The vertical value at an offset (rows upwards); horizontalKernelAt here.
  virtual double verticalKernelAt(double offset);

  // Builds the integer kernels and buffers and puts the row cache in front
  // of the source.
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  // Frees the kernels and buffers and takes the cache away again.
  void postEndMainThread() override;

 protected:
  // For the filters that compare each pixel with its blur (unsharp masks,
  // noise reduction): in pieces of at most a row, the blurred pixels into a
  // buffer of the action's and the source pixels into `pixels`, then
  // combine(uint8_t* pixels, const uint8_t* blurred, int n) on each piece.
  template <class Pixel, class Combine>
  void blurBesideSource(Pixel* pixels, int x, int y, int count, Combine combine);

  int kernelWidth_ = 0, kernelHeight_ = 0;
  std::vector<int> horizontalKernel, verticalKernel;
  std::vector<int> scale;  // [j × 256 + v] = v × verticalKernel[j]
  std::vector<RGBAPixel> rgba;
  std::vector<CMYKAPixel> cmyka;
  std::vector<int64_t> row;  // the column accumulators of one span
  std::vector<uint8_t> blurred_;  // one row of blurred pixels of either kind

 private:
  template <class Pixel>
  void convolve(Pixel* pixels, int x, int y, int count);
  template <class Pixel>
  void convolveChunk(Pixel* pixels, int x, int y, int count);
  template <class Pixel>
  void horizontalPass(Pixel* pixels, int n);
  template <class Pixel>
  Pixel* spanBuffer();
  // RGBA spans of narrow kernels up to kRowPathHeight rows: every row read
  // first, opaque ones summed two at a time (SeparableConvolutionRows.h).
  void convolveRowsRGBA(RGBAPixel* pixels, int x, int y, int n);

  std::shared_ptr<PixelCache> cache_;  // the source during a run
  int spanCapacity_ = 0;               // output pixels one pass can take
  bool wide_ = false;                  // kernels wider than the narrow gains
  std::vector<int64_t> sums_;          // the horizontal sums of one span
  bool rowPath_ = false;               // RGBA spans take convolveRowsRGBA
  separablerows::RowFns rowFns_{};
  // kernelHeight_ RGBA spans, source row y in slot y mod kernelHeight_,
  // kept with where they were read from and which of their blocks are
  // opaque: the next span down reads one new row.
  std::vector<uint8_t> rowSpans_;
  std::vector<uint8_t> blockOpaque_;
  struct SlotTag {
    int y, x, columns;
  };
  std::vector<SlotTag> slotTags_;
  int blocksPerSlot_ = 0;
  int64_t weight_ = 0;                 // Σ horizontal · Σ vertical, every pixel's weight
  std::vector<int32_t> rowAcc_;        // convolveRowsRGBA's column sums
  std::vector<double> rowSums_;        // and its horizontal sums
};

template <class Pixel, class Combine>
void SeparableConvolutionAction::blurBesideSource(Pixel* pixels, int x, int y, int count, Combine combine) {
  constexpr int P = int(sizeof(Pixel));
  const int capacity = int(blurred_.size() / size_t(P));
  if (!source || capacity < 1) return;
  while (count > 0) {
    const int n = std::min(count, capacity);
    auto* blurred = reinterpret_cast<Pixel*>(blurred_.data());
    if constexpr (P == 5) {
      SeparableConvolutionAction::getCMYKAPixel(blurred, x, y, n);
      source->getCMYKAPixel(pixels, x, y, n);
    } else {
      SeparableConvolutionAction::getRGBAPixel(blurred, x, y, n);
      source->getRGBAPixel(pixels, x, y, n);
    }
    combine(reinterpret_cast<uint8_t*>(pixels), blurred_.data(), n);
    pixels += n;
    x += n;
    count -= n;
  }
}
