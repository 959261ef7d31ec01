#pragma once
// Replaces every second row (the odd ones, counted from the bottom row 0,
// or the even ones) by the mean of the rows below and above it; the other
// rows stay as they are.
#include "engine/core/Action.h"

#include <cstdint>
#include <vector>

class DeinterlaceAction : public Action {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void postEndMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  template <int P>
  void replace(uint8_t* pixels, uint8_t* rows, int x, int y, int count);

  bool oddLines = true;
  int width_ = 0;
  std::vector<uint8_t> rgbArray, cmykArray;  // two rows each
};
