#pragma once
// Row images for the neighbourhood-filter tests and a run of a module's
// action that keeps the action's own rows (before the mask and
// compositing), with the edge mode the document preference would give.
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace filtertest {

using action_fixtures::RowImage;

// A row image at a resolution of its own.
using DpiImage = action_fixtures::RowImage;

inline std::shared_ptr<RowImage> noiseImage(int w, int h, bool cmyka, uint32_t seed, bool opaque, double dpi = 72) {
  auto image = std::make_shared<DpiImage>(w, h, cmyka, dpi);
  const int n = image->channels();
  for (size_t i = 0; i < image->bytes().size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    image->bytes()[i] = opaque && int(i) % n == n - 1 ? 255 : uint8_t(seed >> 24);
  }
  return image;
}

// The action's rows over the whole image, each asked for in `pieces`
// requests of about equal length; edge mode 0 transparent, 1 nearest, 2 tiled.
inline std::vector<uint8_t> rawRows(const std::shared_ptr<ActionData>& data, const std::shared_ptr<RowImage>& source,
                                    int wrapMode = 1, int pieces = 1) {
  const PlistValue before = UserDefaults::standardUserDefaults().objectForKey("bWrap");
  UserDefaults::standardUserDefaults().setInteger(wrapMode, "bWrap");
  const std::string className = data->module().value_or("") + "Action";
  auto action = ClassRegistry::shared().create<Action>(className);
  EXPECT_TRUE(action) << className;
  if (!action) {
    UserDefaults::standardUserDefaults().setObject(before, "bWrap");
    return {};
  }
  auto out = std::make_shared<RowImage>(source->width(), source->height(), source->isCMYKA());
  action->initWithEngineData(data);
  action->setSource(source);
  action->setDestination(out);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  const int w = source->width();
  for (int y = 0; y < source->height(); ++y)
    for (int p = 0; p < pieces; ++p) {
      const int x0 = w * p / pieces, x1 = w * (p + 1) / pieces;
      if (x1 <= x0) continue;
      uint8_t* row = out->at(x0, y);
      // Actions that want the row find the source pixels there.
      std::copy(source->at(x0, y), source->at(x0, y) + (x1 - x0) * source->channels(), row);
      if (source->isCMYKA())
        action->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), x0, y, x1 - x0);
      else
        action->getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), x0, y, x1 - x0);
    }
  action->postEndExecThread();
  action->postEndMainThread();
  UserDefaults::standardUserDefaults().setObject(before, "bWrap");
  return out->bytes();
}

inline int wrapped(int n, int size) { return ((n % size) + size) % size; }

// The source byte at (x, y) as the edge mode answers it.
inline int sample(RowImage& image, int x, int y, int c, int mode) {
  const int w = image.width(), h = image.height();
  if (x >= 0 && x < w && y >= 0 && y < h) return image.at(x, y)[c];
  if (mode == 1) return image.at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1))[c];
  if (mode == 2) return image.at(wrapped(x, w), wrapped(y, h))[c];
  return 0;
}

inline std::shared_ptr<ActionData> dataFor(const std::string& root) { return ActionData::engineDataForRootName(root); }

}  // namespace filtertest
