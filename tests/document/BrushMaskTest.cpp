/*
 * Checks brush painting by stamping small footprints into a mask and comparing the spans it gives
 * with a plain per-pixel model. A grid becomes the mask's footprint, the mask is set up, stamps
 * are composited, and the spans are read back into a grid. Stamping by maximum is checked exactly
 * against the model, airbrush stamping only within bounds, since its rise per stamp is left open.
 * The remaining tests cover the limiting template, the process area that stamps enlarge,
 * coordinates at the integer limits, refused footprints and the TIFF image. Random grids use fixed
 * seeds, so a failure can be repeated.
 */
#include "document/masks/BitmapMask.h"
#include "document/masks/BrushMask.h"
#include "document/masks/Mask.h"
#include "document/masks/MutableIntensityMap.h"
#include "platform/BitmapImageRep.h"

#include "MaskFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

using maskfixtures::Grid;

namespace {

// The outer index is the row and the inner one the column, so cells are read as g[y][x].
Grid grid(int width, int height, int value = 0) {
  return Grid(static_cast<size_t>(height), std::vector<int>(static_cast<size_t>(width), value));
}

// Packs the rows one after another without padding, row 0 first; values must lie in 0 .. 255 or
// the cast wraps them.
std::shared_ptr<const BrushMask::Footprint> bytesOf(const Grid& g) {
  auto data = std::make_shared<BrushMask::Footprint>();
  for (const auto& row : g)
    for (int v : row) data->push_back(static_cast<unsigned char>(v));
  return data;
}

// The width is taken from the first row, so the grid must not be empty and its rows must be
// equally long.
void setFootprint(BrushMask& mask, const Grid& g) {
  mask.setBrushData(bytesOf(g), int(g.front().size()), int(g.size()));
}

// The spans of the layer pixels x0 .. x0 + width − 1, y0 .. y0 + height − 1.
Grid spansOf(const Mask& mask, int x0, int y0, int width, int height) {
  Grid g = grid(width, height);
  std::vector<unsigned char> row(static_cast<size_t>(width));
  for (int r = 0; r < height; ++r) {
    // getSpan takes layer coordinates, not ones relative to the mask, and may be asked for pixels
    // outside it; the grid's cell (0, 0) is layer pixel (x0, y0).
    mask.getSpan(row.data(), x0, y0 + r, width);
    for (int c = 0; c < width; ++c) g[size_t(r)][size_t(c)] = row[size_t(c)];
  }
  return g;
}

// The footprint's weight over layer pixel (px, py) for a stamp at (x, y);
// 0 outside it.
int weightOver(const Grid& fp, int x, int y, int px, int py) {
  const int W = int(fp.front().size()), H = int(fp.size());
  // The stamp point lies on footprint cell (W / 2, H / 2), halves rounded down. A width of 5
  // covers x - 2 .. x + 2, but a width of 4 covers x - 2 .. x + 1, one more to the left than to
  // the right.
  const int i = px - (x - W / 2), j = py - (y - H / 2);
  if (i < 0 || i >= W || j < 0 || j >= H) return 0;
  return fp[size_t(j)][size_t(i)];
}

// One painting case, with the stamps in layer coordinates; they may lie partly or wholly outside
// the mask.
struct Stroke {
  int footprintWidth, footprintHeight;
  int originX, originY, width, height;  // the mask
  std::vector<std::pair<int, int>> stamps;
};

// Between them the strokes cover a single-pixel brush, odd and even footprint sizes, masks with
// negative origins, stamps over the edges and far away, and a mask wider than 256 pixels.
const std::vector<Stroke> kStrokes = {
    {1, 1, 0, 0, 6, 5, {{0, 0}, {5, 4}, {2, 2}, {6, 1}, {-1, 3}}},
    {5, 5, 0, 0, 12, 9, {{0, 0}, {3, 2}, {4, 2}, {5, 3}, {11, 8}, {6, 4}}},
    {4, 3, -3, 5, 15, 10, {{-3, 5}, {0, 7}, {1, 7}, {2, 8}, {11, 14}, {12, 15}}},
    {7, 2, 2, -4, 9, 8, {{2, -4}, {10, 3}, {5, 0}, {5, 1}, {-20, -20}, {100, 2}}},
    {9, 6, 0, 0, 300, 4, {{4, 1}, {150, 2}, {296, 3}, {299, 0}}},
};

TEST(BrushMaskTest, InitialState) {
  BrushMask mask(0, 0, 10, 10);
  EXPECT_EQ(mask.brushWidth(), 1);
  EXPECT_EQ(mask.brushHeight(), 1);
  // Until a footprint is set, the brush is one pixel of full weight.
  EXPECT_EQ(mask.brushData()[0], 255);
  EXPECT_FALSE(mask.isAirbrushMode());
  EXPECT_EQ(mask.airbrushDensity(), 0.5);
  EXPECT_FALSE(mask.isFullMask());
  // An empty process area: nothing to process.
  EXPECT_EQ(mask.processMinX(), 1 << 30);
  EXPECT_EQ(mask.processMinY(), 1 << 30);
  EXPECT_EQ(mask.processMaxX(), -(1 << 30));
  EXPECT_EQ(mask.processMaxY(), -(1 << 30));
  // Limits are inclusive: ten pixels from 0 end at 9.
  EXPECT_EQ(mask.maxX(), 9);
}

TEST(BrushMaskTest, StampsByMaximumAreThePixelwiseMaximumOfSingleStamps) {
  std::mt19937 rng(21);
  for (const Stroke& s : kStrokes) {
    SCOPED_TRACE(testing::Message() << s.footprintWidth << " x " << s.footprintHeight << " footprint");
    const Grid fp = maskfixtures::randomGrid(rng, s.footprintWidth, s.footprintHeight);
    BrushMask mask(s.originX, s.originY, s.width, s.height);
    setFootprint(mask, fp);
    mask.setUpMask();
    // Empties the area, so that what is read at the end comes from this stroke's stamps alone.
    mask.resetProcessArea();
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (auto [x, y] : s.stamps) {
      mask.compositeAt(x, y);
      // The area takes in the whole footprint even where it misses the mask: the 7 × 2 footprint
      // at (-20, -20) brings minX to -23 and minY to -21.
      minX = std::min(minX, x - s.footprintWidth / 2);
      minY = std::min(minY, y - s.footprintHeight / 2);
      maxX = std::max(maxX, x - s.footprintWidth / 2 + s.footprintWidth - 1);
      maxY = std::max(maxY, y - s.footprintHeight / 2 + s.footprintHeight - 1);
    }
    // Two pixels of margin round the mask: outside it every weight is 0.
    Grid expected = grid(s.width + 4, s.height + 4);
    for (int r = 0; r < s.height; ++r)
      for (int c = 0; c < s.width; ++c) {
        int v = 0;
        // A pixel's weight is the largest any stamp gives it, so neither the order nor the
        // repetition of stamps matters.
        for (auto [x, y] : s.stamps) v = std::max(v, weightOver(fp, x, y, s.originX + c, s.originY + r));
        expected[size_t(r + 2)][size_t(c + 2)] = v;
      }
    EXPECT_EQ(spansOf(mask, s.originX - 2, s.originY - 2, s.width + 4, s.height + 4), expected);
    EXPECT_EQ(mask.processMinX(), minX);
    EXPECT_EQ(mask.processMinY(), minY);
    EXPECT_EQ(mask.processMaxX(), maxX);
    EXPECT_EQ(mask.processMaxY(), maxY);
  }
}

TEST(BrushMaskTest, AirbrushStampsRiseTowardsTheFootprintOnly) {
  // Each airbrush stamp leaves a pixel as it is where the footprint is not
  // above it, and otherwise raises it by some amount, never past the
  // footprint's weight.
  std::mt19937 rng(9);
  for (const Stroke& s : kStrokes) {
    SCOPED_TRACE(testing::Message() << s.footprintWidth << " x " << s.footprintHeight << " footprint");
    const Grid fp = maskfixtures::randomGrid(rng, s.footprintWidth, s.footprintHeight);
    BrushMask mask(s.originX, s.originY, s.width, s.height);
    setFootprint(mask, fp);
    mask.setIsAirbrushMode(true);
    mask.setAirbrushDensity(1.0);
    mask.setUpMask();
    // The state before a stamp is needed because the rule binds each stamp to what it found, not
    // to the final result.
    Grid before = spansOf(mask, s.originX, s.originY, s.width, s.height);
    // Several passes over the stroke, so that later stamps meet painted pixels.
    for (int pass = 0; pass < 4; ++pass)
      for (auto [x, y] : s.stamps) {
        mask.compositeAt(x, y);
        const Grid after = spansOf(mask, s.originX, s.originY, s.width, s.height);
        for (int r = 0; r < s.height; ++r)
          for (int c = 0; c < s.width; ++c) {
            const int old = before[size_t(r)][size_t(c)], now = after[size_t(r)][size_t(c)];
            const int w = weightOver(fp, x, y, s.originX + c, s.originY + r);
            // Where the footprint is not above the painted weight, the stamp must neither raise
            // nor lower it; a weaker stamp over a strong one changes nothing.
            if (w <= old)
              ASSERT_EQ(now, old) << c << "," << r;
            else
              ASSERT_TRUE(now >= old && now <= w) << c << "," << r << ": " << old << " -> " << now << " under " << w;
          }
        // The next stamp is judged against this one's result, so a single wrong stamp is caught at
        // once.
        before = after;
      }
  }
}

TEST(BrushMaskTest, AirbrushAccumulatesWhereMaximumDoesNot) {
  const Grid fp = grid(3, 3, 200);
  // Three masks get the same stamps and differ only in mode and density. The 3 × 3 footprint
  // stamped at (1, 1) covers each of them exactly.
  BrushMask max(0, 0, 3, 3), air(0, 0, 3, 3), none(0, 0, 3, 3);
  for (BrushMask* m : {&max, &air, &none}) {
    setFootprint(*m, fp);
    m->setUpMask();
  }
  air.setIsAirbrushMode(true);
  air.setAirbrushDensity(1.0);
  none.setIsAirbrushMode(true);
  none.setAirbrushDensity(0.0);
  // By maximum the first stamp already reaches 200 and the other 399 add nothing. At density 0
  // nothing is ever painted, while the airbrush at density 1 keeps climbing towards 200.
  for (int k = 0; k < 400; ++k) {
    max.compositeAt(1, 1);
    air.compositeAt(1, 1);
    none.compositeAt(1, 1);
  }
  EXPECT_EQ(spansOf(max, 0, 0, 3, 3), fp);
  EXPECT_EQ(spansOf(none, 0, 0, 3, 3), grid(3, 3));
  // Many stamps at full density build up to near the footprint, not past it.
  const Grid built = spansOf(air, 0, 0, 3, 3);
  for (const auto& row : built)
    for (int v : row) {
      EXPECT_GT(v, 100);
      EXPECT_LE(v, 200);
    }
}

TEST(BrushMaskTest, TemplateLimitsTheCoverage) {
  std::mt19937 rng(14);
  // Wider than one template piece of 256 pixels.
  const int W = 300, H = 5;
  const Grid selection = maskfixtures::randomGrid(rng, W, H);
  auto map = MutableIntensityMap::initWithSize(W, H);
  std::vector<unsigned char> row(static_cast<size_t>(W));
  for (int r = 0; r < H; ++r) {
    for (int c = 0; c < W; ++c) row[size_t(c)] = static_cast<unsigned char>(selection[size_t(r)][size_t(c)]);
    // Writes a whole row at once; on a map that is still 0 the maximum is the row itself.
    map->compositeMax(row.data(), 0, r, W, 1);
  }
  // The template sits one pixel to the right of the brush mask.
  auto templateMask = std::make_shared<BitmapMask>(1, 0, map);
  // At 41 pixels wide, the stamp at x = 250 covers 230 .. 270 and so crosses the boundary at 256.
  const Grid fp = maskfixtures::randomGrid(rng, 41, 5);
  for (double intensity : {1.0, 0.6}) {
    SCOPED_TRACE(intensity);
    BrushMask mask(0, 0, W, H);
    mask.setTemplate(templateMask);
    mask.setIntensity(intensity);
    setFootprint(mask, fp);
    mask.setUpMask();
    const std::vector<std::pair<int, int>> stamps = {{10, 2}, {60, 2}, {130, 1}, {250, 3}, {290, 2}};
    for (auto [x, y] : stamps) mask.compositeAt(x, y);

    // One extra column on each side covers layer columns -1 .. 300, which is why cells are indexed
    // with c + 1.
    Grid expected = grid(W + 2, H);
    for (int r = 0; r < H; ++r)
      for (int c = -1; c <= W; ++c) {
        int v = 0;
        for (auto [x, y] : stamps) v = std::max(v, weightOver(fp, x, y, c, r));
        if (c < 0 || c >= W) v = 0;
        // Intensity scales the painted weight, rounded to nearest, before the template limits it.
        // A weight of 200 at 0.6 becomes 120, and a limit of 90 leaves 90; scaling after the limit
        // would give 54.
        v = int(std::floor(v * intensity + 0.5));
        // Template column 0 lies under layer column 1. Column 0 has no template and is limited to
        // 0, while column 300 has one but lies beyond the brush mask.
        const int limit = c >= 1 && c <= W ? selection[size_t(r)][size_t(c - 1)] : 0;
        expected[size_t(r)][size_t(c + 1)] = std::min(v, limit);
      }
    EXPECT_EQ(spansOf(mask, -1, 0, W + 2, H), expected);

    // Combining it into a span combines those limited weights.
    for (int type : {0, 1, 2}) {
      // Type 0 takes the maximum, 1 subtracts and stops at 0, 2 takes the minimum. With 100 in the
      // span and a limited weight of 30 they give 100, 70 and 30.
      mask.setMarqueeType(type);
      for (int r = 0; r < H; ++r) {
        std::vector<unsigned char> buffer(static_cast<size_t>(W + 2)), limited(buffer.size());
        for (auto& b : buffer) b = static_cast<unsigned char>(rng() % 256);
        std::vector<unsigned char> want = buffer;
        mask.getSpan(limited.data(), -1, r, W + 2);
        for (size_t i = 0; i < want.size(); ++i)
          want[i] = static_cast<unsigned char>(type == 0   ? std::max(want[i], limited[i])
                                               : type == 1 ? std::max(0, want[i] - limited[i])
                                                           : std::min(want[i], limited[i]));
        // addSpan changes the buffer in place, so the expected row was worked out from a copy
        // beforehand.
        mask.addSpan(buffer.data(), -1, r, W + 2);
        ASSERT_EQ(buffer, want) << "type " << type << " row " << r;
      }
    }
  }
}

TEST(BrushMaskTest, PaintingOutsideTheSelectionLeavesNothing) {
  // It covers columns 0 .. 4, while the stamp at x = 8 covers 7 .. 9, so the two do not meet.
  auto selection = std::make_shared<Mask>(0, 0, 5, 10);  // the left half only
  BrushMask mask(0, 0, 10, 10);
  mask.setTemplate(selection);
  setFootprint(mask, grid(3, 3, 255));
  mask.setUpMask();
  mask.compositeAt(8, 5);
  // The coverage itself is painted, but none of it reaches the spans.
  unsigned char painted = 0;
  // The map holds the coverage before the template is applied; only the spans show the limit.
  mask.map()->getRow(&painted, 8, 5, 1);
  EXPECT_EQ(painted, 255);
  EXPECT_EQ(spansOf(mask, 0, 0, 10, 10), grid(10, 10));
  // The row test must go by the limited weights too: the map's row 5 is painted, yet nothing of it
  // can be seen.
  EXPECT_TRUE(mask.isZeroRow(5, 0, 9));
}

TEST(BrushMaskTest, TemplateSetUpWithTheMaskOrAtOnceWhenLate) {
  for (bool late : {false, true}) {
    SCOPED_TRACE(late);
    // A blank bitmap mask gets its map only at set-up, as a rendered
    // selection does: without it the template would read as all 0.
    auto templateMask = std::make_shared<BitmapMask>(0, 0, 4, 4);
    BrushMask mask(0, 0, 4, 4);
    if (!late) mask.setTemplate(templateMask);
    // Setting up the brush mask must also set up a template it already has. When the template
    // arrives later, setTemplate has to do that itself, as no further set-up follows.
    mask.setUpMask();
    if (late) mask.setTemplate(templateMask);
    EXPECT_TRUE(templateMask->mapInitialized());
  }
}

TEST(BrushMaskTest, StampAtTheCornerGrowsTheProcessAreaUnclipped) {
  BrushMask mask(0, 0, 3, 3);
  // Stamped at (0, 0), the 5 × 5 footprint spans -2 .. 2 both ways. Only 0 .. 2 lies on the mask
  // and is painted, but the process area keeps the full span.
  setFootprint(mask, grid(5, 5, 255));
  mask.setUpMask();
  mask.resetProcessArea();
  mask.compositeAt(0, 0);
  EXPECT_EQ(mask.processMinX(), -2);
  EXPECT_EQ(mask.processMinY(), -2);
  EXPECT_EQ(mask.processMaxX(), 2);
  EXPECT_EQ(mask.processMaxY(), 2);
  EXPECT_EQ(spansOf(mask, -1, -1, 5, 5),
            (Grid{{0, 0, 0, 0, 0}, {0, 255, 255, 255, 0}, {0, 255, 255, 255, 0}, {0, 255, 255, 255, 0},
                  {0, 0, 0, 0, 0}}));
  mask.resetProcessArea();
  // Emptiness shows as a minimum above the maximum, so code walking from minimum to maximum does
  // nothing.
  EXPECT_GT(mask.processMinX(), mask.processMaxX());
  EXPECT_GT(mask.processMinY(), mask.processMaxY());
}

TEST(BrushMaskTest, StampsFarOutsideAndAtTheIntegerLimits) {
  BrushMask mask(0, 0, 4, 4);
  // With a width of 6 a stamp covers x - 3 .. x + 2. At INT_MAX the right edge would pass the int
  // range by 2, and at INT_MIN the left edge by 3.
  setFootprint(mask, grid(6, 6, 255));
  mask.setUpMask();
  for (auto [x, y] : std::vector<std::pair<int, int>>{{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MIN}})
    mask.compositeAt(x, y);
  // Wrapped coordinates could bring a far stamp back onto the mask, so nothing at all may be
  // painted.
  EXPECT_EQ(spansOf(mask, 0, 0, 4, 4), grid(4, 4));
  // The limits stop at the ends of the int range instead of wrapping round.
  EXPECT_EQ(mask.processMinX(), INT_MIN);
  EXPECT_EQ(mask.processMaxX(), INT_MAX);
  EXPECT_EQ(mask.processMinY(), INT_MIN);
  EXPECT_EQ(mask.processMaxY(), INT_MAX);
}

TEST(BrushMaskTest, StampBeforeSetUpIsKept) {
  BrushMask mask(0, 0, 4, 4);
  mask.setTemplate(std::make_shared<Mask>(0, 0, 4, 4));
  // Stamping works before set-up, here with the single-pixel brush of full weight.
  mask.compositeAt(1, 1);
  EXPECT_EQ(spansOf(mask, 0, 0, 3, 3), (Grid{{0, 0, 0}, {0, 255, 0}, {0, 0, 0}}));
  // Set-up must keep a map that has already been painted; clearing it would lose the stamp at (1,
  // 1).
  mask.setUpMask();
  mask.compositeAt(2, 2);
  EXPECT_EQ(spansOf(mask, 0, 0, 3, 3), (Grid{{0, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
}

TEST(BrushMaskTest, RefusesFootprintsItCannotRead) {
  BrushMask mask(0, 0, 4, 4);
  // A valid footprint goes in first, so that each refusal can be seen to leave size and bytes as
  // they were.
  setFootprint(mask, grid(2, 3, 7));
  struct Case {
    std::shared_ptr<const BrushMask::Footprint> data;
    int width, height;
  };
  // In turn: no data, 5 bytes where 2 × 3 needs 6, no width, a negative height, and sizes whose
  // product overflows an int, so the length check cannot multiply in int.
  const Case refused[] = {
      {nullptr, 1, 1},
      {std::make_shared<BrushMask::Footprint>(5, 1), 2, 3},
      {std::make_shared<BrushMask::Footprint>(6, 1), 0, 3},
      {std::make_shared<BrushMask::Footprint>(6, 1), 3, -2},
      {std::make_shared<BrushMask::Footprint>(6, 1), INT_MAX, INT_MAX},
  };
  for (const Case& c : refused) {
    mask.setBrushData(c.data, c.width, c.height);
    EXPECT_EQ(mask.brushWidth(), 2);
    EXPECT_EQ(mask.brushHeight(), 3);
    // Index 5 is the last of the 2 × 3 = 6 bytes; the refused footprints are filled with 1, so 7
    // shows that the old data is still there.
    EXPECT_EQ(mask.brushData()[5], 7);
  }
  // A mask cannot limit itself.
  auto self = std::make_shared<BrushMask>(0, 0, 4, 4);
  // A mask that took itself as template would have to ask itself for its own spans. The call is
  // ignored, and the stamp below comes through unlimited.
  self->setTemplate(self);
  self->setUpMask();
  self->compositeAt(1, 1);
  EXPECT_EQ(spansOf(*self, 1, 1, 1, 1), grid(1, 1, 255));
}

TEST(BrushMaskTest, TIFFShowsTheFootprintTopRowFirst) {
  BrushMask mask(0, 0, 1, 1);
  const Grid fp = {{1, 2, 3}, {40, 50, 60}};  // row 0 at the bottom
  setFootprint(mask, fp);
  const std::vector<uint8_t> tiff = mask.TIFFRepresentation();
  auto rep = BitmapImageRep::imageRepWithTIFFData(tiff.data(), tiff.size());
  ASSERT_TRUE(rep.has_value());
  ASSERT_EQ(rep->pixelsWide(), 3);
  ASSERT_EQ(rep->pixelsHigh(), 2);
  EXPECT_EQ(rep->samplesPerPixel(), 2);
  // LZW is lossless, so the samples can be compared exactly.
  EXPECT_EQ(rep->compression(), NSTIFFCompressionLZW);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      // Each pixel has two interleaved bytes, hence the step of 2 * c, and both carry the weight.
      // Image row 0 is the top one and shows footprint row 1, that is 40, 50, 60.
      const unsigned char* p = rep->planes()[0] + r * rep->bytesPerRow() + 2 * c;
      EXPECT_EQ(p[0], fp[size_t(1 - r)][size_t(c)]);
      EXPECT_EQ(p[1], fp[size_t(1 - r)][size_t(c)]);
    }
}

}  // namespace
