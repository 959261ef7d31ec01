#pragma once
// Every colour channel of a pixel takes the value of its brightest (or
// darkest) channel: RGB the maximum (minimum); inks the minimum of C, M, Y
// and K (the maximum of C, M, Y). Alpha and black are left as they are.
#include "engine/core/Action.h"

class SelectChannelAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

 private:
  bool maximum_ = false;
};
