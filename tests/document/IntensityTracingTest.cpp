// Contours of intensity maps: corners, skipped specks and holes, and the
// outline filled back giving the map's pixels.
#include "document/masks/MutableIntensityMap.h"
#include "document/selections/BezierTracer.h"
#include "document/selections/Tracer.h"
#include "platform/Graphics.h"

#include "MaskFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using maskfixtures::Grid;

namespace {

// Rows of text, the first the top row; '#' is 255, '+' 20, '-' 19, '.' 0.
std::shared_ptr<MutableIntensityMap> mapFromText(const std::vector<std::string>& rows) {
  // The width is taken from the first string, so there must be at least one and all must be
  // equally long.
  const int h = int(rows.size()), w = int(rows.front().size());
  auto map = MutableIntensityMap::initWithSize(w, h);
  for (int r = 0; r < h; ++r) {
    std::vector<unsigned char> row(static_cast<size_t>(w));
    for (int c = 0; c < w; ++c) {
      // Text is written top row first, while map row 0 is the bottom one, hence the flip. In a map
      // of three rows, map row 0 comes from string 2.
      const char ch = rows[size_t(h - 1 - r)][size_t(c)];
      // 19 and 20 lie on either side of the limit of 20 used in these tests, which shows that a
      // pixel equal to the limit counts as inside.
      row[size_t(c)] = ch == '#' ? 255 : ch == '+' ? 20 : ch == '-' ? 19 : 0;
    }
    map->compositeMax(row.data(), 0, r, w, 1);
  }
  return map;
}

int subpathCount(const UserPath& p) {
  int n = 0;
  // A contour starts with one move, so counting the moves counts the contours, whatever lines or
  // curves follow.
  for (uint8_t op : p.operators()) n += op == UserPath::kMoveTo;
  return n;
}

// Which pixel centres the outline covers (non-zero winding), as text rows
// like the input ('#' covered).
std::vector<std::string> filledBack(const UserPath& path, int w, int h) {
  Graphics g;
  std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
  // Samples lie half a pixel off the whole-number coordinates on which pixel edges run, so a
  // straight outline never passes through a sample and the answer does not hang on how edges are
  // treated.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (path.infill(g, QPointF(x + 0.5, y + 0.5))) rows[size_t(h - 1 - y)][size_t(x)] = '#';
  return rows;
}

std::vector<std::string> insideAsText(const std::vector<std::string>& rows) {
  // Starts from a copy and applies the limit of 20 by character: '#' and '+' are inside, '-' and
  // '.' outside.
  std::vector<std::string> out = rows;
  for (auto& r : out)
    for (char& c : r) c = (c == '#' || c == '+') ? '#' : '.';
  return out;
}

}  // namespace

TEST(IntensityTracing, SquareGivesItsFourCornersClockwise) {
  auto map = mapFromText({"###", "###", "###"});
  Tracer tracer;
  tracer.setTolerance(0.1);
  map->traceLimit(20, tracer);
  const UserPath& p = tracer.userPath();
  // Four corners need a move and three lines; the close draws the fourth side, so no point is
  // repeated at the end.
  const std::vector<uint8_t> ops = {UserPath::kMoveTo, UserPath::kLineTo, UserPath::kLineTo, UserPath::kLineTo,
                                    UserPath::kClosePath};
  EXPECT_EQ(p.operators(), ops);
  // With y pointing up, the path climbs the left side, crosses the top and comes down the right,
  // which is clockwise. The corners lie on pixel edges, so three pixels span 0 to 3.
  const QPointF corners[] = {{0, 0}, {0, 3}, {3, 3}, {3, 0}};
  ASSERT_EQ(p.pointCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.pointAtIndex(i), corners[i]) << i;
}

TEST(IntensityTracing, ContoursAndSkippedSpecks) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int contours;
  };
  // A speck of one or two pixels is kept when it is alone in the map but dropped after a block,
  // and three in a row are kept. Holes follow the same sizes: up to two pixels vanish, three give
  // a second contour.
  const Case cases[] = {
      {"lone pixel", {"...", ".#.", "..."}, 1},
      {"below the limit", {"...", ".-.", "..."}, 0},
      {"at the limit", {"...", ".+.", "..."}, 1},
      {"speck after a block", {"###.....", "###...#.", "###....."}, 1},
      {"pair after a block", {"###.....", "###..##.", "###....."}, 1},
      {"upright pair after a block", {"###...#.", "###...#.", "###....."}, 1},
      {"three after a block", {"###.....", "###.###.", "###....."}, 2},
      {"one-pixel hole", {"#####", "##.##", "#####"}, 1},
      {"two-pixel hole", {"######", "##..##", "######"}, 1},
      {"upright two-pixel hole", {"#####", "##.##", "##.##", "#####"}, 1},
      {"three-pixel hole", {"#######", "##...##", "#######"}, 2},
      {"square hole", {"######", "##..##", "##..##", "######"}, 2},
      {"two blocks", {"##..##", "##..##"}, 2},
      // Diagonal neighbours are followed as one outline through the shared corner.
      {"diagonal", {".#", "#."}, 1},
      {"other diagonal", {"#.", ".#"}, 1},
  };
  // The tracer collects its path as it goes, so a new one is made for each case to keep contours
  // from adding up.
  for (const Case& c : cases) {
    auto map = mapFromText(c.rows);
    Tracer tracer;
    tracer.setTolerance(0.1);
    map->traceLimit(20, tracer);
    EXPECT_EQ(subpathCount(tracer.userPath()), c.contours) << c.name;
  }
}

TEST(IntensityTracing, OutlineFillsBackToThePixels) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<std::string> filled;  // when it differs from the inside pixels
  };
  // An empty second list means that the fill must equal the inside pixels. The last case needs its
  // own list because the pair inside the ring is skipped as a speck, and its '-' pixels stay
  // outside.
  const Case cases[] = {
      {{"#"}, {}},
      {{"##", "##"}, {}},
      {{"#.", ".#"}, {}},
      {{"####....", "#..#.##.", "#..#.##.", "####...."}, {}},
      {{".#.#.", "#####", "#.#.#"}, {}},
      // A one-pixel hole is filled, a pair within a ring left out.
      {{"..#..", ".###.", "##.##", ".###.", "..#.."}, {"..#..", ".###.", "#####", ".###.", "..#.."}},
      {{"+-+-+-", "######", "#....#", "#.##.#", "#....#", "######"},
       {"#.#.#.", "######", "#....#", "#....#", "#....#", "######"}},
  };
  for (const Case& c : cases) {
    auto map = mapFromText(c.rows);
    Tracer tracer;
    tracer.setTolerance(0.25);
    map->traceLimit(20, tracer);
    const auto expected = c.filled.empty() ? insideAsText(c.rows) : c.filled;
    EXPECT_EQ(filledBack(tracer.userPath(), map->width(), map->height()), expected) << c.rows[0];
  }
  // Random shapes of 3 × 3 cells: no specks or holes small enough to skip.
  std::mt19937 rng(11);
  for (int k = 0; k < 20; ++k) {
    // Between 2 and 7 cells a side, so the maps measure 6 to 21 pixels.
    const int cw = 2 + int(rng() % 6), ch = 2 + int(rng() % 6);
    std::vector<std::string> rows(size_t(3 * ch), std::string(size_t(3 * cw), '.'));
    // j counts through the nine pixels of a cell: j = 5 is row 1, column 2 of it. The smallest
    // shape or gap is thus 3 × 3, and cells that touch only at a corner still occur.
    for (int cy = 0; cy < ch; ++cy)
      for (int cx = 0; cx < cw; ++cx)
        if (rng() % 2)
          for (int j = 0; j < 9; ++j) rows[size_t(3 * cy + j / 3)][size_t(3 * cx + j % 3)] = '#';
    auto map = mapFromText(rows);
    Tracer tracer;
    tracer.setTolerance(0.25);
    map->traceLimit(20, tracer);
    // The random shape is printed with a failure, since the trial number alone would not show what
    // was traced.
    std::string shown;
    for (auto& r : rows) shown += r + "\n";
    EXPECT_EQ(filledBack(tracer.userPath(), map->width(), map->height()), rows) << shown;
  }
}

TEST(IntensityTracing, BezierOutlineOfADiscStaysNearItsEdge) {
  const int n = 40;
  std::vector<std::string> rows(size_t(n), std::string(size_t(n), '.'));
  // A pixel belongs to the disc when its centre is less than 15 from (20, 20), the middle of the
  // map.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if ((x + 0.5 - 20) * (x + 0.5 - 20) + (y + 0.5 - 20) * (y + 0.5 - 20) < 15 * 15) rows[size_t(y)][size_t(x)] = '#';
  auto map = mapFromText(rows);
  BezierTracer tracer;
  map->traceLimit(20, tracer);
  EXPECT_EQ(subpathCount(tracer.userPath()), 1);
  // Limits the number of path operators, so the tracer has to fit curves over many pixel steps and
  // cannot simply follow each one.
  EXPECT_LT(tracer.userPath().operatorCount(), 40);
  // Pixels well inside and well outside keep their side.
  const auto back = filledBack(tracer.userPath(), n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Measured from the pixel's centre, as when the disc was drawn. Distances from 13.5 to 16.5
      // are not checked, which leaves the curve 1.5 pixels of freedom on either side of the true
      // radius.
      const double r = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
      if (r < 13.5) {
        // filledBack returns the top row first, so map row y is found at n - 1 - y.
        EXPECT_EQ(back[size_t(n - 1 - y)][size_t(x)], '#') << x << "," << y;
      }
      if (r > 16.5) {
        EXPECT_EQ(back[size_t(n - 1 - y)][size_t(x)], '.') << x << "," << y;
      }
    }
}
