#pragma once
// Alpha key: a pixel that is a mix of some foreground colour and the key
// colour gets the least opacity that explains it (raised by the removal
// factor) and the key colour taken out of its components. Alpha is only
// ever lowered.
#include "engine/core/Action.h"

class AlphaKeyAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  // The key as 8-bit RGB, and 255 minus its cyan, magenta and yellow.
  int keyR = 255, keyG = 255, keyB = 255;
  int keyC = 255, keyM = 255, keyY = 255;
  // Opacity gain in 1/256 units: 256 / (1 - limit), the limit within 0..0.9.
  int removal = 256;
};
