#pragma once
// Channel mixing through a matrix in 16.16 fixed point: each output is the
// weighted sum of the pixel's inputs plus an offset, clamped to 0 .. 255.
// The RGB form works on red, green, blue and alpha, the CMYK form on cyan,
// magenta, yellow, black and alpha; pixels of the other model are mixed as
// their complements.
#include "engine/core/Action.h"

#include <cstdint>

class ChannelConversionAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Outputs whose column has no weight from another channel need only
  // their own channel's product.
  void preLaunchExecThread() override;

 protected:
  // `channels` inputs of the action's own model, alpha last.
  explicit ChannelConversionAction(int channels) : n_(channels) {}
  // Mixes in[0 .. n-1] into out[0 .. n-1]; all outputs from the unchanged inputs.
  void mix(const int* in, int* out) const;

  static constexpr int kMax = 5;

 private:
  const int n_;
  // [input row][output column]; row n_ is the offset (times 255).
  int32_t a_[kMax + 1][kMax] = {};
  bool skip_[kMax] = {};
};

class ChannelConversionRGBAction : public ChannelConversionAction {
 public:
  ChannelConversionRGBAction() : ChannelConversionAction(4) {}
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
};

class ChannelConversionCMYKAction : public ChannelConversionAction {
 public:
  ChannelConversionCMYKAction() : ChannelConversionAction(5) {}
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
};
