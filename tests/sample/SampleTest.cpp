// The Sample module loaded from its build: gamma against the power law,
// mosaic against cell averages computed here pixel by pixel, and both
// panels driven by typing and sliding.
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "kit/HVMeasurementUnit.h"
#include "platform/ClassRegistry.h"
#include "platform/UserDefaults.h"
#include "support/ModuleTestSupport.h"
#include "support/ResolutionJob.h"

namespace {

using Image = action_fixtures::RowImage;

class SampleModule : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// A row image at a resolution of its own.
using DpiImage = action_fixtures::RowImage;

// New data with the panel's defaults, as the action manager makes it.
std::shared_ptr<ActionData> dataFor(const std::string& root) {
  auto data = ActionData::engineDataForRootName(root);
  data->interface()->modifyDataToReflectDefaults(*data);
  return data;
}

// The side the action used: the width of the run of equal pixels it makes
// from a strictly increasing row.
int sideUsed(const std::shared_ptr<ActionData>& data, const std::shared_ptr<Image>& ramp) {
  auto out = action_fixtures::runAction(data, ramp);
  int n = 1;
  while (n < ramp->width() && std::memcmp(out->at(n, 0), out->at(0, 0), 4) == 0) ++n;
  return n;
}

std::shared_ptr<Image> randomImage(int w, int h, bool cmyka, uint32_t seed) {
  auto image = std::make_shared<Image>(w, h, cmyka);
  std::mt19937 rng(seed);
  const int n = cmyka ? 5 : 4;
  for (size_t i = 0; i < image->bytes().size(); ++i) {
    const bool alpha = int(i % size_t(n)) == n - 1;
    const int a = int(rng() % 4);
    image->bytes()[i] = alpha ? uint8_t(a == 0 ? 0 : a == 1 ? 255 : rng() % 256) : uint8_t(rng());
  }
  return image;
}

TEST_F(SampleModule, GammaFollowsThePowerLawOnLightAndInk) {
  auto data = dataFor("Gamma");
  EXPECT_DOUBLE_EQ(data->doubleForKey("Gamma"), 1.8);
  for (bool cmyka : {false, true}) {
    auto source = std::make_shared<Image>(256, 1, cmyka);
    const int n = cmyka ? 5 : 4;
    for (int x = 0; x < 256; ++x)
      for (int c = 0; c < n; ++c) source->at(x, 0)[c] = uint8_t(c == n - 1 ? 255 : x);
    auto out = action_fixtures::runAction(data, source);
    ASSERT_TRUE(out);
    for (int x = 0; x < 256; ++x) {
      const double v = x / 255.0, e = 1 / 1.8;
      const double light = std::pow(v, e) * 255, ink = (1 - std::pow(1 - v, e)) * 255;
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(out->at(x, 0)[c], cmyka ? ink : light, 1.0) << (cmyka ? "ink " : "light ") << x;
      if (cmyka) {
        EXPECT_EQ(out->at(x, 0)[3], x) << "black stays";
      }
      EXPECT_EQ(out->at(x, 0)[n - 1], 255) << "alpha stays";
    }
    EXPECT_NEAR(out->at(128, 0)[0], cmyka ? 82 : 174, 1.0);
  }
  // Below 0.01 (or missing) runs as 0.01: everything but black goes dark.
  data->setDouble(-3, "Gamma");
  auto grey = std::make_shared<Image>(1, 1, false);
  grey->at(0, 0)[0] = grey->at(0, 0)[1] = grey->at(0, 0)[2] = 200;
  grey->at(0, 0)[3] = 255;
  EXPECT_EQ(action_fixtures::runAction(data, grey)->at(0, 0)[0], 0);
}

// The cell average of the pixel's cell, from the bottom-left pixel, written
// from the definition: colours weighted by alpha, alpha the mean over the
// whole cell; outside the image reads as the edge mode says (0 transparent,
// 1 the nearest edge pixel, 2 the image repeated). Each cell once.
std::vector<uint8_t> mosaicReference(Image& image, int side, int mode = 0) {
  const int w = image.width(), h = image.height(), n = image.isCMYKA() ? 5 : 4;
  const auto wrap = [&](int p, int size) {
    if (p >= 0 && p < size) return p;
    if (mode == 1) return std::clamp(p, 0, size - 1);
    if (mode == 2) return ((p % size) + size) % size;
    return -1;
  };
  std::vector<uint8_t> out(size_t(w * h * n));
  for (int cy = 0; cy < h; cy += side)
    for (int cx = 0; cx < w; cx += side) {
      uint64_t sum[5] = {}, alpha = 0;
      for (int v = cy; v < cy + side; ++v)
        for (int u = cx; u < cx + side; ++u) {
          const int su = wrap(u, w), sv = wrap(v, h);
          if (su < 0 || sv < 0) continue;
          const uint8_t* p = image.at(su, sv);
          for (int c = 0; c < n - 1; ++c) sum[c] += uint64_t(p[c]) * p[n - 1];
          alpha += p[n - 1];
        }
      for (int y = cy; y < std::min(cy + side, h); ++y)
        for (int x = cx; x < std::min(cx + side, w); ++x) {
          uint8_t* o = out.data() + size_t((y * w + x) * n);
          for (int c = 0; c < n - 1; ++c) o[c] = alpha ? uint8_t(sum[c] / alpha) : 0;
          o[n - 1] = uint8_t(alpha / (uint64_t(side) * uint64_t(side)));
        }
    }
  return out;
}

TEST_F(SampleModule, MosaicCellsAreTheAlphaWeightedAverages) {
  UserDefaults::standardUserDefaults().setInteger(0, "bWrap");
  const struct {
    const char* size;
    int side;
  } cases[] = {{"4.0 points", 4}, {"1 pt", 1}, {"0.3 pt", 1}, {"7 px", 7}, {"0.5 in", 36}, {"40 pt", 40}};
  for (bool cmyka : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.size) + (cmyka ? " CMYKA" : " RGBA"));
      auto data = dataFor("Mosaic");
      data->setObject(PlistValue(std::string(c.size)), "Size");
      auto source = randomImage(37, 23, cmyka, 3);
      auto out = action_fixtures::runAction(data, source);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->bytes(), mosaicReference(*source, c.side));
    }
  // The cell size at the layer's resolution, rounded: 16.67 → 17 pixels.
  for (const auto& [dpi, side] : {std::pair{300.0, 17}, std::pair{72.0, 4}}) {
    auto ramp = std::make_shared<DpiImage>(60, 1, false, dpi);
    for (int x = 0; x < 60; ++x) ramp->at(x, 0)[0] = uint8_t(x * 4), ramp->at(x, 0)[3] = 255;
    EXPECT_EQ(sideUsed(dataFor("Mosaic"), ramp), side) << dpi << " dpi";
  }
  // Half a cell transparent: the opaque half's colour at half alpha.
  auto half = std::make_shared<Image>(2, 1, false);
  const uint8_t px[2][4] = {{200, 100, 50, 255}, {9, 9, 9, 0}};
  std::memcpy(half->at(0, 0), px[0], 4);
  std::memcpy(half->at(1, 0), px[1], 4);
  auto data = dataFor("Mosaic");
  data->setObject(PlistValue(std::string("2 px")), "Size");
  auto out = action_fixtures::runAction(data, half);
  EXPECT_EQ(std::vector<uint8_t>(out->at(0, 0), out->at(0, 0) + 4), (std::vector<uint8_t>{200, 100, 50, 63}));
}

// A cell larger than the layer covers the layer and what the edge mode
// answers around it: its alpha is the mean over the whole cell, not over
// the part inside.
TEST_F(SampleModule, MosaicCellsLargerThanTheLayerAverageTheWholeCell) {
  const struct {
    const char* size;
    int side;
  } cases[] = {{"60 px", 60}, {"1 in", 72}, {"200 px", 200}, {"50 px", 50}};
  for (int mode : {0, 1, 2})
    for (bool cmyka : {false, true})
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + (cmyka ? " CMYKA" : " RGBA") + " edge mode " + std::to_string(mode));
        UserDefaults::standardUserDefaults().setInteger(mode, "bWrap");
        auto data = dataFor("Mosaic");
        data->setObject(PlistValue(std::string(c.size)), "Size");
        auto source = randomImage(37, 23, cmyka, 5);
        auto out = action_fixtures::runAction(data, source);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->bytes(), mosaicReference(*source, c.side, mode));
      }
  // Ten thousand inches: a cell of 720000² pixels, summed from the layer's
  // pixels alone. Transparent outside, its mean alpha rounds to nothing
  // (the colour, weighted by alpha, is still the layer's); with the edge
  // held or the image repeated, it is the layer's colour, opaque.
  auto flat = std::make_shared<Image>(37, 23, false);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) flat->set(x, y, {216, 242, 77, 255});
  auto huge = dataFor("Mosaic");
  huge->setObject(PlistValue(std::string("10000 in")), "Size");
  for (int mode : {0, 1, 2}) {
    UserDefaults::standardUserDefaults().setInteger(mode, "bWrap");
    const action_fixtures::Px want = action_fixtures::Px{216, 242, 77, mode == 0 ? 0 : 255};
    auto out = action_fixtures::runAction(huge, flat);
    EXPECT_EQ(out->pixel(0, 0), want) << mode;
    EXPECT_EQ(out->pixel(36, 22), want) << mode;
  }
  UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
}

// The cell side is measured at the layer's resolution, which the
// Resolution modifier sets through the transform: 4 points on a 72-dpi
// bitmap shown at 300 dpi are 17-pixel cells.
TEST_F(SampleModule, MosaicCellsFollowTheLayersResolution) {
  for (bool cmyka : {false, true}) {
    SCOPED_TRACE(cmyka ? "CMYKA" : "RGBA");
    // Whole cells only, opaque: the results read back as written.
    auto at72 = randomImage(51, 34, cmyka, 11);
    auto at300 = std::make_shared<DpiImage>(51, 34, cmyka, 300);
    const int n = at72->channels();
    for (int y = 0; y < 34; ++y)
      for (int x = 0; x < 51; ++x) {
        at72->at(x, y)[n - 1] = 255;
        std::memcpy(at300->at(x, y), at72->at(x, y), size_t(n));
      }
    auto data = dataFor("Mosaic");
    const std::vector<uint8_t> got = resolutionjob::afterJobAt(300, *at72, *data);
    EXPECT_EQ(got, action_fixtures::runAction(data, at300)->bytes());
    EXPECT_EQ(got, mosaicReference(*at300, 17, UserDefaults::standardUserDefaults().integerForKey("bWrap")));
  }
}

TEST_F(SampleModule, PanelsFollowTypingAndSliding) {
  auto gdata = dataFor("Gamma");
  auto mdata = dataFor("Mosaic");
  std::shared_ptr<Interface> gamma = gdata->interface(), mosaic = mdata->interface();
  ASSERT_TRUE(gamma && mosaic);
  gamma->updateToReflectEngineData(*gdata);
  mosaic->updateToReflectEngineData(*mdata);
  QWidget* gview = gamma->inspectorView();
  QWidget* mview = mosaic->inspectorView();
  ASSERT_TRUE(gview && mview);
  auto* gfield = gview->findChild<QLineEdit*>("gammaField");
  auto* gslider = gview->findChild<QSlider*>("gammaSlider");
  auto* mfield = mview->findChild<QLineEdit*>("sizeField");
  auto* mslider = mview->findChild<QSlider*>("sizeSlider");
  ASSERT_TRUE(gfield && gslider && mfield && mslider);
  EXPECT_EQ(gfield->text(), "1.80");
  EXPECT_EQ(mfield->text().toStdString(), "4.0 points");
  // Gamma: the slider is base 4; typing moves it, sliding writes the field.
  gfield->selectAll();
  QTest::keyClicks(gfield, "4");
  EXPECT_EQ(gslider->value(), 1000);
  gslider->setValue(-1000);
  EXPECT_EQ(gfield->text(), "0.25");
  gamma->modifyDataToReflectSettings(*gdata);
  EXPECT_DOUBLE_EQ(gdata->doubleForKey("Gamma"), 0.25);
  // Mosaic: typing 2 mm moves the slider to 2; sliding to 3.14 points shows 3.1.
  mfield->selectAll();
  QTest::keyClicks(mfield, "2 mm");
  EXPECT_EQ(mslider->value(), 2 * 100);
  mfield->selectAll();
  QTest::keyClicks(mfield, "1 pt");
  mslider->setValue(314);
  EXPECT_EQ(mfield->text().toStdString(), "3.1 points");
  mosaic->modifyDataToReflectSettings(*mdata);
  EXPECT_NEAR(HVMeasurementUnit(mdata->objectForKey("Size").asString()).valueInUnit(HVMeasurementUnit::point), 3.1, 1e-9);
}

}  // namespace
