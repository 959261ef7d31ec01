#pragma once
// The free 9 × 9 integer convolution. Each result pixel is the weighted sum
// of the 9 × 9 source pixels around it, plus a bias, divided by the
// denominator; the colour channels, the alpha channel or both take it.
// Only the bounding box of the non-zero weights is read and summed.
#include "ConvolutionKernels.h"
#include "engine/core/Action.h"

#include <cstdint>
#include <memory>

class PixelCache;

class ConvolutionAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  // The rows of the non-zero weights; -1 when the edge rule repeats the
  // image (the first rows then read the last).
  int sourceRowReach() const override { return reach_; }
  ConvolutionAction() = default;

  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Puts a row cache in front of the source, allocates the window buffers
  // and fixes the bounding box and the kernel for the run.
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  // Colours without an alpha lane: meshed 8-bit RGB always, planar only
  // when alpha is not convolved (the RGBA path would premultiply by it).
  bool acceptsRGB8Layout(RGB8Layout layout) override;
  void getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

 private:
  template <int P>
  void convolve(PixelSource& from, uint8_t* pixels, uint8_t* window, int x, int y, int count);
  void computeBoundingBox();
  void makePlan();

  // [u][v]: u the column 0 … 8 of the window (4 the centre), v its row 0 … 8
  // counted upwards from the row 4 below the result's.
  int32_t matrix[9][9] = {};
  int32_t umin = 4, umax = 4, vmin = 4, vmax = 4;
  int32_t d = 1;
  int32_t bias = 0;  // 1/255 units
  bool alpha = false;
  bool chroma = false;
  // Window rows of (width + 9) pixels, RGBA and CMYKA.
  std::unique_ptr<uint8_t[]> rgba;
  std::unique_ptr<uint8_t[]> cmyka;
  std::unique_ptr<uint8_t[]> rgb8;  // only when the pipeline chose RGB8
  // A row cache of RGB8 pixels beside the straight one in `source`.
  std::shared_ptr<PixelCache> rgb8Source_;

  // Fixed for the run in preLaunchExecThread.
  int windowWidth_ = 0;  // pixels of one buffer row
  int reach_ = -1;
  int rowOffsets_[9] = {};  // window rows v that carry a weight
  // Source row y sits in window row y mod 9 of its buffer, kept with where
  // it was read from: the next row down fetches one new row. By pixel size
  // 3, 4, 5.
  struct WindowTag {
    int y, x, count;
  };
  WindowTag windowTags_[3][9] = {};
  std::unique_ptr<convolution::Plan> plan_;
  std::unique_ptr<convolution::Scratch> scratch_;
  convolution::ConvolveFn rgbaKernel_ = nullptr;
  convolution::ConvolveFn cmykaKernel_ = nullptr;
  convolution::ConvolveFn rgb8Kernel_ = nullptr;
};
