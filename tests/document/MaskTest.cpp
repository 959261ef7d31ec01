#include "document/masks/BitmapMask.h"
#include "document/masks/IntensityMap.h"
#include "document/masks/Mask.h"
#include "document/masks/MaskGroup.h"
#include "document/masks/MutableIntensityMap.h"

#include "MaskFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using maskfixtures::Grid;

namespace {

// ---- the reference: every mask kind written out pixel by pixel -----------

int combine(int b, int w, int type) {
  switch (type) {
    case 0: return std::max(b, w);
    case 1: return std::max(b - w, 0);
    case 2: return std::min(b, w);
    default: return b;
  }
}

struct Rect {
  bool empty = true;
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool contains(int x, int y) const { return !empty && x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

Rect rectOf(int x, int y, int w, int h) {
  if (w < 1 || h < 1) return {};
  return {false, x, y, x + w - 1, y + h - 1};
}

struct Model {
  enum Kind { Plain, Map, Group } kind = Plain;
  int x = 0, y = 0, w = 0, h = 0;  // Plain and Map: origin and size
  Grid weights;                    // Map: weights[r][c] at (x + c, y + r)
  double intensity = 1.0;
  int type = 0;
  std::vector<Model> members;

  Rect bounds() const {
    if (kind != Group) return rectOf(x, y, w, h);
    Rect r;
    for (const Model& m : members) {
      const Rect b = m.bounds();
      if (m.type == 0 && !b.empty) {
        if (r.empty) r = b;
        else r = {false, std::min(r.x0, b.x0), std::min(r.y0, b.y0), std::max(r.x1, b.x1), std::max(r.y1, b.y1)};
      } else if (m.type == 2) {
        if (b.empty) r = {};
        else if (!r.empty) {
          r = {false, std::max(r.x0, b.x0), std::max(r.y0, b.y0), std::min(r.x1, b.x1), std::min(r.y1, b.y1)};
          if (r.x0 > r.x1 || r.y0 > r.y1) r = {};
        }
      }
    }
    return r;
  }

  // The mask's weight of a pixel, 0 wherever it is not.
  int weight(int px, int py) const {
    if (kind == Group) {
      if (!bounds().contains(px, py)) return 0;
      int b = 0;
      for (const Model& m : members) b = m.combineInto(b, px, py);
      return b;
    }
    if (!rectOf(x, y, w, h).contains(px, py)) return 0;
    const int v = kind == Plain ? 255 : weights[size_t(py - y)][size_t(px - x)];
    return int(std::floor(v * std::clamp(intensity, 0.0, 1.0) + 0.5));
  }

  // This mask combined into a buffer value b.
  int combineInto(int b, int px, int py) const {
    if (kind != Group) return combine(b, weight(px, py), type);
    if (!bounds().contains(px, py)) return type == 2 ? 0 : b;
    for (const Model& m : members) b = m.combineInto(b, px, py);
    return b;
  }
};

// The real mask for a model.
std::shared_ptr<Mask> build(const Model& m) {
  std::shared_ptr<Mask> mask;
  switch (m.kind) {
    case Model::Plain: mask = std::make_shared<Mask>(m.x, m.y, m.w, m.h); break;
    case Model::Map: {
      auto map = MutableIntensityMap::initWithSize(m.w, m.h);
      for (int r = 0; r < m.h; ++r)
        for (int c = 0; c < m.w; ++c) {
          const unsigned char v = static_cast<unsigned char>(m.weights[size_t(r)][size_t(c)]);
          map->compositeMax(&v, c, r, 1, 1);
        }
      mask = std::make_shared<BitmapMask>(m.x, m.y, std::shared_ptr<IntensityMap>(map));
      break;
    }
    case Model::Group: {
      auto group = std::make_shared<MaskGroup>();
      for (const Model& member : m.members) group->addMask(build(member));
      mask = group;
      break;
    }
  }
  mask->setIntensity(m.intensity);
  mask->setMarqueeType(m.type);
  return mask;
}

Model randomModel(std::mt19937& rng, int depth) {
  Model m;
  const int pick = int(rng() % (depth > 0 ? 5 : 3));
  m.kind = pick == 0 ? Model::Plain : pick < 3 ? Model::Map : Model::Group;
  const int types[] = {0, 0, 1, 2, 4};
  m.type = types[rng() % 5];
  const double intensities[] = {1.0, 254 / 255.0, 0.5, 0.0, 1 / 255.0, 1.7};  // 1.7: clamped to 1
  m.intensity = rng() % 4 == 0 ? (rng() % 256) / 255.0 : intensities[rng() % 6];
  if (m.kind == Model::Group) {
    const int n = int(rng() % 4);
    for (int i = 0; i < n; ++i) m.members.push_back(randomModel(rng, depth - 1));
    return m;
  }
  m.x = int(rng() % 10) - 3;
  m.y = int(rng() % 8) - 2;
  m.w = rng() % 4 == 0 ? 16 + int(rng() % 40) : int(rng() % 8);  // 0: an empty mask now and then
  m.h = 1 + int(rng() % 6);
  if (m.kind == Model::Map) {
    m.w = std::max(m.w, 1);
    m.weights = maskfixtures::randomGrid(rng, m.w, m.h);
  }
  return m;
}

}  // namespace

// Random masks of every kind, nested groups among them, against the
// reference: spans inside, across and outside the bounds, combined into
// random buffers by every type, and the zero tests.
TEST(Mask, SpansMatchPixelByPixel) {
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 400; ++trial) {
    const Model model = randomModel(rng, 2);
    auto mask = build(model);
    mask->setUpMask();
    const Rect b = model.bounds();
    if (b.empty) {
      EXPECT_TRUE(mask->minX() > mask->maxX() || mask->minY() > mask->maxY()) << trial;
    } else {
      EXPECT_EQ(mask->minX(), b.x0) << trial;
      EXPECT_EQ(mask->minY(), b.y0) << trial;
      EXPECT_EQ(mask->maxX(), b.x1) << trial;
      EXPECT_EQ(mask->maxY(), b.y1) << trial;
    }
    for (int k = 0; k < 30; ++k) {
      const int x = int(rng() % 30) - 10, y = int(rng() % 14) - 4, n = 1 + int(rng() % 70);
      unsigned char buf[80];
      std::fill(buf, buf + 80, 0xEE);
      mask->getSpan(buf, x, y, n);
      for (int i = 0; i < n; ++i) ASSERT_EQ(buf[i], model.weight(x + i, y)) << "trial " << trial << " getSpan";
      ASSERT_EQ(buf[n], 0xEE);

      unsigned char before[80];
      for (int i = 0; i < n; ++i) before[i] = buf[i] = static_cast<unsigned char>(rng() % 3 == 0 ? 255 : rng());
      mask->addSpan(buf, x, y, n);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(buf[i], model.combineInto(before[i], x + i, y)) << "trial " << trial << " addSpan";
      ASSERT_EQ(buf[n], 0xEE);

      bool zeroRow = true, zeroCol = true;
      const int first = int(rng() % 20) - 8, last = first + int(rng() % 10);
      for (int i = first; i <= last; ++i) {
        zeroRow = zeroRow && model.weight(i, y) == 0;
        zeroCol = zeroCol && model.weight(x, i) == 0;
      }
      ASSERT_EQ(mask->isZeroRow(y, first, last), zeroRow) << trial;
      ASSERT_EQ(mask->isZeroCol(x, first, last), zeroCol) << trial;
    }
  }
}

// Spans longer than the pieces the masks work in.
TEST(Mask, LongSpansCrossPieces) {
  std::mt19937 rng(8);
  auto mapModel = [&](int x, int w, double intensity, int type) {
    Model m;
    m.kind = Model::Map;
    m.x = x, m.y = 0, m.w = w, m.h = 2;
    m.weights = maskfixtures::randomGrid(rng, w, 2);
    m.intensity = intensity;
    m.type = type;
    return m;
  };
  Model a = mapModel(3, 700, 0.6, 0);
  Model group;
  group.kind = Model::Group;
  group.members = {a, mapModel(-5, 600, 0.9, 1)};
  auto mask = build(group);
  mask->setUpMask();
  std::vector<unsigned char> buf(900), before(900);
  mask->getSpan(buf.data(), -20, 1, 900);
  for (int i = 0; i < 900; ++i) ASSERT_EQ(buf[size_t(i)], group.weight(i - 20, 1)) << i;
  auto single = build(a);
  single->setMarqueeType(2);
  for (auto& v : before) v = static_cast<unsigned char>(rng());
  buf = before;
  single->addSpan(buf.data(), -20, 1, 900);
  a.type = 2;
  for (int i = 0; i < 900; ++i) ASSERT_EQ(buf[size_t(i)], a.combineInto(before[size_t(i)], i - 20, 1)) << i;
  EXPECT_FALSE(single->isZeroRow(1, -1000, 1000));
}

namespace {

std::vector<int> span(const Mask& m, int x, int y, int n) {
  std::vector<unsigned char> b(static_cast<size_t>(n));
  m.getSpan(b.data(), x, y, n);
  return {b.begin(), b.end()};
}

std::shared_ptr<Mask> rect(int x, int y, int w, int h, int type, double intensity = 1.0) {
  auto m = std::make_shared<Mask>(x, y, w, h);
  m->setMarqueeType(type);
  m->setIntensity(intensity);
  return m;
}

}  // namespace

TEST(Mask, PlainMaskWeightsAndIntensity) {
  Mask m(2, 1, 3, 2);
  EXPECT_TRUE(m.isFullMask());
  EXPECT_EQ(m.processMinX(), 2);
  EXPECT_EQ(m.processMaxY(), 2);
  EXPECT_EQ(span(m, 0, 1, 7), (std::vector<int>{0, 0, 255, 255, 255, 0, 0}));
  EXPECT_EQ(span(m, 0, 3, 7), std::vector<int>(7, 0));
  m.setIntensity(0.5);
  EXPECT_EQ(span(m, 2, 2, 1), std::vector<int>{128});
  EXPECT_DOUBLE_EQ(m.intensity(), 128 / 255.0);
  // Intensities outside 0 .. 1 would wrap the byte weights; they are clamped.
  m.setIntensity(2.0);
  EXPECT_EQ(span(m, 2, 2, 1), std::vector<int>{255});
  m.setIntensity(-1.0);
  EXPECT_EQ(span(m, 2, 2, 1), std::vector<int>{0});
  m.setIntensity(std::nan(""));
  EXPECT_EQ(span(m, 2, 2, 1), std::vector<int>{0});
}

TEST(MaskGroup, EmptyGroup) {
  auto g = std::make_shared<MaskGroup>();
  EXPECT_GT(g->minX(), g->maxX());
  EXPECT_EQ(g->collapse(), nullptr);
  EXPECT_EQ(span(*g, -5, 0, 10), std::vector<int>(10, 0));
  EXPECT_TRUE(g->isZeroRow(0, -1000000, 1000000));
  g->addMask(nullptr);
  EXPECT_EQ(g->count(), 0);
}

TEST(MaskGroup, OrderOfMembersMatters) {
  // Add, then subtract the same rectangle: nothing left.
  auto g = std::make_shared<MaskGroup>();
  g->addMask(rect(0, 0, 4, 4, 0));
  g->addMask(rect(0, 0, 4, 4, 1));
  EXPECT_EQ(span(*g, 0, 2, 4), std::vector<int>(4, 0));
  EXPECT_EQ(g->collapse(), g);
  // The other way round the subtract meets a zero buffer first.
  auto h = std::make_shared<MaskGroup>();
  h->addMask(rect(0, 0, 4, 4, 1));
  h->addMask(rect(0, 0, 4, 4, 0, 0.5));
  EXPECT_EQ(span(*h, 0, 2, 4), std::vector<int>(4, 128));
}

TEST(MaskGroup, BoundsFollowTheMemberTypes) {
  auto g = std::make_shared<MaskGroup>();
  g->addMask(rect(0, 0, 10, 10, 0));
  g->addMask(rect(-50, -50, 200, 200, 1));  // a subtract never widens
  EXPECT_EQ(g->minX(), 0);
  EXPECT_EQ(g->maxY(), 9);
  g->addMask(rect(7, 7, 5, 5, 4));  // other types combine nothing and keep the bounds
  EXPECT_EQ(g->maxX(), 9);
  g->addMask(rect(30, 30, 0, 0, 0));  // an empty add leaves the union alone
  EXPECT_EQ(g->maxX(), 9);
  g->addMask(rect(5, 2, 20, 3, 2));  // an intersect narrows
  EXPECT_EQ(g->minX(), 5);
  EXPECT_EQ(g->maxX(), 9);
  EXPECT_EQ(g->minY(), 2);
  EXPECT_EQ(g->maxY(), 4);
  // Outside the intersect member the group is 0 even where the add gave 255.
  EXPECT_EQ(span(*g, 0, 3, 10), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(g->isZeroRow(0, 0, 9));
  EXPECT_FALSE(g->isFullMask());
  auto single = std::make_shared<MaskGroup>();
  single->addMask(rect(0, 0, 3, 3, 0));
  EXPECT_FALSE(single->isFullMask());
  EXPECT_TRUE(single->collapse()->isFullMask());
}

TEST(BitmapMask, KindsAndSetUp) {
  // Full weights in a map still make no full mask.
  auto map = MutableIntensityMap::initWithSize(3, 2);
  const unsigned char full[6] = {255, 255, 255, 255, 255, 255};
  map->compositeMax(full, 0, 0, 3, 2);
  BitmapMask fromMap(4, 5, std::shared_ptr<IntensityMap>(map));
  EXPECT_FALSE(fromMap.isFullMask());
  EXPECT_TRUE(fromMap.mapInitialized());
  EXPECT_EQ(fromMap.maxX(), 6);
  EXPECT_EQ(fromMap.maxY(), 6);
  fromMap.setSmoothstep(3);  // too late: the map is used as it is
  fromMap.setUpMask();
  EXPECT_EQ(span(fromMap, 3, 6, 5), (std::vector<int>{0, 255, 255, 255, 0}));

  // Blank: all zero once set up; before set-up there is no map and nothing to read.
  BitmapMask blank(0, 0, 4, 4);
  EXPECT_EQ(blank.map(), nullptr);
  EXPECT_EQ(span(blank, 0, 0, 4), std::vector<int>(4, 0));
  blank.setUpMask();
  ASSERT_NE(blank.map(), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<MutableIntensityMap>(blank.map()), nullptr);
  EXPECT_TRUE(blank.isZeroRow(2, 0, 3));

  // Degenerate inputs give empty masks instead of crashes.
  BitmapMask noMap(1, 1, std::shared_ptr<IntensityMap>());
  BitmapMask noBitmap(1, 1, std::shared_ptr<const BitmapImageRep>());
  BitmapMask zeroSize(1, 1, 0, 5);
  for (BitmapMask* m : {&noMap, &noBitmap, &zeroSize}) {
    m->setUpMask();
    EXPECT_EQ(span(*m, -2, 1, 6), std::vector<int>(6, 0));
    unsigned char b[3] = {9, 9, 9};
    m->setMarqueeType(2);
    m->addSpan(b, 0, 1, 3);
    EXPECT_EQ(b[0] + b[1] + b[2], 0);
  }
}

TEST(BitmapMask, FromRenderedBitmap) {
  using maskfixtures::BitmapLayout;
  const BitmapLayout rgb = testsupport::layoutOf(NSCalibratedRGBColorSpace, 8, false, false);
  const BitmapLayout rgba = testsupport::layoutOf(NSCalibratedRGBColorSpace, 8, true, false);
  // Without alpha the whole bitmap is selected.
  BitmapMask opaque(2, 3, maskfixtures::bitmapWithAlpha(rgb, Grid(4, std::vector<int>(5, 0))));
  opaque.setUpMask();
  for (int y = 3; y <= 6; ++y) EXPECT_EQ(span(opaque, 1, y, 7), (std::vector<int>{0, 255, 255, 255, 255, 255, 0}));
  EXPECT_EQ(span(opaque, 1, 7, 7), std::vector<int>(7, 0));

  // An antialiased rendering of 101 × 51 pixels covers 50 × 25.
  BitmapMask aa(0, 0, maskfixtures::bitmapWithAlpha(rgba, Grid(51, std::vector<int>(101, 255))), true);
  EXPECT_EQ(aa.maxX() - aa.minX() + 1, 50);
  EXPECT_EQ(aa.maxY() - aa.minY() + 1, 25);
  EXPECT_EQ(aa.map(), nullptr);  // made at set-up
  aa.setUpMask();
  EXPECT_EQ(aa.map()->width(), 50);
  EXPECT_NE(aa.bitmap(), nullptr);  // kept after the map is made

  // The bitmap's bottom memory row is map row 0, i.e. the mask's first row.
  Grid alpha(3, std::vector<int>(2, 0));
  alpha[2][0] = 200;  // bottom-left pixel
  BitmapMask placed(10, 20, maskfixtures::bitmapWithAlpha(rgba, alpha));
  placed.setUpMask();
  EXPECT_EQ(span(placed, 10, 20, 2), (std::vector<int>{200, 0}));
  EXPECT_EQ(span(placed, 10, 22, 2), (std::vector<int>{0, 0}));

  // A soft edge set before set-up smooths the map: box or Gaussian.
  Grid dot(7, std::vector<int>(7, 0));
  dot[3][3] = 255;
  for (bool gaussian : {false, true}) {
    BitmapMask soft(0, 0, maskfixtures::bitmapWithAlpha(rgba, dot));
    soft.setSmoothstep(3);
    soft.setGaussianSmooth(gaussian);
    soft.setUpMask();
    auto expected = MutableIntensityMap::initWithBitmap(*maskfixtures::bitmapWithAlpha(rgba, dot));
    if (gaussian) expected->gaussSmoothWithSize(3);
    else expected->boxSmoothWithSize(3);
    for (int y = 0; y < 7; ++y) {
      std::vector<unsigned char> row(7);
      expected->getRow(row.data(), 0, y, 7);
      EXPECT_EQ(span(soft, 0, y, 7), std::vector<int>(row.begin(), row.end())) << gaussian;
    }
    if (!gaussian) {
      EXPECT_EQ(span(soft, 3, 3, 1), std::vector<int>{28});
    }
  }
}
