#pragma once
// Contour lines of the height field: a pixel takes the line colour when
// the highest height in its inner disc lies in a higher band than the
// lowest height in its outer disc, so every band boundary is drawn about
// the line width wide; all other pixels take the background colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Action.h"

class ContourlineAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

  // The window side for a line width in pixels: odd, at most kMostSide (a
  // line width of a few hundred pixels).
  static constexpr int kMostSide = 511;
  static int windowSide(double w) {
    if (!(w >= 0)) w = 0;  // NaN too
    const double r2 = 2 * (w / 2 - 0.0625) + 0.25;
    return std::min(int(std::ceil(2 * r2)), kMostSide) | 1;
  }
  int outerSide() const { return outer; }

 private:
  template <class Pixel>
  void contour(Pixel* pixels, int x, int y, int count, const Pixel& line, const Pixel& background);
  int band(int v) const { return ((v + (v >> 7) + shift) * lines) >> 8; }

  int outer = 1;
  int lines = 5;
  int shift = 25;
  std::string sizeText;
  RGBAPixel lineRGBA{0, 0, 0, 255}, backgroundRGBA{255, 255, 255, 255};
  CMYKAPixel lineCMYKA{0, 0, 0, 255, 255}, backgroundCMYKA{0, 0, 0, 0, 255};
  // 2 inside the inner disc, 1 inside the outer disc only, 0 outside.
  std::vector<uint8_t> map;
  // The heights of the window's rows, and one source row.
  std::vector<uint8_t> heights;
  std::vector<uint8_t> row;
};
