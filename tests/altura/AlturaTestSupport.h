#pragma once
// Shared pieces of the Altura tests: images at a resolution of their own,
// new data with the panel's defaults, and the height of a pixel.
#include <memory>
#include <random>
#include <string>

#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "platform/UserDefaults.h"
#include "support/ModuleTestSupport.h"

namespace alturatest {

using Image = action_fixtures::RowImage;
using Px = action_fixtures::Px;

// A row image at a resolution of its own.
using DpiImage = action_fixtures::RowImage;

// Also sets reads outside the layer to the nearest border pixel, as the
// references here read them.
inline std::shared_ptr<ActionData> dataFor(const std::string& root) {
  testsupport::sharedManagerWithBuiltModules();
  UserDefaults::standardUserDefaults().setInteger(1, "bWrap");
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

// Brightness of an RGBA pixel, ink of a CMYKA one.
inline int heightAt(Image& image, int x, int y) {
  const uint8_t* p = image.at(x, y);
  return image.isCMYKA() ? (p[0] + 2 * p[1] + p[2] + 4 * p[3]) >> 3 : (p[0] + 2 * p[1] + p[2]) >> 2;
}

}  // namespace alturatest
