// The disc, line and square screens: window sizes, angle rounding, the
// colour model's angles, the layer's rotation, and every pixel against the
// spot functions evaluated here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Halftone/RegularDitherAction.h"
#include "HalftoneTestSupport.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "kit/MemoryManagement.h"
#include "platform/ClassRegistry.h"
#include "raster/HVAffineTransform.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"
#include "support/ResolutionJob.h"

using namespace halftonetest;

namespace {

const double kPi = 4 * std::atan(1.0);

std::shared_ptr<RegularDitherAction> screenAction(const std::shared_ptr<ActionData>& data,
                                                  const std::shared_ptr<Image>& source,
                                                  const std::shared_ptr<Layer>& layer = nullptr) {
  auto action = std::static_pointer_cast<RegularDitherAction>(
      ClassRegistry::shared().create<Action>(*data->module() + "Action"));
  if (!action) return nullptr;
  action->initWithEngineData(data);
  action->setSource(source);
  if (layer) action->setLayer(layer);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  return action;
}

double nearestWholeDistance(double t) { return std::abs(t - std::round(t)); }

// The threshold of each screen at a pixel, from the screen coordinates.
int spot(const std::string& root, int i, int j, double p, double a) {
  const double u = i / p, v = j / p;
  const double x = u * std::cos(a) + v * std::sin(a), y = v * std::cos(a) - u * std::sin(a);
  if (root == "DiscHalftone") return int(std::floor(255 * (1 + std::sin(2 * kPi * x) * std::sin(2 * kPi * y)) / 2 + 0.5));
  if (root == "LineHalftone") return int(std::floor(nearestWholeDistance(y) * 510 + 0.5));
  const double m = std::max(nearestWholeDistance(x), nearestWholeDistance(y));
  return int(std::floor(255 * 4 * m * m + 0.5));
}

}  // namespace

TEST(HalftoneScreen, WindowsRepeatTheAngledScreen) {
  // At 300 dpi and 50 lpi (period 6): 126 on the axis, 6 at 90°, 17 at 45°,
  // 93 at 15, 75 and 105; at 72 dpi (period 1.44) 128 on the axis. 16° is
  // used as 15°.
  const struct {
    double dpi, angle;
    int window;
  } cases[] = {{300, 0, 126}, {300, 90, 6}, {300, 45, 17}, {300, 15, 93}, {300, 75, 93},
               {300, 105, 93}, {72, 0, 128}, {300, 16, 93}};
  for (const auto& c : cases) {
    auto data = dataFor("DiscHalftone");
    data->setDouble(c.angle, "RedAngle");
    data->setDouble(c.angle, "CyanAngle");
    for (bool cmyka : {false, true}) {
      auto action = screenAction(data, std::make_shared<DpiImage>(2, 2, cmyka, c.dpi));
      ASSERT_TRUE(action);
      EXPECT_EQ(action->halftoneWidthR(), c.window) << c.dpi << " dpi " << c.angle << "°";
      EXPECT_EQ(action->halftoneHeightR(), c.window);
    }
  }
  // A very coarse ruling on the axis keeps its matrix bounded.
  auto coarse = dataFor("LineHalftone");
  coarse->setDouble(0.01, "LPI");
  coarse->setDouble(0, "RedAngle");
  auto action = screenAction(coarse, std::make_shared<DpiImage>(2, 2, false, 2400));
  ASSERT_TRUE(action);
  EXPECT_LE(action->matrixWidth(RegularDitherAction::R), 1024);
}

// Every pixel of every screen, on both pixel kinds, against the spot
// function at the channel's rounded angle: 17° is used as 17.5°, and the
// colour model picks the angles (alpha always its own).
TEST(HalftoneScreen, EveryPixelFollowsTheSpotFunction) {
  const char* names[2][5] = {{"RedAngle", "GreenAngle", "BlueAngle", "AlphaAngle", ""},
                             {"CyanAngle", "MagentaAngle", "YellowAngle", "BlackAngle", "AlphaAngle"}};
  for (const std::string root : {"DiscHalftone", "LineHalftone", "SquareHalftone"})
    for (bool cmyka : {false, true}) {
      SCOPED_TRACE(root + (cmyka ? " CMYKA" : " RGBA"));
      auto data = dataFor(root);
      data->setDouble(150, "LPI");  // period 2 at 300 dpi
      const double given[5] = {17, 33, 61.2, 0, 88};
      const double used[5] = {17.5, 32.5, 60, 0, 87.5};
      // The other model's angles differ, so a wrong choice shows.
      for (int c = 0; c < 5; ++c) {
        if (*names[0][c]) data->setDouble(given[c] + 20, names[0][c]);
        data->setDouble(given[c], names[cmyka][c]);
      }
      if (!cmyka) data->setDouble(given[3], "AlphaAngle");
      auto source = randomImage(40, 30, cmyka, 21, 300);
      auto action = screenAction(data, source);
      ASSERT_TRUE(action);
      auto out = action_fixtures::runAction(data, source);
      int wrong = 0;
      for (int ch = 0; ch < source->channels(); ++ch) {
        const RegularDitherAction::Channel matrix =
            ch == source->channels() - 1 ? RegularDitherAction::A
                                         : RegularDitherAction::Channel(ch);  // R G B (K)
        const double a = used[ch] * kPi / 180;
        const int n = action->matrixWidth(matrix);
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) {
            const int t = spot(root, x % n, y % n, 2.0, a);
            wrong += out->at(x, y)[ch] != dithered(source->at(x, y)[ch], t, 2);
          }
      }
      EXPECT_EQ(wrong, 0);
    }
}

TEST(HalftoneScreen, LinesHalfwayCoverHalfOfEachPeriod) {
  auto data = dataFor("LineHalftone");
  data->setDouble(0, "RedAngle");
  data->setDouble(30, "LPI");  // period 10 at 300 dpi
  auto source = std::make_shared<DpiImage>(10, 40, false, 300);
  for (uint8_t& b : source->bytes()) b = 128;
  auto out = action_fixtures::runAction(data, source);
  int upper = 0;
  for (int y = 0; y < 40; ++y) upper += out->at(3, y)[0] == 255;
  EXPECT_EQ(upper, 20);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(out->at(0, y)[0], out->at(9, y)[0]) << "lines run along x";
}

TEST(HalftoneScreen, RotatedLayerKeepsItsScreenOnThePage) {
  // A layer turned by 30° with a red angle of 45° dithers as an unturned
  // one with 15°.
  auto document = allocWithDedicatedZone<Document>();
  auto layer = Layer::initWithBitmap(testsupport::patternBitmap(NSDeviceRGBColorSpace, 8, true, 40, 30, 1), document.get(), QPointF(20, 15));
  ASSERT_TRUE(layer);
  HVAffineTransform turn = HVAffineTransform::rotationTransform(30 * kPi / 180);
  turn.appendScaleBy(72.0 / 300, 72.0 / 300);  // shown at the source's 300 dpi
  layer->setTransform(turn);
  double m[6];
  layer->transform().getMatrix(m);
  ASSERT_NEAR(std::atan2(m[3], m[0]), 30 * kPi / 180, 1e-9);
  auto turned = dataFor("DiscHalftone"), plain = dataFor("DiscHalftone");
  turned->setDouble(45, "RedAngle");
  plain->setDouble(15, "RedAngle");
  auto source = randomImage(40, 30, false, 4, 300);
  auto a = screenAction(turned, source, layer), b = screenAction(plain, source);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->matrixOf(RegularDitherAction::R), b->matrixOf(RegularDitherAction::R));
  EXPECT_NE(a->matrixOf(RegularDitherAction::G), b->matrixOf(RegularDitherAction::G)) << "green is turned too";
}

// The period comes from the layer's resolution, which the Resolution
// modifier sets through the transform alone: a 72-dpi bitmap shown at
// 300 dpi gets the 6-pixel period of 50 lines per inch (red window 93 at
// 15°), not the bitmap's 1.44.
TEST(HalftoneScreen, ScreensTakeTheLayersResolution) {
  for (const std::string root : {"DiscHalftone", "LineHalftone", "SquareHalftone"})
    for (bool cmyka : {false, true}) {
      SCOPED_TRACE(root + (cmyka ? " CMYKA" : " RGBA"));
      auto data = dataFor(root);
      auto at300 = randomImage(40, 30, cmyka, 8, 300), at72 = randomImage(40, 30, cmyka, 8, 72);
      for (auto* image : {at300.get(), at72.get()})
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) image->at(x, y)[image->channels() - 1] = 255;
      const std::vector<uint8_t> got = resolutionjob::afterJobAt(300, *at72, *data);
      EXPECT_EQ(got, action_fixtures::runAction(data, at300)->bytes());
      EXPECT_NE(got, action_fixtures::runAction(data, at72)->bytes());
      EXPECT_EQ(screenAction(data, at300)->halftoneWidthR(), 93);  // red 15°, cyan 105°
    }
}

// A ruling of 0.25 lines per inch at 300 dpi has a 1200-pixel period: the
// axis window holds the whole period wherever the layer reaches that far,
// so the screen shows no seam, and stops at the layer's edge otherwise.
TEST(HalftoneScreen, CoarseAxisScreensRepeatOnlyAfterTheirPeriod) {
  auto data = dataFor("LineHalftone");
  data->setDouble(0.25, "LPI");
  data->setDouble(0, "RedAngle");
  auto source = std::make_shared<DpiImage>(3, 1300, false, 300);
  for (uint8_t& b : source->bytes()) b = 128;
  auto action = screenAction(data, source);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->matrixWidth(RegularDitherAction::R), 1024);  // never cut below the usual windows
  ASSERT_EQ(action->halftoneHeightR(), 1200);
  auto out = action_fixtures::runAction(data, source);
  int wrong = 0;
  for (int y = 0; y < 1300; ++y)
    for (int x = 0; x < 3; ++x) wrong += out->at(x, y)[0] != dithered(128, spot("LineHalftone", x, y % 1200, 1200, 0), 2);
  EXPECT_EQ(wrong, 0);
  // Wider than the layer and longer than the usual windows: cut at the
  // layer's height.
  data->setDouble(300.0 / 4000, "LPI");  // below the least ruling: 0.25
  auto tall = std::make_shared<DpiImage>(2, 1500, false, 1200);  // period 4800
  auto cut = screenAction(data, tall);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->halftoneHeightR(), 1500);
  EXPECT_EQ(cut->halftoneWidthR(), 1024);
}
