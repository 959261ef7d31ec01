#include "QuantizeEngine.h"

#include "ReductionParameters.h"
#include "engine/EngineData.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"

OV_REGISTER_CLASS(QuantizeEngine, Engine)

using namespace reduction;

bool QuantizeEngine::initWithEngineData(const EngineData& data) {
  if (!ReductionEngine::initWithEngineData(data)) return false;
  colors_ = clampedColorCount(data.intForKey(colorCountKey));
  alpha_ = data.boolForKey(generateAlphaKey);
  range_ = 0.5;
  countWeight_ = meanWeight_ = 256;
  return true;
}

void QuantizeEngine::startPaletteBuilding() {
  palette_[0] = {0, 0, 0, 0};
  colorCube_ = std::make_unique<ColorCube>();
  missed_ = 0;
}

void QuantizeEngine::addPaletteRow(const RGBAPixel* pixels, int count) {
  for (int i = 0; i < count; ++i) {
    const RGBAPixel& p = pixels[i];
    if (p.a <= 128) {
      ++missed_;
      continue;
    }
    uint16_t& n = colorCube_->makeRow(p.r, p.g)[p.b];
    if (n == 65535)
      ++missed_;
    else
      ++n;
  }
}

void QuantizeEngine::endPaletteBuilding() {
  const int n = colors_ - (alpha_ ? 1 : 0);
  std::array<ColorBox, 256> boxes{};
  boxes[0] = {0, 0, 0, 255, 255, 255, int64_t(source_->pixelsWide()) * source_->pixelsHigh() - missed_};
  shrinkBox(*colorCube_, boxes[0]);
  int k = 1;
  while (k < n) {
    const int i = findLargestBox(boxes.data(), k, countWeight_);
    if (i < 0) break;
    divideBox(*colorCube_, boxes.data(), k, i);
    ++k;
  }
  for (int j = 0; j < k; ++j) {
    int r, g, b;
    getBoxColor(*colorCube_, boxes[size_t(j)], &r, &g, &b, meanWeight_);
    palette_[size_t(alpha_ ? j + 1 : j)] = {uint8_t(r), uint8_t(g), uint8_t(b), 0};
  }
  colorCube_.reset();
}

void QuantizeEngine::runEngine() {
  if (!bitmap_) return;
  const int w = source_->pixelsWide(), h = source_->pixelsHigh();
  phase_ = 0;
  startPaletteBuilding();
  // The counting pass does not look at the stop flag: it ends in the mapping pass.
  for (int y = 0; y < h; ++y) {
    readRow(y);
    addPaletteRow(rgba_.data(), w);
    progress_ = range_ * y / h + phase_;
    if (paused_) waitPause();
  }
  phase_ += range_;
  endPaletteBuilding();
  mapRows(phase_, 1 - range_);
}
