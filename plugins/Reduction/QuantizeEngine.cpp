/*
 * Builds a palette by median cut and finds the nearest entry for each pixel. The first pass reads
 * the source row by row into a histogram; endPaletteBuilding then splits boxes, averages each into
 * an entry and drops the histogram. It also prepares an index of the entries sorted by red, which
 * mapRow relies on, so mapping must not start before it has run.
 */
#include "QuantizeEngine.h"

#include "ReductionParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"

#include <algorithm>
#include <numeric>

OV_REGISTER_CLASS(QuantizeEngine, Engine)

using namespace reduction;

bool QuantizeEngine::initWithEngineData(const EngineData& data) {
  if (!ReductionEngine::initWithEngineData(data)) return false;
  colors_ = clampedColorCount(data.intForKey(colorCountKey));
  alpha_ = data.boolForKey(generateAlphaKey);
  range_ = 0.5;
  // At 256 boxSize depends on the pixel count alone and getBoxColor returns the plain mean,
  // without the box centre.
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
    // Pixels with alpha up to 128 have no say in the palette, whatever alpha_ is.
    if (p.a <= 128) {
      ++missed_;
      continue;
    }
    uint16_t& n = colorCube_->makeRow(p.r, p.g)[p.b];
    // The counter is 16 bits wide and would wrap to 0. Counting the surplus as missed keeps the
    // first box's count equal to the histogram's sum.
    if (n == 65535)
      ++missed_;
    else
      ++n;
  }
}

void QuantizeEngine::endPaletteBuilding() {
  // With alpha_ set, entry 0 stays reserved: 16 colours leave 15 boxes, stored in entries 1 to 15.
  const int n = colors_ - (alpha_ ? 1 : 0);
  std::array<ColorBox, 256> boxes{};
  boxes[0] = {0, 0, 0, 255, 255, 255, int64_t(source_->pixelsWide()) * source_->pixelsHigh() - missed_};
  shrinkBox(*colorCube_, boxes[0]);
  int k = 1;
  while (k < n) {
    const int i = findLargestBox(boxes.data(), k, countWeight_);
    // Every box is down to a single colour, so the image has fewer colours than asked for.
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
  std::iota(byRed_.begin(), byRed_.begin() + colors_, 0);
  std::stable_sort(byRed_.begin(), byRed_.begin() + colors_,
                   [this](int a, int b) { return palette_[size_t(a)].r < palette_[size_t(b)].r; });
  for (int r = 0, i = 0; r <= 256; ++r) {
    while (i < colors_ && palette_[size_t(byRed_[size_t(i)])].r < r) ++i;
    // Holds the number of entries with red below r, which is also the first position in byRed_
    // with red r or more. Reds 10, 50, 50, 200 give 1 for r = 50 and 2 + 1 = 3 for r = 51.
    firstWithRed_[size_t(r)] = i;
  }
}

void QuantizeEngine::mapRow(RGBAPixel* pixels, int count) {
  for (int i = 0; i < count; ++i) {
    RGBAPixel& p = pixels[i];
    int best = -1, bestError = INT32_MAX;
    auto consider = [&](int entry) {
      const RGBAPixel& e = palette_[size_t(entry)];
      const int dr = e.r - p.r, dg = e.g - p.g, db = e.b - p.b;
      const int error = dr * dr + dg * dg + db * db;
      // The lowest index wins ties, as in the plain search.
      if (error < bestError || (error == bestError && entry < best)) {
        bestError = error;
        best = entry;
      }
    };
    const int start = firstWithRed_[p.r];
    for (int up = start; up < colors_; ++up) {
      const int entry = byRed_[size_t(up)];
      const int dr = palette_[size_t(entry)].r - p.r;
      // Red alone already exceeds the best error, and reds further on differ even more. Equality
      // must go on, as a tie may still bring a lower index.
      if (dr * dr > bestError) break;
      consider(entry);
    }
    for (int down = start - 1; down >= 0; --down) {
      const int entry = byRed_[size_t(down)];
      const int dr = palette_[size_t(entry)].r - p.r;
      if (dr * dr > bestError) break;
      consider(entry);
    }
    // Only the colour is replaced; the pixel keeps its alpha.
    p.r = palette_[size_t(best)].r;
    p.g = palette_[size_t(best)].g;
    p.b = palette_[size_t(best)].b;
  }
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
  // Counting took the progress to one half; mapRows gets the remainder.
  phase_ += range_;
  endPaletteBuilding();
  mapRows(phase_, 1 - range_);
}
