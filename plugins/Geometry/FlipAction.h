#pragma once
// Mirrors the pixels of the bounds rectangle (clipped to the layer) left to
// right, top to bottom or both, within that rectangle. Pixels outside it are
// passed through. No resampling and no cache: each row is read once.
#include "engine/core/Action.h"

class FlipAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  // The inclusive rectangle that is mirrored, then the flip bits.
  int minX = 0, maxX = -1, minY = 0, maxY = -1;
  int type = 0;

 private:
  template <class Pixel>
  void flipRun(Pixel* pixels, int x, int y, int count);
};
