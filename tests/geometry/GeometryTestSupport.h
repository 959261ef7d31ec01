#pragma once
// Running a Geometry action over a row image as the engine does, with a
// chosen resolution, mask and preferences, and the images the tests read.
#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "platform/UserDefaults.h"
#include "raster/PixelInterpolation.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <cmath>
#include <random>
#include <string>

namespace geotest {

using action_fixtures::Px;
using action_fixtures::RowImage;

// A row image at any resolution.
class Image : public RowImage {
 public:
  Image(int w, int h, bool cmyka, double dpi = 72) : RowImage(w, h, cmyka), dpi_(dpi) {}
  double dpi() override { return dpi_; }

 private:
  double dpi_;
};

// Random pixels, the same every run for a seed; alpha random too unless
// opaque.
inline std::shared_ptr<Image> randomImage(int w, int h, bool cmyka, unsigned seed = 7, double dpi = 72,
                                          bool opaque = false) {
  auto image = std::make_shared<Image>(w, h, cmyka, dpi);
  std::mt19937 rng(seed);
  for (uint8_t& b : image->bytes()) b = uint8_t(rng() & 0xFF);
  if (opaque)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->at(x, y)[image->channels() - 1] = 255;
  return image;
}

// Opaque, so that no colour is divided by a tiny alpha when compared.
inline std::shared_ptr<Image> opaqueImage(int w, int h, bool cmyka, unsigned seed = 7) {
  return randomImage(w, h, cmyka, seed, 72, true);
}

// The preferences the actions read: the row caches' edge mode ("bWrap")
// and the resampling filter ("resampling"), put back afterwards.
class Preferences {
 public:
  Preferences(int wrap, int resampling) {
    UserDefaults::standardUserDefaults().setInteger(wrap, "bWrap");
    UserDefaults::standardUserDefaults().setInteger(resampling, "resampling");
  }
  ~Preferences() {
    UserDefaults::standardUserDefaults().setInteger(0, "bWrap");
    UserDefaults::standardUserDefaults().setInteger(0, "resampling");
  }
};

inline std::shared_ptr<ActionData> dataFor(const std::string& root) {
  testsupport::sharedManagerWithBuiltModules();
  auto data = ActionData::engineDataForRootName(root);
  EXPECT_TRUE(data) << root;
  return data;
}

// The data's action over the whole image, row by row, through the mask
// when one is given; null when the module brings no such action.
inline std::shared_ptr<RowImage> run(const std::shared_ptr<ActionData>& data, const std::shared_ptr<RowImage>& source,
                                     std::shared_ptr<Mask> mask = nullptr) {
  auto action = ClassRegistry::shared().create<Action>(data->module().value_or("") + "Action");
  if (!action) return nullptr;
  auto out = std::make_shared<RowImage>(source->width(), source->height(), source->isCMYKA());
  action->initWithEngineData(data);
  action->setSource(source);
  action->setDestination(out);
  if (mask) action->setMask(mask);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  if (!action->getSource()) return nullptr;  // refused
  for (int y = 0; y < source->height(); ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  return out;
}

// Largest difference of any channel between two images of one size;
// pixels transparent in both have no colour to compare.
inline int maxDifference(RowImage& a, RowImage& b) {
  int worst = 0;
  const int alpha = a.channels() - 1;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int c = 0; c < a.channels(); ++c) {
        if (a.at(x, y)[alpha] == 0 && b.at(x, y)[alpha] == 0) break;
        const int d = std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
        worst = std::max(worst, d);
      }
  return worst;
}

// The source resampled directly at a position for every result pixel. With
// the box kernel a position half-way between two pixels may go either way,
// so such pixels are copied from `result` instead (when given).
template <class Position>
std::shared_ptr<RowImage> resampled(const std::shared_ptr<RowImage>& source, PixelInterpolation& in,
                                    Position position, RowImage* result = nullptr) {
  auto out = std::make_shared<RowImage>(source->width(), source->height(), source->isCMYKA());
  auto tie = [](double t) { return std::fabs(t - std::floor(t) - 0.5) < 1e-6; };
  for (int y = 0; y < source->height(); ++y)
    for (int x = 0; x < source->width(); ++x) {
      const auto [u, v] = position(x, y);
      if (result && (tie(u) || tie(v))) {
        out->set(x, y, result->pixel(x, y));
        continue;
      }
      if (source->isCMYKA())
        in.getInterpolatedCMYKAPixel(reinterpret_cast<CMYKAPixel*>(out->at(x, y)), u, v);
      else
        in.getInterpolatedRGBAPixel(reinterpret_cast<RGBAPixel*>(out->at(x, y)), u, v);
    }
  return out;
}

}  // namespace geotest
