#pragma once
// An action applied as a job to a layer whose resolution the Resolution
// modifier set: a 72-dpi bitmap holding an image's pixels, shown at another
// resolution by the modifier (which changes only the layer's transform),
// then the action's data run on it as the action manager runs it. What the
// layer holds afterwards is compared with the action run over the same
// pixels at that resolution. Needs the Resample module built.
#include "Resample/ResampleParameters.h"
#include "engine/ActionFixtures.h"
#include "support/ModifierTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace resolutionjob {

// The image's pixels (straight, opaque ones keep every value) after the
// data ran on a layer at `dpi`; empty when a job could not run.
inline std::vector<uint8_t> afterJobAt(double dpi, action_fixtures::RowImage& image, const EngineData& action) {
  using namespace modifiertest;
  const bool cmyka = image.isCMYKA();
  const int n = image.channels();
  ModifierDocument d(bitmapOf(image.width(), image.height(), cmyka ? NSDeviceCMYKColorSpace : NSDeviceRGBColorSpace,
                              true, [&](int x, int y) {
                                std::array<uint8_t, 5> p{};
                                for (int c = 0; c < n; ++c) p[size_t(c)] = image.at(x, y)[c];
                                if (!cmyka) p[4] = 0;
                                return p;
                              }));
  auto setDpi = EngineData::engineDataForRootName(resample::setdpi::rootName);
  setDpi->setDouble(dpi, resample::dpiKey);
  if (!d.run(*setDpi)) return {};
  EXPECT_NEAR(d.layer().dpi(), dpi, 1e-6);
  EXPECT_NEAR(d.bitmap().dpi(), 72.0, 1e-6) << "the modifier keeps the bitmap's own size";
  if (!d.run(action)) return {};
  std::vector<uint8_t> out(image.bytes().size());
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* row = out.data() + size_t(y) * size_t(image.width() * n);
    if (cmyka)
      d.bitmap().getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), 0, y, image.width());
    else
      d.bitmap().getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), 0, y, image.width());
  }
  return out;
}

}  // namespace resolutionjob
