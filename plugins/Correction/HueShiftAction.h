#pragma once
// Turns the hue of every pixel by an angle; each pixel keeps its largest
// and smallest channel, grey pixels stay.
#include "engine/core/Action.h"

class HueShiftAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  int turned(int hue) const;

  int hueShift = 0;  // tenths of a degree, within one turn
};
