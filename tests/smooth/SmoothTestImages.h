#pragma once
// Row images for the Smooth tests: at a chosen resolution, filled with
// noise, optionally opaque.
#include "engine/ActionFixtures.h"

#include <cstdint>
#include <memory>

namespace smoothtest {

// A row image at a resolution of its own.
using DpiImage = action_fixtures::RowImage;

inline std::shared_ptr<action_fixtures::RowImage> noiseImage(int w, int h, bool cmyka, uint32_t seed, bool opaque,
                                                             double dpi = 72) {
  auto image = std::make_shared<DpiImage>(w, h, cmyka, dpi);
  const int n = image->channels();
  for (size_t i = 0; i < image->bytes().size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    image->bytes()[i] = opaque && int(i) % n == n - 1 ? 255 : uint8_t(seed >> 24);
  }
  return image;
}

}  // namespace smoothtest
