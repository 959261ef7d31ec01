// Contour lines and relief lighting measure the layer's resolution, which
// the Resolution modifier sets through the layer's transform alone: a
// 72-dpi bitmap shown at 300 dpi gets 1-point lines 4 pixels wide and a
// relief 300 / 72 times steeper per pixel, as a 300-dpi bitmap does.
#include <gtest/gtest.h>

#include "AlturaTestSupport.h"
#include "support/ResolutionJob.h"

using namespace alturatest;

namespace {

// Opaque slopes and ridges of several steepnesses, the same pixels at
// either resolution.
std::shared_ptr<DpiImage> slopes(bool cmyka, double dpi) {
  auto image = std::make_shared<DpiImage>(31, 23, cmyka, dpi);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 31; ++x) {
      const int v = (x * x * 3 + y * 9 + (x * y) % 17) & 255;
      if (cmyka)
        image->set(x, y, {v, 255 - v, v / 2, v / 4, 255});
      else
        image->set(x, y, {v, (v * 3) & 255, 255 - v, 255});
    }
  return image;
}

}  // namespace

TEST(AlturaResolution, LengthsAndSteepnessFollowTheLayersResolution) {
  const struct {
    const char* root;
    const char* key;
    const char* value;
  } cases[] = {{"Contourline", "Size", "1.0 points"},
               {"Contourline", "Size", "0.5 mm"},
               {"Lighting", "Type", "Normal"},
               {"Lighting", "Elevation", "30"}};  // opaque results: they read back as written
  for (const auto& c : cases)
    for (bool cmyka : {false, true}) {
      SCOPED_TRACE(std::string(c.root) + " " + c.value + (cmyka ? " CMYKA" : " RGBA"));
      auto data = dataFor(c.root);
      data->setObject(PlistValue(c.value), c.key);
      auto at72 = slopes(cmyka, 72);
      const std::vector<uint8_t> got = resolutionjob::afterJobAt(300, *at72, *data);
      EXPECT_EQ(got, action_fixtures::runAction(data, slopes(cmyka, 300))->bytes());
      EXPECT_NE(got, action_fixtures::runAction(data, at72)->bytes()) << "the resolution makes no difference here";
    }
}
