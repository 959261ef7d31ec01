// Flip and offset are exact: each result pixel is one source pixel, found
// here by direct index arithmetic.
#include "Geometry/GeometryParameters.h"
#include "GeometryTestSupport.h"
#include "engine/modules/BundleManager.h"
#include "kit/HVMeasurementUnit.h"

namespace {

using namespace geotest;

TEST(GeometryModule, NamesItsSevenRootsAndBringsTheirClasses) {
  BundleManager& manager = testsupport::sharedManagerWithBuiltModules();
  std::vector<std::string> mine;
  const std::vector<std::string> expected = {"Flip", "Offset", "Rotate", "Scale", "DistortFunction",
                                             "ThreePointMapping", "FourPointMapping"};
  // Other modules' roots are dropped but the manager's order is kept, so the comparison also
  // catches a changed order or a root listed twice.
  for (const std::string& root : manager.actionClassRootNames())
    if (std::find(expected.begin(), expected.end(), root) != expected.end()) mine.push_back(root);
  EXPECT_EQ(mine, expected);
  for (const std::string& root : expected) {
    // The class name is the root plus "Action", the same rule the run helper uses to create its
    // action.
    EXPECT_TRUE(ClassRegistry::shared().create<Action>(root + "Action")) << root;
    auto data = ActionData::engineDataForRootName(root);
    ASSERT_TRUE(data) << root;
    EXPECT_TRUE(data->interface()) << root;
  }
}

struct FlipCase {
  const char* name;
  // Two bits: 1 mirrors the columns, 2 mirrors the rows, and 3 does both.
  int type;
  int w, h;
};

TEST(Flip, MirrorsTheLayerOnTheChosenAxesAndIsItsOwnInverse) {
  const FlipCase cases[] = {{"none", 0, 6, 5},       {"left-right", 1, 7, 4},  {"top-bottom", 2, 5, 6},
                            {"both, odd", 3, 7, 5},  {"both, even", 3, 8, 6}, {"one column", 1, 1, 3}};
  for (bool cmyka : {false, true})
    for (const FlipCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (cmyka ? " CMYKA" : " RGBA"));
      auto data = dataFor("Flip");
      data->setInt(c.type, geometry::flip::flipTypeKey);
      auto source = randomImage(c.w, c.h, cmyka);
      auto out = run(data, source);
      ASSERT_TRUE(out);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          // With 7 columns and type 1, column 0 reads 6 and column 3 reads itself.
          const int sx = (c.type & 1) ? c.w - 1 - x : x, sy = (c.type & 2) ? c.h - 1 - y : y;
          ASSERT_EQ(out->pixel(x, y), source->pixel(sx, sy)) << x << "," << y;
        }
      // An odd width keeps the middle column where it was.
      if (c.type == 1 && c.w % 2 == 1) {
        for (int y = 0; y < c.h; ++y) EXPECT_EQ(out->pixel(c.w / 2, y), source->pixel(c.w / 2, y));
      }
      // Mirroring twice must give the source back byte for byte, colour under transparent pixels
      // included.
      auto back = run(data, out);
      EXPECT_EQ(back->bytes(), source->bytes());
    }
}

TEST(Flip, TheMarqueeRectangleClippedToTheLayerIsMirroredWithinItself) {
  // The selection runs from column 3 past the right edge of a 10-column
  // layer: the rectangle mirrored is columns 3 to 9, rows 0 to 3.
  auto data = dataFor("Flip");
  data->setBoundsType("Marquee");
  data->setInt(3, geometry::flip::flipTypeKey);
  auto source = randomImage(10, 4, false);
  auto mask = std::make_shared<action_fixtures::TableMask>(3, 12, std::vector<uint8_t>(20, 255));
  auto out = run(data, source, mask);
  ASSERT_TRUE(out);
  for (int y = 0; y < 4; ++y) {
    // Mirroring within columns 3 to 9 reads 3 + 9 - x, so column 3 takes column 9 and column 6
    // stays; rows 0 to 3 read 3 - y.
    for (int x = 3; x < 10; ++x) EXPECT_EQ(out->pixel(x, y), source->pixel(12 - x, 3 - y)) << x << "," << y;
  }
}

struct OffsetCase {
  const char* name;
  const char* dx;
  const char* dy;
  double dpi;
  // Edge mode for source positions outside the layer: 0 gives transparent pixels, 1 repeats the
  // nearest edge pixel and 2 tiles the layer.
  int wrap;
  int columns, rows;  // the shift in pixels
};

TEST(Offset, ShiftsByTheLengthInPixelsAndFillsByTheEdgeMode) {
  // Lengths carry their unit. At 144 dpi 2.3 points are 4.6 pixels, rounded to 5, and 1.2 points
  // are 2.4, rounded to 2. The 300 pixel inch still leaves 20 of the 320 columns with source
  // pixels to compare.
  const OffsetCase cases[] = {
      {"nothing", "0.0 points", "0.0 points", 72, 0, 0, 0},
      {"pixels ignore the resolution", "10 pixels", "-2 pixels", 200, 0, 10, -2},
      {"an inch at 300 dpi", "1 inch", "0 points", 300, 0, 300, 0},
      {"points at 144 dpi, rounded", "2.3 points", "1.2 points", 144, 1, 5, 2},
      {"tiled wraps round", "5 pixels", "3 pixels", 72, 2, 5, 3},
      {"tiled, more than the width", "-27 pixels", "0 points", 72, 2, -27, 0},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to exist before the action runs, since the edge mode is read from the preferences; its
    // destructor sets them to 0 again after each case.
    Preferences prefs(c.wrap, 0);
    const int w = 320, h = 6;
    auto source = randomImage(w, h, false, 3, c.dpi);
    auto data = dataFor("Offset");
    data->setObject(PlistValue(std::string(c.dx)), geometry::offset::dxKey);
    data->setObject(PlistValue(std::string(c.dy)), geometry::offset::dyKey);
    auto out = run(data, source);
    ASSERT_TRUE(out);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A shift to the right by 5 means that column 12 shows what was in column 7, hence the
        // subtraction.
        int sx = x - c.columns, sy = y - c.rows;
        Px expected{};
        if (c.wrap == 2) {
          // The remainder of a negative number is negative in C++, so the width is added and the
          // remainder taken again: -5 becomes 315 for 320 columns.
          sx = ((sx % w) + w) % w;
          sy = ((sy % h) + h) % h;
        } else if (c.wrap == 1) {
          sx = std::clamp(sx, 0, w - 1);
          sy = std::clamp(sy, 0, h - 1);
        }
        // After tiling or clamping the position is always inside; only mode 0 can fail here and
        // keep the transparent pixel.
        if (sx >= 0 && sx < w && sy >= 0 && sy < h) expected = source->pixel(sx, sy);
        ASSERT_EQ(out->pixel(x, y), expected) << x << "," << y;
      }
  }
}

// Tiling pushes no pixel off the layer, so the opposite shift can restore it all. On 9 rows a
// shift by -7 equals one by 2.
TEST(Offset, AShiftAndItsOppositeTiledGiveTheLayerBack) {
  Preferences prefs(2, 0);
  auto source = randomImage(13, 9, true);
  auto there = dataFor("Offset"), back = dataFor("Offset");
  there->setObject(PlistValue(std::string("4 pixels")), geometry::offset::dxKey);
  there->setObject(PlistValue(std::string("-7 pixels")), geometry::offset::dyKey);
  back->setObject(PlistValue(std::string("-4 pixels")), geometry::offset::dxKey);
  back->setObject(PlistValue(std::string("7 pixels")), geometry::offset::dyKey);
  auto moved = run(there, source);
  ASSERT_TRUE(moved);
  // Without this check an action that moved nothing would pass the round trip too.
  EXPECT_NE(moved->bytes(), source->bytes());
  EXPECT_EQ(run(back, moved)->bytes(), source->bytes());
}

}  // namespace
