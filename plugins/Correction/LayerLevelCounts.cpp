/*
 * Sums the three colour channels into one 256-level histogram, from the layer's bitmap when there
 * is one, otherwise by reading the action's source row by row; with neither, the counts are all
 * zero.
 */
#include "LayerLevelCounts.h"

#include "document/layers/Layer.h"
#include "engine/core/Action.h"
#include "raster/HVImageHistogram.h"
#include "raster/OBitmap.h"
#include "raster/PixelRow.h"

#include <vector>

namespace {

LevelCounts sourceCounts(PixelSource& source) {
  LevelCounts counts{};
  const int w = source.width(), h = source.height();
  // Negative sizes must not reach the cast to size_t.
  if (w <= 0 || h <= 0) return counts;
  if (source.isCMYKA()) {
    std::vector<CMYKAPixel> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      source.getCMYKAPixel(row.data(), 0, y, w);
      for (const CMYKAPixel& p : row) ++counts[p.c], ++counts[p.m], ++counts[p.y];
    }
  } else {
    std::vector<RGBAPixel> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      source.getRGBAPixel(row.data(), 0, y, w);
      for (const RGBAPixel& p : row) ++counts[p.r], ++counts[p.g], ++counts[p.b];
    }
  }
  return counts;
}

}  // namespace

LevelCounts colourLevelCounts(const Action& action) {
  if (const auto& layer = action.getLayer())
    if (const auto bitmap = layer->bitmap()) {
      int perChannel[5][256];
      imageHistogram(*bitmap, perChannel);
      LevelCounts counts{};
      // Widening the first term makes the whole sum 64-bit: three counts of 1000000000 add up to
      // 3000000000, past a 32-bit int.
      for (int i = 0; i < 256; ++i) counts[size_t(i)] = int64_t(perChannel[0][i]) + perChannel[1][i] + perChannel[2][i];
      return counts;
    }
  if (const auto& source = action.getSource()) return sourceCounts(*source);
  return {};
}
