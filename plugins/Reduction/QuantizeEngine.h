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

 private:
  std::unique_ptr<ColorCube> colorCube_;
  int64_t missed_ = 0;
  int countWeight_ = 256, meanWeight_ = 256;
  bool alpha_ = false;
  double range_ = 0.5, phase_ = 0;
};
