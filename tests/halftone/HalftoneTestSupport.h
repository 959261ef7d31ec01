#pragma once
// Shared pieces of the Halftone tests: images at a resolution of their own,
// new data with the panel's defaults, and the level tables written from
// their definition.
#include <memory>
#include <random>
#include <string>

#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "support/ModuleTestSupport.h"

namespace halftonetest {

using Image = action_fixtures::RowImage;

// A row image at a resolution of its own.
using DpiImage = action_fixtures::RowImage;

inline std::shared_ptr<ActionData> dataFor(const std::string& root) {
  testsupport::sharedManagerWithBuiltModules();
  auto data = ActionData::engineDataForRootName(root);
  data->interface()->modifyDataToReflectDefaults(*data);
  return data;
}

inline std::shared_ptr<DpiImage> randomImage(int w, int h, bool cmyka, uint32_t seed, double dpi = 72) {
  auto image = std::make_shared<DpiImage>(w, h, cmyka, dpi);
  std::mt19937 rng(seed);
  for (uint8_t& b : image->bytes()) b = uint8_t(rng());
  return image;
}

// The levels around v and its position between them scaled to 0 … 255,
// all divisions rounding down, for `levels` levels over 0 … 255. Where two
// levels lie one apart the value is one of them and keeps it.
struct Step {
  int low, high, index;
};
inline Step stepOf(int v, int levels) {
  const int L = levels - 1, q = L * v / 255;
  const int low = q * 255 / L, next = (q + 1) * 255 / L;
  if (next - low - 1 <= 0) return {low, next, v > low ? 256 : 0};
  return {low, next, (v - low) * 255 / (next - low - 1)};
}
inline int dithered(int v, int threshold, int levels) {
  const Step s = stepOf(v, levels);
  return threshold < s.index ? s.high : s.low;
}

}  // namespace halftonetest
