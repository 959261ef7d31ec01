// The gradients against their geometry computed here in doubles: the
// linear one along its angle (kept in the document on a rotated layer), the
// radial one around its centre, the distance one by distance labels; and
// the palette table the three share.
#include <gtest/gtest.h>

#include <cmath>

#include "Texture/DistanceGradientAction.h"
#include "Texture/LinearGradientAction.h"
#include "Texture/RadialGradientAction.h"
#include "TextureSupport.h"
#include "document/documents/Document.h"
#include "engine/modules/BundleInfo.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/HVAffineTransform.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"
#include "support/ModuleTestSupport.h"

namespace {

using namespace texturetest;

// GoogleTest runs SetUp before each test body, so the shared module manager has been obtained
// before a test makes data or runs an action.
class Gradients : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

TEST_F(Gradients, TheModuleListsItsEightRootsWithDisplayNames) {
  // The lookup yields a pointer, so the assertion has to stop the test before info is
  // dereferenced.
  const BundleInfo* info = testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Texture");
  ASSERT_TRUE(info);
  const std::vector<std::string> roots = {"Image", "JuliaSet", "LinearGradient", "RadialGradient",
                                          "Mandelbrot", "Tile", "PotentialFunction", "DistanceGradient"};
  // Vector equality also checks the order. The two lists run in parallel, so a root and its
  // display name share an index: PotentialFunction, at index 6, is shown as Formula.
  EXPECT_EQ(info->bundleClassRootNames(), roots);
  const std::vector<std::string> names = {"Image", "Julia Set", "Linear Gradient", "Radial Gradient",
                                          "Mandelbrot", "Tile", "Formula", "Distance Gradient"};
  EXPECT_EQ(info->bundleClassDisplayNames(), names);
}

// Where a pixel lies along a direction across the bounds' corners, 0 to 1.
double along(double theta, int x, int y, int w, int h) {
  const double c = std::cos(theta), s = std::sin(theta);
  // The limits start at opposite extremes so that the first corner replaces both, even when its
  // projection is negative.
  double lo = 1e300, hi = -1e300;
  // A linear projection over a rectangle takes its extremes at corners, so four points are enough.
  // The corners are pixel positions up to w - 1 and h - 1, which lets the last pixel reach exactly
  // 1.
  for (auto [cx, cy] : {std::pair{0, 0}, {0, h - 1}, {w - 1, 0}, {w - 1, h - 1}}) {
    lo = std::min(lo, cx * c + cy * s);
    hi = std::max(hi, cx * c + cy * s);
  }
  // At angle 0 and width 41 the range is 0 to 40, so x = 10 gives 0.25. The range must not be
  // zero: a single pixel would divide 0 by 0.
  return (x * c + y * s - lo) / (hi - lo);
}

TEST_F(Gradients, LinearRunsAlongItsAngleInTheDocument) {
  const double pi = std::acos(-1.0);
  // The expected direction is the whole-degree angle less the layer's turn, because the angle
  // belongs to the document while the pixels turn with the layer. An angle of 60 on a layer turned
  // 30 runs at 30 in the grid, and 0 runs at -30.
  const struct {
    double angle;       // "Angle"
    double layerTurn;   // the layer's rotation, degrees
    double gridAngle;   // the direction expected in the layer's pixels
  } cases[] = {{0, 0, 0}, {90, 0, 90}, {45.7, 0, 45}, {-135, 0, -135}, {0, 30, -30}, {60, 30, 30}};
  const int w = 41, h = 23;
  for (bool cmyka : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.angle) + " on a layer turned " + std::to_string(c.layerTurn) +
                   (cmyka ? " CMYKA" : " RGBA"));
      auto data = dataFor("LinearGradient");
      data->setDouble(c.angle, "Angle");
      // The expected ramp is measured across the whole w by h grid, so the bounds have to be the
      // layer's.
      data->setBoundsType("Layer");
      auto bitmap = testsupport::patternBitmap(cmyka ? NSDeviceCMYKColorSpace : NSDeviceRGBColorSpace, 8, true, w, h, 1);
      auto layer = Layer::initWithBitmap(bitmap, nullptr);
      // The case table holds degrees, while the transform is given radians.
      layer->setTransform(HVAffineTransform::rotationTransform(c.layerTurn * pi / 180));
      auto run = generate<LinearGradientAction>(data, std::make_shared<Image>(w, h, cmyka), layer);
      ASSERT_TRUE(run.action);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const double t = along(c.gridAngle * pi / 180, x, y, w, h);
          // The default palette is expected to run from black to white, so t = 0.25 gives 63.75
          // and rounds to grey 64.
          const int grey = int(std::lround(255 * t));
          const uint8_t* p = run.out->at(x, y);
          // Fixed-point steps and the rounded direction stay within two levels.
          if (cmyka) {
            // In CMYKA the grey is carried by the black plate as its complement: grey 64 is
            // expected as 191. Alpha follows at index 4, where RGBA has it at index 3.
            EXPECT_NEAR(p[3], 255 - grey, 2) << x << "," << y;
            EXPECT_EQ(p[4], 255);
          } else {
            EXPECT_NEAR(p[0], grey, 2) << x << "," << y;
            EXPECT_EQ(p[3], 255);
          }
        }
    }
  // 45.7 is read as 45: the very same pixels.
  auto a = dataFor("LinearGradient"), b = dataFor("LinearGradient");
  a->setDouble(45.7, "Angle");
  b->setDouble(45, "Angle");
  // Comparing whole buffers allows no tolerance, so even a one-level difference between the two
  // angles fails here.
  EXPECT_EQ(generate<LinearGradientAction>(a, std::make_shared<Image>(w, h, false)).out->bytes(),
            generate<LinearGradientAction>(b, std::make_shared<Image>(w, h, false)).out->bytes());
}

TEST_F(Gradients, EndsAndDegenerateBoundsStayInsideTheTable) {
  // A marquee of one column: the projection has no length along x, so every
  // pixel takes entry 0; pixels outside the marquee take the end entries.
  auto data = dataFor("LinearGradient");
  auto column = generate<LinearGradientAction>(data, std::make_shared<Image>(9, 4, false),
                                               nullptr, std::make_shared<Mask>(3, 0, 1, 4));
  for (int x = 0; x < 9; ++x) EXPECT_EQ(column.out->at(x, 2)[0], 0) << x;
  // The marquee covers x = 3 to 5, so these pixels lie at 0, 0.5 and 1 of the ramp and give 0, 128
  // and 255. Pixels to the left keep 0 and those to the right keep 255, which shows that the
  // position is clamped and not extrapolated.
  auto narrow = generate<LinearGradientAction>(data, std::make_shared<Image>(9, 1, false), nullptr,
                                               std::make_shared<Mask>(3, 0, 3, 1));
  const int expected[9] = {0, 0, 0, 0, 128, 255, 255, 255, 255};
  for (int x = 0; x < 9; ++x) EXPECT_NEAR(narrow.out->at(x, 0)[0], expected[x], 1) << x;
  // The radial gradient with its centre on the only pixel.
  auto radial = generate<RadialGradientAction>(dataFor("RadialGradient"), std::make_shared<Image>(1, 1, false));
  // The farthest corner is the centre itself here, so the radius is zero. The pixel must still
  // come out as entry 0, with no trace of a division by that radius.
  EXPECT_EQ(radial.out->at(0, 0)[0], 0);
  EXPECT_EQ(radial.action->r, 0.0);
}

TEST_F(Gradients, RadialGrowsFromItsCentreToTheFarthestCorner) {
  const int w = 31, h = 17;
  // Centres are fractions of the last pixel index, not of the size: 0.5 of 30 is 15, and 0.25 of
  // 16 is 4.
  const struct {
    double cx, cy;
    int centreX, centreY;
  } cases[] = {{0.5, 0.5, 15, 8}, {0.0, 0.0, 0, 0}, {1.0, 0.25, 30, 4}};
  for (bool cmyka : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.cx) + "/" + std::to_string(c.cy));
      auto data = dataFor("RadialGradient");
      data->setDouble(c.cx, "CenterX");
      data->setDouble(c.cy, "CenterY");
      auto run = generate<RadialGradientAction>(data, std::make_shared<Image>(w, h, cmyka));
      ASSERT_TRUE(run.action);
      EXPECT_EQ(run.action->centerX, c.centreX);
      EXPECT_EQ(run.action->centerY, c.centreY);
      // The radius reaches the farthest corner. From centre (15, 8) that is the hypotenuse of 15
      // and 8, which is 17.
      double far = 0;
      for (auto [x, y] : {std::pair{0, 0}, {0, h - 1}, {w - 1, 0}, {w - 1, h - 1}})
        far = std::max(far, std::hypot(x - c.centreX, y - c.centreY));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // With radius 17, a pixel 15 away takes entry floor(2047 * 15 / 17) = 1806. The small
          // addend keeps a quotient that should be whole from falling to the entry below, and the
          // minimum holds the index within the 2048 entries.
          const double e = std::min(2047.0, std::floor(2047 * std::hypot(x - c.centreX, y - c.centreY) / far + 1e-9));
          const int grey = greyOfEntry(e, 2048);
          EXPECT_NEAR(cmyka ? 255 - run.out->at(x, y)[3] : run.out->at(x, y)[0], grey, 1) << x << "," << y;
        }
      // The centre is checked without tolerance: it must be pure black, which is 0 in red or 255
      // on the black plate.
      EXPECT_EQ(run.out->at(c.centreX, c.centreY)[cmyka ? 3 : 0], cmyka ? 255 : 0);
    }
}

// A mask selecting one rectangle.
class RectangleMask : public Mask {
 public:
  RectangleMask(int x, int y, int w, int h) : Mask(x, y, w, h) {}
};

TEST_F(Gradients, DistanceFollowsTheLabelsFromTheEdgeToTheDeepestPoint) {
  // The same expectations are applied at each accuracy setting.
  for (int accuracy : {0, 2, 3}) {
    SCOPED_TRACE(accuracy);
    auto data = dataFor("DistanceGradient");
    data->setInt(accuracy, "Accuracy");
    // The rectangle spans x = 2 to 12 and y = 1 to 9, leaving unselected pixels on all four sides
    // and placing its middle at (7, 5).
    auto mask = std::make_shared<RectangleMask>(2, 1, 11, 9);
    auto run = generate<DistanceGradientAction>(data, std::make_shared<Image>(15, 11, false), nullptr, mask);
    ASSERT_TRUE(run.action);
    // The largest label scales the others and is a divisor below, hence the assertion that it is
    // positive.
    const int d = mask->distanceLabelMaximum();
    ASSERT_GT(d, 0);
    std::vector<int> labels(15);
    for (int y = 0; y < 11; ++y) {
      mask->getDistanceLabels(labels.data(), 0, y, 15);
      for (int x = 0; x < 15; ++x) {
        // Integer division rounds down, and a label equal to d lands exactly on entry 1023, the
        // last of 1024.
        const int entry = labels[size_t(x)] * 1023 / d;
        EXPECT_NEAR(run.out->at(x, y)[0], greyOfEntry(entry, 1024), 1) << x << "," << y;
      }
    }
    // Pixels next to the unselected ones: label 17; the deepest point 1023.
    EXPECT_EQ(run.out->at(2, 5)[0], greyOfEntry(17 * 1023 / d, 1024));
    EXPECT_EQ(run.out->at(7, 5)[0], 255);
  }
}

TEST_F(Gradients, ThePaletteSamplesTheSpreadAtItsEntries) {
  // Hard steps without interpolation: red up to the middle stop, then blue.
  HVColorSpread spread;
  // The spread is emptied first so that just the two stops added here shape the table.
  spread.clear();
  spread.addColor(Color::calibratedRGB(1, 0, 0, 1), 0.0);
  spread.addColor(Color::calibratedRGB(0, 0, 1, 0.5), 0.5);
  spread.setInterpolate(false);
  auto data = dataFor("LinearGradient");
  data->setObject(spread.parameterDictionary(), "Palette");
  auto run = generate<LinearGradientAction>(data, std::make_shared<Image>(101, 1, false));
  // This reference points into the action held by run, so run has to outlive its use.
  const auto& table = run.action->palette.rgbaPalette;
  ASSERT_EQ(table.size(), 4096u);
  // The start value of -1 also makes the check below fail if no entry is blue.
  int firstBlue = -1;
  for (int i = 0; i < 4096; ++i)
    if (table[size_t(i)].b == 255 && firstBlue < 0) firstBlue = i;
  // The stops sit at 0 and 0.5, so the colour changes at 0.25, and 0.25 * 4096 = 1024. Blue then
  // continues past the last stop to the end of the table.
  EXPECT_NEAR(firstBlue, 1024, 1) << "the step lies halfway between the stops";
  EXPECT_EQ(table[0].r, 255);
  EXPECT_EQ(table[0].a, 255);
  EXPECT_EQ(table[4095].b, 255);
  // Alpha 0.5 becomes 128 while blue stays at 255, so the table's colours are not multiplied by
  // alpha.
  EXPECT_EQ(table[4095].a, 128);
  // No palette at all: transparent black everywhere.
  data->removeObjectForKey("Palette");
  const auto bare = generate<LinearGradientAction>(data, std::make_shared<Image>(5, 1, false));
  // The channels are unsigned, so a sum of 0 means that all four are 0.
  for (const RGBAPixel& p : bare.action->palette.rgbaPalette) EXPECT_EQ(p.r + p.g + p.b + p.a, 0);
}

}  // namespace
