#pragma once
// A gradient by distance from the selection's edge: the edge takes the
// palette's first colours, the deepest point of the selection the last.
// The mask's distance labels are fetched in chunks of 256.
#include "TexturePalette.h"
#include "engine/core/Action.h"

class DistanceGradientAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  int accuracy = 0;
  TexturePalette palette;

 private:
  template <class Pixel>
  void serve(Pixel* pixels, int x, int y, int count) const;
};
