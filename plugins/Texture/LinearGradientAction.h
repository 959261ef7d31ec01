#pragma once
// A straight gradient over the bounds of the run: the bounds corner with
// the smallest projection on the direction gets the palette's first entry,
// the one with the largest its last. The direction is kept in the document
// when the layer is rotated. Pixels step through the table in 24.8 fixed
// point, one addition each.
#include "TexturePalette.h"
#include "engine/core/Action.h"

class LinearGradientAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  double angle = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  int dx = 256, dy = 0;
  int minD = 0, maxD = 0;
  TexturePalette palette;

 private:
  template <class Pixel>
  void serve(Pixel* pixels, int x, int y, int count) const;
};
