#pragma once
// The quantize modifier: at most "ColorCount" colours by median cut. The
// opaque colours of the main layer are counted in a sparse histogram, the
// colour cube is cut into boxes, always the box with the most pixels at the
// middle of its longest side, each box's mean colour becomes a palette
// entry, and every pixel is mapped to its nearest entry.
#include "MedianCut.h"
#include "ReductionEngine.h"

#include <array>

class QuantizeEngine : public ReductionEngine {
 public:
  bool initWithEngineData(const EngineData& data) override;
  void runEngine() override;

  void startPaletteBuilding();
  void addPaletteRow(const RGBAPixel* pixels, int count);
  void endPaletteBuilding();

 protected:
  // The same entries as posterizeRow, found faster: the palette sorted by
  // red is searched outwards from the pixel's red, each way only while the
  // red difference alone can still match the best error.
  void mapRow(RGBAPixel* pixels, int count) override;

 private:
  std::unique_ptr<ColorCube> colorCube_;
  int64_t missed_ = 0;
  int countWeight_ = 256, meanWeight_ = 256;
  bool alpha_ = false;
  double range_ = 0.5, phase_ = 0;
  std::array<int, 256> byRed_{};  // palette indices sorted by red, then index
  std::array<int, 257> firstWithRed_{};  // the first position in byRed_ with red >= r
};
