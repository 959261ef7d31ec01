#pragma once
// Pixels at real-valued positions: the cached source resampled separably
// with a horizontal and a vertical ResamplingKernel, in 12-bit fixed point.
// Colours are weighted by alpha, so transparent neighbours do not darken
// edges. Positions are in source pixels, y from the bottom; pixel (n, m)
// sits at exactly (n, m). What lies outside the source is the cache's wrap
// mode, and it is folded into the weights instead of being read: a window
// widened by a tiny scale costs what it covers of the source, not its width.
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/PixelCache.h"
#include "raster/ResamplingKernel.h"

class PixelInterpolation : public PixelCache {
 public:
  // A cache with a kernel of scale 1 in the preference mode on each axis.
  PixelInterpolation();
  explicit PixelInterpolation(std::shared_ptr<PixelSource> source);
  ~PixelInterpolation() override;

  // An empty kernel is ignored. The vertical kernel also asks the cache for
  // rows enough for two of its neighbourhoods.
  void setHorizontalResamplingKernel(std::shared_ptr<const ResamplingKernel> kernel);
  const std::shared_ptr<const ResamplingKernel>& horizontalResamplingKernel() const { return horizontal_.kernel; }
  void setVerticalResamplingKernel(std::shared_ptr<const ResamplingKernel> kernel);
  const std::shared_ptr<const ResamplingKernel>& verticalResamplingKernel() const { return vertical_.kernel; }

  // Eight rows more than asked, for runs that straddle a hint's boundary.
  void hintCacheSize(int n) override;

  // One resampled pixel at (x, y).
  void getInterpolatedRGBAPixel(RGBAPixel* pixel, double x, double y);
  void getInterpolatedCMYKAPixel(CMYKAPixel* pixel, double x, double y);
  // count pixels of one row: from (x, y), x advancing by gap per pixel.
  // Positions that are not finite or lie beyond 10^9 answer zeros.
  void getInterpolatedRGBAPixel(RGBAPixel* pixels, double x, double y, double gap, int count);
  void getInterpolatedCMYKAPixel(CMYKAPixel* pixels, double x, double y, double gap, int count);

 private:
  // One axis: the kernel, its support and its weights regrouped by phase
  // (phase p's taps side by side, zero past the support).
  struct Axis {
    std::shared_ptr<const ResamplingKernel> kernel;
    int support = 0;
    int taps = 0;
    int64_t absoluteSum = 0;  // the largest sum of |weight| over the phases
    std::vector<int32_t> byPhase;
    int32_t total[256] = {};  // each phase's weights summed
    const int32_t* phase(int p) const { return byPhase.data() + static_cast<size_t>(p) * static_cast<size_t>(taps); }
    int tapsOf(int p) const { return (support - p + 255) >> 8; }
  };
  static void takeKernel(Axis& axis, std::shared_ptr<const ResamplingKernel> kernel);

  // One axis's taps from index `start` at a phase, as the wrap mode makes
  // them of a source `size` long: `count` indices from `first`, inside the
  // source (tiles: inside one period of it) unless no edge was in reach,
  // with their weights; nothing at all where only zeros lie.
  struct Span {
    int first = 0;
    int count = 0;
    const int32_t* weights = nullptr;
  };
  Span span(const Axis& axis, int start, int phase, int size, std::vector<int32_t>& folded) const;

  template <class Pixel>
  void pixelAt(Pixel* pixel, double x, double y);
  template <class Pixel>
  void run(Pixel* pixels, double x, double y, double gap, int count);
  // `period`: the column sums still hold the whole period of the tiled
  // source for this row, from the run's previous piece; answers whether
  // they do after this piece.
  template <class Pixel>
  bool runPiece(Pixel* pixels, double x, double y, double gap, int count, bool period);
  template <class Pixel>
  void filterColumns(int32_t* col, const Span& rows, int c0, int mc, bool fast);
  template <class Pixel>
  Pixel* work(int pixels);
  int32_t* sums(size_t n);
  // Whether a run's column and output sums fit 32 bits for these kernels.
  bool narrowSums() const;

  Axis horizontal_;
  Axis vertical_;
  std::vector<uint8_t> buffer_;  // work rows, 5 bytes a pixel; grows only
  std::vector<int32_t> sum_;     // column sums, 5 a column; grows only
  std::vector<int32_t> spread_;  // the same laid out over a run's columns
  std::vector<int32_t> foldedX_;  // weights folded at the edges
  std::vector<int32_t> foldedY_;
  std::vector<int> first_;       // per output pixel of a run: its first column
  std::vector<int> phase_;       // and its horizontal phase
};
