#pragma once
// Square cells of the alpha-weighted average colour, aligned to multiples of
// the side counted from the layer's bottom-left pixel. The source comes
// through a row cache; one band of cell colours is kept and serves every
// row of that band.
#include <cstdint>
#include <vector>

#include "engine/Action.h"

class MosaicAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndExecThread() override;

  int side() const { return side_; }
  // The cell side in pixels for a stored size at a resolution, and the
  // largest side a layer of that size needs.
  static int sideFor(const std::string& sizeText, double dpi, int layerWidth, int layerHeight);

 private:
  template <int P>
  void cellColours(int ox, int oy, int w);
  template <int P, class Pixel>
  void serve(Pixel* pixels, int x, int y, int count);

  std::string sizeText_;
  int side_ = 1;
  // The current band's cell colours, one pixel each of P bytes, and the
  // source row being summed.
  std::vector<uint8_t> colours_, row_;
  std::vector<uint64_t> sums_;
  int oldU_ = -1, oldV_ = -1, oldW_ = -1, oldP_ = 0;
};
