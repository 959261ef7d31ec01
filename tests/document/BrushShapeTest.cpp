/*
 * Checks that brush shapes turn a size, a soft edge and a resolution into the right grid of
 * weights from 0 to 255. A test sets up a shape, setBrushMask writes the footprint into a
 * BrushMask, and footprintOf copies it into a Grid for comparison with a separately computed
 * reference or with literal values. Bitmap brushes are built from a known alpha grid, so that grid
 * can serve as the expected result. Previews come from imageWithSize instead and are read back
 * through previewAlpha, whose rows run top first while footprint rows run bottom first. Random
 * fixtures use fixed seeds, so a failure repeats.
 */
#include "document/masks/BitmapBrushShape.h"
#include "document/masks/BrushMask.h"
#include "document/masks/BrushShape.h"
#include "document/masks/EllipticBrushShape.h"
#include "document/masks/RectangularBrushShape.h"
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "platform/UserDefaults.h"
#include "raster/OBitmap.h"

#include "MaskFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using maskfixtures::Grid;

namespace {

// The outer vector holds rows, so cells are addressed [y][x], although the arguments come width
// first.
Grid grid(int width, int height, int value = 0) {
  return Grid(static_cast<size_t>(height), std::vector<int>(static_cast<size_t>(width), value));
}

// Footprint rows, row 0 at the bottom.
Grid footprintOf(const BrushMask& mask) {
  const int W = mask.brushWidth(), H = mask.brushHeight();
  Grid g = grid(W, H);
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) g[size_t(j)][size_t(i)] = mask.brushData()[size_t(j) * size_t(W) + size_t(i)];
  return g;
}

// The mask's initial contents do not matter here, as the shape is expected to replace both size
// and weights.
Grid render(const BrushShape& shape, double dpi) {
  BrushMask mask(0, 0, 1, 1);
  shape.setBrushMask(mask, dpi);
  return footprintOf(mask);
}

// Converts points to pixels, rounding halves up and never going below one: 13 points at 50 dpi is
// 9.03, so 9, while 0.2 points at 72 dpi rounds to 0 and becomes 1. It has no upper limit and
// needs finite input, so the degenerate cases list their sizes by hand.
int side(double points, double dpi) { return std::max(1, int(std::floor(points * dpi / 72 + 0.5))); }

// The soft-edged rectangle, weight by weight: distance to the border in
// pixels, a linear rise over S pixels.
Grid referenceRectangle(double w, double h, double smooth, double dpi) {
  const int W = side(w, dpi), H = side(h, dpi);
  // The limit is applied in points, before conversion to pixels. For 10 x 4 with smooth 5 it gives
  // s = 2, hence S = 2 at 72 dpi.
  const double s = std::min(smooth, std::min(w, h) / 2);
  const int S = int(std::floor(s * dpi / 72 + 0.5));
  Grid g = grid(W, H, 255);
  // Covers a zero or negative smooth as well as one that rounds to no pixels, and keeps S from
  // being a zero divisor below.
  if (S < 1) return g;
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      // Starts from the distance to the left border; the loop then lowers it to the nearest of the
      // right, bottom and top borders.
      int d = i;
      for (int e : {W - 1 - i, j, H - 1 - j}) d = std::min(d, e);
      // Integer arithmetic matters, since the results are compared exactly. The added 127 keeps
      // the border above zero: with S = 2, d = 0 gives 127 / 2 = 63, d = 1 gives 382 / 2 = 191,
      // and d = 2 gives 318, cut to 255.
      g[size_t(j)][size_t(i)] = std::min(255, (d * 255 + 127) / S);
    }
  return g;
}

// The ellipse through the normalised radius of each pixel centre.
Grid referenceEllipse(double w, double h, double smooth, double dpi) {
  const int W = side(w, dpi), H = side(h, dpi);
  Grid g = grid(W, H, 255);
  // With a single row or column, cx or cy would be 0 and the normalised radius below would divide
  // by it, so such an ellipse is defined as full.
  if (W == 1 || H == 1) return g;
  const double s = std::min(smooth, std::min(w, h) / 2);
  const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
  // A radius of 1 passes through the centres of the outermost pixels. This extends it by 0.414 of
  // a pixel, measured against the mean of cx and cy: for 5 x 5 pixels, 1 + 0.828 / 4 = 1.207.
  const double outer = 2 * (std::sqrt(2.0) - 1) / (cx + cy) + 1;
  // The fade width is s over the mean half-axis (w + h) / 4. Both are in points, so the resolution
  // cancels out.
  const double inner = std::max(0.0, outer - 4 * s / (w + h));
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      const double d = std::hypot((i - cx) / cx, (j - cy) / cy);
      int v = 255;
      // Testing outer first means a hard edge, where inner is at or beyond outer, never reaches
      // the division by outer - inner. For 2 x 2 with smooth 1, outer is 1.828, inner 0.828 and
      // each pixel lies at 1.414, so the weight is int(0.414 * 255) = 105.
      if (d > outer)
        v = 0;
      else if (d > inner)
        v = int((1 - (d - inner) / (outer - inner)) * 255);
      g[size_t(j)][size_t(i)] = v;
    }
  return g;
}

struct ShapeCase {
  double width, height, smooth, dpi;
};

// Besides ordinary sizes, the cases hold a smooth far above the limit (100), a negative one (-3),
// sizes that come down to a single row, column or pixel, and resolutions that give fractional
// pixel sizes.
const std::vector<ShapeCase> kShapeCases = {
    {10, 4, 5, 72},    {10, 4, 0, 72},  {10, 10, 2, 72},  {7, 3, 1, 72},    {3, 9, 0.7, 72},   {20, 13, 4, 144},
    {20, 13, 100, 50}, {1.4, 6, 1, 72}, {0.2, 0.2, 0, 72}, {33, 33, 8, 300}, {6, 6, 0.4, 200}, {16, 5, 2.5, 96},
    {2, 2, 1, 72},     {25, 1, 3, 72},  {12, 18, -3, 72},
};

TEST(BrushShapeTest, RectangularFootprintsMatchTheSoftEdgeReference) {
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " smooth " << c.smooth << " at " << c.dpi);
    RectangularBrushShape shape;
    shape.setWidth(c.width);
    shape.setHeight(c.height);
    shape.setSmoothstep(c.smooth);
    EXPECT_EQ(render(shape, c.dpi), referenceRectangle(c.width, c.height, c.smooth, c.dpi));
  }
}

TEST(BrushShapeTest, EllipticFootprintsMatchTheRadiusReference) {
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " smooth " << c.smooth << " at " << c.dpi);
    EllipticBrushShape shape;
    shape.setWidth(c.width);
    shape.setHeight(c.height);
    shape.setSmoothstep(c.smooth);
    EXPECT_EQ(render(shape, c.dpi), referenceEllipse(c.width, c.height, c.smooth, c.dpi));
  }
}

TEST(BrushShapeTest, SoftEdgeIsLimitedToHalfTheSmallerSide) {
  RectangularBrushShape shape;
  shape.setWidth(10);
  shape.setHeight(4);
  shape.setSmoothstep(5);
  const Grid g = render(shape, 72);
  ASSERT_EQ(g.size(), 4u);
  ASSERT_EQ(g[0].size(), 10u);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 10; ++i) {
      // Four rows leave only border distances 0 and 1, so these two weights cover the whole
      // footprint and full weight is never reached.
      const bool ring = i == 0 || i == 9 || j == 0 || j == 3;
      EXPECT_EQ(g[size_t(j)][size_t(i)], ring ? 63 : 191) << i << "," << j;
    }
}

TEST(BrushShapeTest, HardEllipseIncludesThePixelsItsBorderTouches) {
  EllipticBrushShape shape;
  shape.setWidth(5);
  shape.setHeight(5);
  // R = 1.207: the corners (radius 1.414) are out, the pixels beside them (1.118) in.
  const Grid expected = {{0, 255, 255, 255, 0},
                         {255, 255, 255, 255, 255},
                         {255, 255, 255, 255, 255},
                         {255, 255, 255, 255, 255},
                         {0, 255, 255, 255, 0}};
  EXPECT_EQ(render(shape, 72), expected);

  // One column has no horizontal radius to measure against, so the footprint is full and the soft
  // edge of 3 has no effect.
  shape.setWidth(1);
  shape.setHeight(9);
  shape.setSmoothstep(3);
  EXPECT_EQ(render(shape, 72), Grid(9, std::vector<int>(1, 255)));
}

TEST(BrushShapeTest, DegenerateSizesAndResolutionsGiveBoundedFootprints) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr int kMax = BrushShape::kMaxFootprintSide;
  struct Case {
    double width, height, smooth, dpi;
    int W, H;
  };
  // A zero, negative or NaN side becomes one pixel, and a huge or infinite one stops at kMax. A
  // resolution that is zero, negative, NaN or infinite gives a single pixel whatever the size. A
  // NaN or infinite smooth leaves the size alone.
  const Case cases[] = {
      {0.2, 0.2, 0, 72, 1, 1}, {0, 0, 0, 72, 1, 1},     {-5, 10, 1, 72, 1, 10}, {10, 10, 1, 0, 1, 1},
      {10, 10, 1, -72, 1, 1},  {10, 10, 1, nan, 1, 1},  {nan, 4, 1, 72, 1, 4},  {1e12, 1, 0, 72, kMax, 1},
      {3, 2, 0, inf, 1, 1}, {inf, 2, 1, 72, kMax, 2}, {6, 4, nan, 72, 6, 4}, {6, 4, inf, 72, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " smooth " << c.smooth << " at " << c.dpi);
    // Both kinds must agree on size, so only the dimensions are compared here; their weights
    // differ by design.
    for (int kind = 0; kind < 2; ++kind) {
      std::unique_ptr<RectangularBrushShape> shape;
      if (kind == 0)
        shape = std::make_unique<RectangularBrushShape>();
      else
        shape = std::make_unique<EllipticBrushShape>();
      shape->setWidth(c.width);
      shape->setHeight(c.height);
      shape->setSmoothstep(c.smooth);
      BrushMask mask(0, 0, 1, 1);
      shape->setBrushMask(mask, c.dpi);
      EXPECT_EQ(mask.brushWidth(), c.W);
      EXPECT_EQ(mask.brushHeight(), c.H);
    }
  }
  // A smooth that is not a number is a hard edge.
  RectangularBrushShape shape;
  shape.setWidth(6);
  shape.setHeight(4);
  shape.setSmoothstep(nan);
  EXPECT_EQ(render(shape, 72), Grid(4, std::vector<int>(6, 255)));
}

TEST(BrushShapeTest, BaseShapeRendersNothing) {
  BrushShape shape;
  BrushMask mask(0, 0, 4, 4);
  shape.setBrushMask(mask, 300);
  // The expected result is one full pixel, neither empty nor 4 x 4: the base class draws no
  // footprint of its own at any size.
  EXPECT_EQ(footprintOf(mask), Grid(1, std::vector<int>(1, 255)));
}

// A layer stand-in: all a brush asks a layer for is its resolution.
struct FakeLayer {
  // FakeLayer derives from nothing, so setBrushMask has to accept a layer by its dpi() alone.
  double resolution;
  double dpi() const { return resolution; }
};

TEST(BrushShapeTest, SetBrushMaskForLayerPassesModeDensityAndResolution) {
  EllipticBrushShape shape;
  shape.setWidth(6);
  shape.setHeight(3);
  shape.setIsAirbrushMode(true);
  shape.setAirbrushDensity(0.8);
  BrushMask mask(0, 0, 10, 10);
  FakeLayer layer{144};
  shape.setBrushMask(mask, layer);
  EXPECT_TRUE(mask.isAirbrushMode());
  EXPECT_DOUBLE_EQ(mask.airbrushDensity(), 0.8);
  // At 144 dpi the 6 x 3 points become 12 x 6 pixels. The weights are those of a plain hard
  // ellipse, so the density travels beside the footprint and is not multiplied into it.
  EXPECT_EQ(footprintOf(mask), referenceEllipse(6, 3, 0, 144));
}

TEST(BrushShapeTest, DefaultsAndBoundingBox) {
  RectangularBrushShape shape;
  EXPECT_EQ(shape.width(), 1.0);
  EXPECT_EQ(shape.height(), 1.0);
  EXPECT_EQ(shape.airbrushDensity(), 0.5);
  EXPECT_FALSE(shape.isAirbrushMode());
  EXPECT_EQ(shape.smoothstep(), 0.0);
  EXPECT_EQ(shape.intensity(), 255);
  shape.setWidth(10);
  shape.setHeight(6);
  const NSRect box = shape.boundingBoxForLocation(NSPoint{20, 30});
  // The box is centred on the location with 2 points to spare on each side: 20 - 10 / 2 - 2 = 13
  // and 10 + 4 = 14 across, 30 - 6 / 2 - 2 = 25 and 6 + 4 = 10 upwards.
  EXPECT_EQ(box, (NSRect{{13, 25}, {14, 10}}));
}

// --- bitmap brushes ---

// Sets the "resampling" preference for the test's lifetime.
class ResamplingPreference {
 public:
  // The preference is shared by the whole process, so the object must be a named local that
  // outlives the rendering; an unnamed temporary would clear the key again at once.
  explicit ResamplingPreference(int mode) { UserDefaults::standardUserDefaults().setInteger(mode, "resampling"); }
  // Removes the key instead of restoring an earlier value. The tests that expect box filtering set
  // no mode themselves and rely on the key being absent.
  ~ResamplingPreference() { UserDefaults::standardUserDefaults().removeObjectForKey("resampling"); }
};

// An RGBA (or CMYKA) bitmap whose alpha at (x, y from the bottom) is
// alpha[y][x]; colours random.
std::shared_ptr<OBitmap> bitmapWithAlpha(const Grid& alpha, bool cmyk, bool planar, std::mt19937& rng) {
  // The width is taken from the first row, so the grid must have at least one row and all rows
  // must be equally long.
  const int Q = int(alpha.size()), P = int(alpha.front().size());
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, P, Q, 8, cmyk ? 5 : 4, true, planar,
                                                      cmyk ? NSDeviceCMYKColorSpace : NSDeviceRGBColorSpace);
  EXPECT_TRUE(rep.has_value());
  auto bitmap = std::make_shared<OBitmap>(std::move(*rep));
  for (int y = 0; y < Q; ++y)
    for (int x = 0; x < P; ++x) {
      const auto a = static_cast<unsigned char>(alpha[size_t(y)][size_t(x)]);
      // Random colours make a brush that reads anything but alpha fail. Braced initialisers are
      // evaluated left to right, so the draws come in a fixed order; each pixel advances the
      // caller's generator by three or four.
      const auto c = [&] { return static_cast<unsigned char>(rng() % 256); };
      if (cmyk) {
        CMYKAPixel p{c(), c(), c(), c(), a};
        bitmap->putCMYKAPixel(&p, x, y, 1);
      } else {
        RGBAPixel p{c(), c(), c(), a};
        bitmap->putRGBAPixel(&p, x, y, 1);
      }
    }
  return bitmap;
}

Grid randomAlpha(std::mt19937& rng, int P, int Q) {
  Grid g = grid(P, Q);
  for (auto& row : g)
    for (auto& v : row) {
      // About a third of the values are 0 and a third 255, so fully clear and fully opaque pixels
      // are frequent instead of 1 in 256.
      const int pick = int(rng() % 3);
      v = pick == 0 ? 0 : pick == 1 ? 255 : int(rng() % 256);
    }
  return g;
}

TEST(BrushShapeTest, BitmapBrushTakesItsSizeInPoints) {
  std::mt19937 rng(3);
  auto bitmap = bitmapWithAlpha(Grid(6, std::vector<int>(10, 255)), false, false, rng);
  // Set before the shape is built, so that the shape can derive its size from it: 10 * 72 / 144 =
  // 5 points wide, 6 * 72 / 144 = 3 high.
  bitmap->setDpi(144);
  BitmapBrushShape shape(bitmap);
  EXPECT_DOUBLE_EQ(shape.width(), 5.0);
  EXPECT_DOUBLE_EQ(shape.height(), 3.0);
  EXPECT_EQ(shape.intensity(), 255);
  // At the bitmap's own resolution the footprint has its pixel size.
  BrushMask mask(0, 0, 1, 1);
  shape.setBrushMask(mask, 144);
  EXPECT_EQ(mask.brushWidth(), 10);
  EXPECT_EQ(mask.brushHeight(), 6);
}

TEST(BrushShapeTest, BitmapBrushAtItsOwnSizeIsItsAlpha) {
  std::mt19937 rng(11);
  for (bool cmyk : {false, true})
    for (bool planar : {false, true}) {
      SCOPED_TRACE(testing::Message() << (cmyk ? "CMYKA" : "RGBA") << (planar ? " planar" : " meshed"));
      // Wider than one read piece of 256 pixels.
      const Grid alpha = randomAlpha(rng, 300, 7);
      BitmapBrushShape shape(bitmapWithAlpha(alpha, cmyk, planar, rng));
      // Relies on a new bitmap having a resolution of 72 dpi, which makes one pixel one point and
      // the footprint 300 x 7.
      EXPECT_EQ(render(shape, 72), alpha);
    }
}

TEST(BrushShapeTest, EnlargedBitmapBrushRepeatsItsNearestPixels) {
  // The box filter at enlargement reads one pixel, the one nearest to the
  // position i / k (pixel n sits at n); beyond the last pixel the edge one.
  // Odd factors keep every position off the half-way ties.
  std::mt19937 rng(5);
  for (int k : {3, 5, 7}) {
    SCOPED_TRACE(k);
    const Grid alpha = randomAlpha(rng, 4, 3);
    BitmapBrushShape shape(bitmapWithAlpha(alpha, false, false, rng));
    const Grid g = render(shape, 72.0 * k);
    ASSERT_EQ(g.size(), size_t(3 * k));
    ASSERT_EQ(g[0].size(), size_t(4 * k));
    // For k = 3 and four source pixels, positions 0 and 1 read pixel 0, 2 to 4 read pixel 1, 5 to
    // 7 read pixel 2, and 8 to 11 read pixel 3. Position 11 rounds to 4, which the clamp brings
    // back to 3.
    auto source = [k](int i, int n) { return std::clamp(int(std::lround(double(i) / k)), 0, n - 1); };
    for (int j = 0; j < 3 * k; ++j)
      for (int i = 0; i < 4 * k; ++i)
        EXPECT_EQ(g[size_t(j)][size_t(i)], alpha[size_t(source(j, 3))][size_t(source(i, 4))]) << i << "," << j;
  }
}

TEST(BrushShapeTest, HalvedBitmapBrushAveragesBlocks) {
  // Halving with the box filter: footprint pixel i covers source columns
  // 2i − 1 and 2i (the edge clamped), averaged within one unit.
  std::mt19937 rng(8);
  const Grid alpha = randomAlpha(rng, 12, 8);
  BitmapBrushShape shape(bitmapWithAlpha(alpha, false, false, rng));
  const Grid g = render(shape, 36);
  ASSERT_EQ(g.size(), 4u);
  ASSERT_EQ(g[0].size(), 6u);
  auto at = [&](int x, int y) { return alpha[size_t(std::clamp(y, 0, 7))][size_t(std::clamp(x, 0, 11))]; };
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) {
      // For i = 0 the columns are -1 and 0, so column 0 counts twice. For i = 5 they are 9 and 10,
      // so column 11, and likewise row 7, enters no mean. Dividing by 4.0 keeps the fraction, and
      // the tolerance of 1 absorbs the rounding.
      const double mean = (at(2 * i - 1, 2 * j - 1) + at(2 * i, 2 * j - 1) + at(2 * i - 1, 2 * j) + at(2 * i, 2 * j)) / 4.0;
      EXPECT_NEAR(g[size_t(j)][size_t(i)], mean, 1.0) << i << "," << j;
    }
}

TEST(BrushShapeTest, OpaqueBitmapBrushIsFullAtEveryScaleAndFilter) {
  std::mt19937 rng(2);
  auto bitmap = bitmapWithAlpha(Grid(5, std::vector<int>(7, 255)), false, false, rng);
  for (int mode = 0; mode <= 6; ++mode) {
    // Declared before the shape and alive until the end of the pass, so the mode holds both while
    // the shape is built and while it renders.
    ResamplingPreference preference(mode);
    BitmapBrushShape shape(bitmap);
    for (double dpi : {72.0, 20.0, 50.0, 130.0, 500.0}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << dpi);
      const Grid g = render(shape, dpi);
      // Filter weights that do not add up to one, or reads past the edge taken as transparent,
      // would show as values below 255. The sizes run from 2 x 1 pixels at 20 dpi to 49 x 35 at
      // 500.
      EXPECT_EQ(g, Grid(size_t(side(5, dpi)), std::vector<int>(size_t(side(7, dpi)), 255)));
    }
  }
}

TEST(BrushShapeTest, TransparentPixelOfABitmapBrushStaysEmpty) {
  std::mt19937 rng(4);
  Grid alpha(5, std::vector<int>(5, 255));
  // Row 2, column 3: off centre sideways, so a mirrored row or swapped axes would move the hole
  // and fail.
  alpha[2][3] = 0;
  for (bool cmyk : {false, true}) {
    BitmapBrushShape shape(bitmapWithAlpha(alpha, cmyk, false, rng));
    EXPECT_EQ(render(shape, 72), alpha);
  }
}

TEST(BrushShapeTest, BitmapBrushWithoutPixelsPaintsNothing) {
  BitmapBrushShape none(nullptr);
  EXPECT_EQ(none.width(), 0.0);
  // Unlike a rectangle of size 0, which yields one full pixel, a brush with no bitmap yields one
  // empty pixel.
  EXPECT_EQ(render(none, 72), Grid(1, std::vector<int>(1, 0)));
  auto empty = std::make_shared<OBitmap>();
  BitmapBrushShape blank(empty);
  blank.setWidth(4);
  blank.setHeight(2);
  // A size set by hand still fixes the footprint's dimensions, but with no pixels to read the
  // weights stay 0.
  EXPECT_EQ(render(blank, 72), Grid(2, std::vector<int>(4, 0)));
}

// --- previews ---

// The alpha plane of a planar grey preview, memory rows top first.
Grid previewAlpha(const BitmapImageRep& rep) {
  // Plane 1 holds alpha, after the grey plane. Rows are stepped by bytesPerRow, which may exceed
  // the width.
  Grid g = grid(rep.pixelsWide(), rep.pixelsHigh());
  for (int r = 0; r < rep.pixelsHigh(); ++r)
    for (int c = 0; c < rep.pixelsWide(); ++c)
      g[size_t(r)][size_t(c)] = rep.planes()[1][size_t(r) * size_t(rep.bytesPerRow()) + size_t(c)];
  return g;
}

TEST(BrushShapeTest, PreviewCentresTheFootprintNeverLargerThanActualSize) {
  std::mt19937 rng(6);
  // An asymmetric brush shows the orientation: footprint row 0 is the bottom.
  const Grid alpha = randomAlpha(rng, 5, 3);
  BitmapBrushShape shape(bitmapWithAlpha(alpha, false, false, rng));
  // The pixel size is the rounded request, 10 x 8, while the image keeps the fractional size in
  // points. The 5 x 3 brush fits, so it is drawn at 72 dpi and not enlarged.
  auto image = shape.imageWithSize(NSSize{9.6f, 8.2f});
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixelsWide(), 10);
  EXPECT_EQ(image->pixelsHigh(), 8);
  EXPECT_TRUE(image->isPlanar());
  EXPECT_TRUE(image->hasAlpha());
  EXPECT_EQ(image->samplesPerPixel(), 2);
  EXPECT_FLOAT_EQ(float(image->size().width()), 9.6f);
  // The integer halves put the odd spare pixel on the right and at the bottom: 2 columns before
  // the brush and 3 after, 2 rows above and 3 below.
  Grid expected(8, std::vector<int>(10, 0));
  // Left column (10 − 5) / 2 = 2; footprint row j at memory row (8 − 3) / 2 + 2 − j.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i) expected[size_t(2 + 2 - j)][size_t(2 + i)] = alpha[size_t(j)][size_t(i)];
  EXPECT_EQ(previewAlpha(*image), expected);
  // Grey stays 0 even where the brush is transparent, so the shape is carried by alpha alone.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 10; ++c) EXPECT_EQ(image->planes()[0][r * image->bytesPerRow() + c], 0);

  // A large brush is reduced to fit: 100 × 50 points into 20 × 20 is 14.4 dpi.
  RectangularBrushShape big;
  big.setWidth(100);
  big.setHeight(50);
  auto reduced = big.imageWithSize(NSSize{20, 20});
  ASSERT_TRUE(reduced.has_value());
  // The tighter side decides: 72 * min(20 / 100, 20 / 50) = 14.4 dpi. The footprint is then 20 x
  // 10 and starts at row (20 - 10) / 2 = 5.
  Grid bigExpected(20, std::vector<int>(20, 0));
  for (int r = 5; r < 15; ++r) std::fill(bigExpected[size_t(r)].begin(), bigExpected[size_t(r)].end(), 255);
  EXPECT_EQ(previewAlpha(*reduced), bigExpected);
}

TEST(BrushShapeTest, PreviewOfDegenerateSizes) {
  RectangularBrushShape shape;
  shape.setWidth(0);
  shape.setHeight(0);
  auto dot = shape.imageWithSize(NSSize{3, 3});
  ASSERT_TRUE(dot.has_value());
  // A brush of size 0 still shows as one full pixel, at (3 - 1) / 2 = 1 in both directions.
  EXPECT_EQ(previewAlpha(*dot), (Grid{{0, 0, 0}, {0, 255, 0}, {0, 0, 0}}));
  // A side of 0.4 rounds to no pixels, so there is no image at all; negative and NaN sides are
  // refused the same way.
  EXPECT_FALSE(shape.imageWithSize(NSSize{0.4f, 10}).has_value());
  EXPECT_FALSE(shape.imageWithSize(NSSize{10, -3}).has_value());
  EXPECT_FALSE(shape.imageWithSize(NSSize{std::numeric_limits<float>::quiet_NaN(), 10}).has_value());
  // 1e30 does not fit in an int, and converting it would be undefined behaviour, so the size has
  // to be rejected while it is still a float.
  EXPECT_FALSE(shape.imageWithSize(NSSize{1e30f, 10}).has_value());
}

}  // namespace
