#pragma once
// Square cells of the alpha-weighted average colour, aligned to multiples of
// the side counted from the layer's bottom-left pixel. The source comes
// through a row cache; one band of cell colours is kept and serves every
// row of that band.
//
// A cell may be larger than the layer: what it covers outside the layer
// reads as the cache's wrap mode answers (nothing, the edge pixel or the
// repeated image), so each cell is summed from the layer's own pixels, each
// weighted by how many cell positions read it. The buffers therefore never
// exceed one layer row and the band's cells, however large the cell.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Action.h"

class MosaicAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndExecThread() override;

  int side() const { return side_; }
  // The cell side in pixels for a stored size at a resolution.
  static int sideFor(const std::string& sizeText, double dpi);

  // The layer positions 0 … n − 1 that the cell positions start … start +
  // side − 1 read under a wrap mode, each with how many of them read it
  // (an index may appear twice).
  using Footprint = std::vector<std::pair<int, uint64_t>>;
  static void footprint(int64_t start, int64_t side, int n, int wrapMode, Footprint& out);

 private:
  template <int P>
  void cellColours(int64_t ox, int64_t oy, int64_t w);
  template <int P, class Pixel>
  void serve(Pixel* pixels, int x, int y, int count);

  std::string sizeText_;
  int side_ = 1;
  int wrapMode_ = 0;
  // The current band's cell colours, one pixel each of P bytes, the layer
  // row being summed and the cells' sums.
  std::vector<uint8_t> colours_, row_;
  std::vector<unsigned __int128> sums_;
  Footprint rows_, columns_;
  std::vector<size_t> cellStart_;  // each cell's first entry in columns_, and the end
  int64_t oldU_ = -1, oldV_ = -1, oldW_ = -1;
  int oldP_ = 0;
};
