// Rendering selections into masks, against exact pixel coverage.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "SelectionFixtures.h"
#include "document/masks/BitmapMask.h"
#include "document/masks/MaskGroup.h"
#include "document/masks/MutableIntensityMap.h"
#include "document/selections/MarqueeGroup.h"

using namespace selfix;

namespace {

constexpr int kW = 64, kH = 48;
// Edge pixels (partly covered) may differ from the exact area by this much:
// the rasterizer's own sub-pixel precision and the curve flattening.
constexpr double kEdgeBand = 4.0;

struct CoverageCase {
  const char* name;
  std::function<std::shared_ptr<BezierMarquee>()> make;
  std::function<double(int, int)> coverage;
};

}  // namespace

TEST(SelectionMask, ShapesMatchExactCoverage) {
  const QPointF c(31.3, 23.6);
  const std::vector<QPointF> starPoly = starPolygon(c, 20.0, 0.45, 10);
  const CoverageCase cases[] = {
      {"rectangle", [&] { return rectangle(c, 17.25, 9.6); },
       [&](int x, int y) {
         return polygonCoverage({c + QPointF(-17.25, -9.6), c + QPointF(17.25, -9.6), c + QPointF(17.25, 9.6),
                                 c + QPointF(-17.25, 9.6)},
                                x, y);
       }},
      {"ellipse", [&] { return ellipse(c, 22.4, 15.7); }, [&](int x, int y) { return ellipseCoverage(c, 22.4, 15.7, x, y); }},
      {"star", [&] { return star(c, 20.0, 0.45, 10); }, [&](int x, int y) { return polygonCoverage(starPoly, x, y); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto m = k.make();
    const std::vector<int> got = weights(m->maskForLayer(layer72(kW, kH)), kW, kH);
    double total = 0, exactTotal = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const double exact = 255 * k.coverage(x, y);
        const int v = got[size_t(y) * kW + x];
        total += v;
        exactTotal += exact;
        const bool edge = exact > 0.5 && exact < 254.5;
        ASSERT_NEAR(v, exact, edge ? kEdgeBand : 1.0) << x << "," << y;
      }
    EXPECT_NEAR(total / exactTotal, 1.0, 0.002);
  }
}

TEST(SelectionMask, RectangleOnPixelsGivesFullWeightsAndAOneMarginImage) {
  // Pixels 10 .. 29 by 10 .. 19.
  auto m = rectangle(QPointF(20, 15), 10, 5);
  auto mask = std::dynamic_pointer_cast<BitmapMask>(m->maskForLayer(layer72(40, 30)));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->minX(), 9);
  EXPECT_EQ(mask->minY(), 9);
  EXPECT_EQ(mask->pixelsWide(), 22);
  EXPECT_EQ(mask->pixelsHigh(), 12);
  const std::vector<int> got = weights(mask, 40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool in = x >= 10 && x <= 29 && y >= 10 && y <= 19;
      ASSERT_EQ(got[size_t(y) * 40 + x], in ? 255 : 0) << x << "," << y;
    }
}

TEST(SelectionMask, SoftEdgeChoosesAntialiasingOrSmoothing) {
  struct Case {
    double dpi, smoothstep;
    bool antialiased;
    int smooth;
  } cases[] = {{72, 0, false, 0}, {72, 1, true, 0}, {72, 2, false, 2}, {144, 0.5, true, 0}, {144, 2, false, 4}};
  for (const auto& k : cases) {
    auto m = ellipse(QPointF(30, 20), 12, 8);
    m->setSmoothstep(k.smoothstep);
    LayerPlacement l = layer72(60, 40);
    l.dpi = k.dpi;
    auto mask = std::dynamic_pointer_cast<BitmapMask>(m->maskForLayer(l));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->isAntialiased(), k.antialiased) << k.dpi << " " << k.smoothstep;
    EXPECT_EQ(mask->smoothstep(), k.smooth);
    const std::vector<int> got = weights(mask, 60, 40);
    EXPECT_EQ(got[20 * 60 + 30], 255);  // the centre
    EXPECT_EQ(got[20 * 60 + 2], 0);
  }
}

TEST(SelectionMask, OutlineStrokesWithItsWidthInDocumentPoints) {
  // A rectangle outline of width 4 points: 2 points on each side of the path.
  auto m = rectangle(QPointF(30, 20), 15, 10);
  m->setIsOutline(true);
  m->setOutline(4);
  std::vector<int> got = weights(m->maskForLayer(layer72(60, 40)), 60, 40);
  EXPECT_EQ(got[20 * 60 + 13], 255);  // x 13 .. 14 lies within 2 of the left edge at 15
  EXPECT_EQ(got[20 * 60 + 16], 255);
  EXPECT_EQ(got[20 * 60 + 12], 0);
  EXPECT_EQ(got[20 * 60 + 17], 0);
  EXPECT_EQ(got[20 * 60 + 30], 0);  // the inside is not selected

  // At 300 dpi one point spans 300/72 pixels: the stroke is about 16.7 pixels
  // wide and must not be cut by the border of the rendering.
  LayerPlacement hi = layer72(260, 180);
  hi.dpi = 300;
  hi.transform = HVAffineTransform::scaleTransform(72.0 / 300);
  got = weights(m->maskForLayer(hi), 260, 180);
  const int left = int(15 * 300 / 72.0);  // the left edge in pixels, 62.5
  const int midRow = int(20 * 300 / 72.0);
  EXPECT_EQ(got[size_t(midRow) * 260 + left - 7], 255);
  EXPECT_EQ(got[size_t(midRow) * 260 + left + 7], 255);
  EXPECT_EQ(got[size_t(midRow) * 260 + left - 10], 0);
}

TEST(SelectionMask, SoftEdgeAtHighResolutionIsNotCutAtTheRenderingBorder) {
  // 10 points of soft edge at 300 dpi are 42 pixels of smoothing, spreading
  // about 21 pixels beyond the outline.
  auto m = rectangle(QPointF(100, 100), 30, 30);
  m->setSmoothstep(10);
  LayerPlacement l = layer72(300, 300);
  l.dpi = 300;
  auto mask = m->maskForLayer(l);
  ASSERT_TRUE(mask);
  const std::vector<int> got = weights(mask, 300, 300);
  EXPECT_GT(got[100 * 300 + 130 + 15], 0);
  EXPECT_LT(got[100 * 300 + 130 + 15], 64);
  EXPECT_EQ(got[100 * 300 + 130 + 23], 0);
  EXPECT_LE(mask->maxX(), 299);
  EXPECT_GE(mask->maxX(), 130 + 22);
}

TEST(SelectionMask, NegativeOriginTruncatesTowardsZeroAndDegenerateGivesNil) {
  auto m = rectangle(QPointF(40, 10), 5.25, 5);  // x from 34.75 to 45.25
  auto mask = m->maskForLayer(layer72(40, 30));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->minX(), 33);  // 33.75 towards zero
  EXPECT_EQ(mask->maxX(), 40);  // cut at the layer grown by the one-pixel margin
  // Wholly outside the layer, a selection renders nothing at all.
  EXPECT_EQ(rectangle(QPointF(-200, 10), 5.25, 5)->maskForLayer(layer72(40, 30)), nullptr);
  auto point = std::make_shared<BezierMarquee>(QPointF(5, 5));
  point->addKnobAtPoint(QPointF(5, 5));
  EXPECT_EQ(point->maskForLayer(layer72(40, 30)), nullptr);
  EXPECT_EQ(std::make_shared<BezierMarquee>()->maskForLayer(layer72(40, 30)), nullptr);
}

TEST(SelectionMask, AnIntersectingSelectionOutsideTheLayerLeavesNothing) {
  auto inside = rectangle(QPointF(20, 15), 10, 5);
  auto outside = rectangle(QPointF(-200, 15), 10, 5);
  outside->setMarqueeType(Marquee::kIntersect);
  auto group = std::make_shared<MarqueeGroup>();
  group->insertLayer(inside, 0);
  group->insertLayer(outside, 0);
  const std::vector<int> got = weights(group->maskForLayer(layer72(40, 30)), 40, 30);
  for (int v : got) ASSERT_EQ(v, 0);
}

TEST(SelectionMask, IntensityAndTypeReachTheMask) {
  auto m = rectangle(QPointF(20, 15), 10, 5);
  m->setIntensity(0.5);
  m->setMarqueeType(Marquee::kSubtract);
  auto mask = m->maskForLayer(layer72(40, 30));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->marqueeType(), Marquee::kSubtract);
  EXPECT_EQ(weights(mask, 40, 30)[15 * 40 + 20], 128);
}

// Combined masks

namespace {

std::vector<int> combine(const std::vector<std::shared_ptr<Marquee>>& list, int w, int h) {
  // The reference: each selection's own mask, folded per pixel in the
  // group's order (adds, then subtracts, then intersects).
  bool anyAdd = false;
  for (auto& m : list) anyAdd |= m->marqueeType() == Marquee::kAdd;
  std::vector<int> out(size_t(w) * h, anyAdd ? 0 : 255);
  for (int type = 0; type <= 2; ++type)
    for (auto& m : list) {
      if (m->marqueeType() != type) continue;
      const std::vector<int> single = weights(m->maskForLayer(layer72(w, h)), w, h);
      for (size_t i = 0; i < out.size(); ++i) {
        if (type == 0) out[i] = std::max(out[i], single[i]);
        if (type == 1) out[i] = std::max(out[i] - single[i], 0);
        if (type == 2) out[i] = std::min(out[i], single[i]);
      }
    }
  return out;
}

}  // namespace

TEST(SelectionGroupMask, CombinationEqualsThePerPixelFoldOfSingleMasks) {
  struct Case {
    const char* name;
    int types[3];
    double intensity[3];
  } cases[] = {
      {"add add add", {0, 0, 0}, {1, 1, 1}},
      {"subtract add intersect", {1, 0, 2}, {1, 1, 1}},
      {"intersect subtract add", {2, 1, 0}, {1, 0.5, 1}},
      {"only subtract", {1, 1, 1}, {1, 1, 0.3}},
      {"add intersect intersect", {0, 2, 2}, {0.7, 1, 1}},
  };
  const int w = 80, h = 60;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::shared_ptr<Marquee>> list = {rectangle(QPointF(30, 30), 20, 15), ellipse(QPointF(45, 28), 22, 18),
                                                  star(QPointF(40, 32), 25, 0.5, 10)};
    list[2]->setSmoothstep(2);
    auto root = std::make_shared<MarqueeGroup>();
    for (int i = 0; i < 3; ++i) {
      list[i]->setMarqueeType(k.types[i]);
      list[i]->setIntensity(k.intensity[i]);
      root->addLayer(list[i]);
    }
    EXPECT_EQ(weights(root->maskForLayer(layer72(w, h)), w, h), combine(list, w, h));
  }
}

TEST(SelectionGroupMask, EmptyOneAndNothing) {
  auto root = std::make_shared<MarqueeGroup>();
  auto full = root->maskForLayer(layer72(20, 10));
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->isFullMask());
  EXPECT_EQ(weights(full, 20, 10), std::vector<int>(200, 255));

  root->addLayer(rectangle(QPointF(10, 5), 3, 3));
  EXPECT_TRUE(std::dynamic_pointer_cast<BitmapMask>(root->maskForLayer(layer72(20, 10))));  // the mask itself

  auto nothing = std::make_shared<MarqueeGroup>();
  nothing->addLayer(std::make_shared<BezierMarquee>());
  EXPECT_EQ(nothing->maskForLayer(layer72(20, 10)), nullptr);
}

TEST(SelectionGroupMask, NestedGroupChoosesThePassNotTheOperation) {
  const int w = 40, h = 30;
  auto root = std::make_shared<MarqueeGroup>();
  auto nested = std::make_shared<MarqueeGroup>();
  nested->setMarqueeType(Marquee::kSubtract);
  auto inner = rectangle(QPointF(30, 15), 5, 5);
  nested->addLayer(inner);
  auto big = rectangle(QPointF(15, 15), 10, 10);
  big->setMarqueeType(Marquee::kSubtract);
  root->addLayer(nested);
  root->addLayer(big);
  // No add member at the root: the whole layer, minus the big rectangle,
  // then the nested group's rectangle added in the subtract pass.
  const std::vector<int> got = weights(root->maskForLayer(layer72(w, h)), w, h);
  EXPECT_EQ(got[15 * w + 15], 0);
  EXPECT_EQ(got[15 * w + 30], 255);
  EXPECT_EQ(got[2 * w + 38], 255);
}

namespace {

// The combination folded pixel by pixel from the single selections' masks,
// as the selection tree and mask groups define it: a group's steps are a
// full layer when no member adds, then its adds, subtracts and intersects
// in list order; a nested group's steps act directly on its parent's pixels
// inside the nested group's bounds, whatever the nested group's own type.
struct FoldReference {
  int w, h;
  LayerPlacement layer;

  struct Bounds {
    int x0 = 1000000, y0 = 1000000, x1 = -2000000, y1 = -2000000;
    bool empty() const { return x0 > x1 || y0 > y1; }
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  };
  struct Step {
    int type;  // the type its mask combines with
    const GroupObject* object = nullptr;  // nullptr: the full layer
  };

  static int typeOf(const GroupObject& o) {
    if (auto* m = dynamic_cast<const Marquee*>(&o)) return m->marqueeType();
    return static_cast<const MarqueeGroup&>(o).marqueeType();
  }

  std::vector<Step> steps(const MarqueeGroup& g) const {
    std::vector<Step> out;
    const auto members = g.layers();
    if (std::none_of(members.begin(), members.end(), [](const auto& m) { return typeOf(*m) == Marquee::kAdd; }))
      out.push_back({Marquee::kAdd, nullptr});
    for (int type = Marquee::kAdd; type <= Marquee::kIntersect; ++type)
      for (const auto& m : members)
        if (typeOf(*m) == type) {
          if (auto* nested = dynamic_cast<const MarqueeGroup*>(m.get())) {
            const auto inner = steps(*nested);
            if (inner.size() == 1) out.push_back(inner.front());  // the group is its one mask
            else if (!inner.empty()) out.push_back({Marquee::kAdd, nested});  // a mask group adds by its bounds
          } else {
            out.push_back({type, m.get()});
          }
        }
    return out;
  }

  Bounds boundsOf(const Step& s) const {
    if (!s.object) return Bounds{0, 0, w - 1, h - 1};
    if (auto* g = dynamic_cast<const MarqueeGroup*>(s.object)) return combined(steps(*g));
    auto mask = static_cast<const Marquee*>(s.object)->maskForLayer(layer);
    return Bounds{mask->minX(), mask->minY(), mask->maxX(), mask->maxY()};
  }
  Bounds combined(const std::vector<Step>& list) const {
    Bounds b;
    for (const Step& s : list) {
      const Bounds m = boundsOf(s);
      if (s.type == Marquee::kAdd && !m.empty()) {
        if (b.empty()) b = m;
        else b = {std::min(b.x0, m.x0), std::min(b.y0, m.y0), std::max(b.x1, m.x1), std::max(b.y1, m.y1)};
      } else if (s.type == Marquee::kIntersect) {
        b = {std::max(b.x0, m.x0), std::max(b.y0, m.y0), std::min(b.x1, m.x1), std::min(b.y1, m.y1)};
      }
    }
    return b;
  }

  // Applies one step to the pixels of `region`.
  void apply(const Step& s, std::vector<int>& buffer, const Bounds& region) const {
    if (auto* g = s.object ? dynamic_cast<const MarqueeGroup*>(s.object) : nullptr) {
      const auto inner = steps(*g);
      const Bounds own = combined(inner);
      const Bounds inside{std::max(region.x0, own.x0), std::max(region.y0, own.y0), std::min(region.x1, own.x1),
                          std::min(region.y1, own.y1)};
      for (const Step& i : inner) apply(i, buffer, inside);
      return;
    }
    const std::vector<int> single =
        s.object ? weights(static_cast<const Marquee*>(s.object)->maskForLayer(layer), w, h) : std::vector<int>(size_t(w) * h, 255);
    const Bounds own = boundsOf(s);
    for (int y = std::max(region.y0, 0); y <= std::min(region.y1, h - 1); ++y)
      for (int x = std::max(region.x0, 0); x <= std::min(region.x1, w - 1); ++x) {
        int& b = buffer[size_t(y) * w + x];
        const int m = single[size_t(y) * w + x];
        if (s.type == Marquee::kAdd) b = std::max(b, m);
        else if (s.type == Marquee::kSubtract) b = std::max(b - m, 0);
        else b = own.contains(x, y) ? std::min(b, m) : 0;
      }
  }

  std::vector<int> fold(const MarqueeGroup& root) const {
    std::vector<int> buffer(size_t(w) * h, 0);
    const auto list = steps(root);
    const Bounds region = list.size() == 1 ? Bounds{0, 0, w - 1, h - 1} : combined(list);
    for (const Step& s : list) apply(s, buffer, region);
    return buffer;
  }
};

std::shared_ptr<BezierMarquee> typed(std::shared_ptr<BezierMarquee> m, int type) {
  m->setMarqueeType(type);
  return m;
}

std::shared_ptr<MarqueeGroup> groupOf(int type, std::vector<std::shared_ptr<GroupObject>> members) {
  auto g = std::make_shared<MarqueeGroup>();
  g->setMarqueeType(type);
  for (auto& m : members) g->addLayer(m);
  return g;
}

}  // namespace

TEST(SelectionGroupMask, NestedGroupsFoldTheirMembersIntoTheirParent) {
  const int w = 48, h = 36;
  const int add = Marquee::kAdd, sub = Marquee::kSubtract, cut = Marquee::kIntersect;
  auto A = [] { return rectangle(QPointF(16, 16), 10, 9); };
  auto B = [] { return rectangle(QPointF(34, 20), 9, 7); };  // reaches past A
  auto C = [] { return ellipse(QPointF(26.5, 15.5), 8.3, 6.1); };
  auto D = [] { return rectangle(QPointF(22, 9), 14, 4); };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<MarqueeGroup>()> make;
  } cases[] = {
      {"subtract group of two adds", [&] { return groupOf(add, {A(), groupOf(sub, {B(), C()})}); }},
      {"subtract group of an add and a subtract", [&] { return groupOf(add, {A(), groupOf(sub, {B(), typed(C(), sub)})}); }},
      {"intersect group of two adds", [&] { return groupOf(add, {A(), groupOf(cut, {B(), C()})}); }},
      {"intersect group of two intersects",
       [&] { return groupOf(add, {A(), typed(B(), add), groupOf(cut, {typed(C(), cut), typed(D(), cut)})}); }},
      {"subtract group of all three kinds",
       [&] { return groupOf(add, {groupOf(sub, {typed(D(), sub), B(), typed(C(), cut)}), A()}); }},
      {"nested twice",
       [&] { return groupOf(add, {A(), groupOf(cut, {B(), groupOf(sub, {C(), typed(D(), sub)})})}); }},
      {"only groups", [&] { return groupOf(add, {groupOf(sub, {A(), B()}), groupOf(cut, {typed(C(), cut), D()})}); }},
  };
  const FoldReference reference{w, h, layer72(w, h)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = c.make();
    const std::vector<int> got = weights(root->maskForLayer(layer72(w, h)), w, h);
    const std::vector<int> expected = reference.fold(*root);
    ASSERT_EQ(got.size(), expected.size());
    int differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != expected[i] && differing++ < 5) ADD_FAILURE() << "pixel " << i % w << "," << i / w << ": " << got[i] << " != " << expected[i];
    EXPECT_EQ(differing, 0);
    EXPECT_GT(std::count(expected.begin(), expected.end(), 255), 0);  // the case selects something
  }
}

TEST(SelectionMask, HugeSoftEdgesAreBoundedByTheBlurAndTheLayer) {
  // Past the largest kernel a softer edge blurs no further: the mask is that
  // of the largest kernel, and it never reaches further than the kernel does
  // beyond the layer, however soft the edge or wide the stroke is said to be.
  constexpr int kLongest = MutableIntensityMap::kMaxKernelLength;
  const int reach = kLongest + 2;
  struct Case {
    const char* name;
    std::function<std::shared_ptr<BezierMarquee>()> make;
  } shapes[] = {
      {"2 x 2", [] { return rectangle(QPointF(8, 8), 1, 1); }},
      {"edge across the layer", [] { return rectangle(QPointF(-496, 8), 504, 2000); }},
  };
  for (const Case& shape : shapes) {
    auto reference = shape.make();
    reference->setSmoothstep(kLongest);
    const std::vector<int> expected = weights(reference->maskForLayer(layer72(16, 16)), 16, 16);
    for (double softness : {1500.0, 1e7, 1e300}) {
      SCOPED_TRACE(testing::Message() << shape.name << ", softness " << softness);
      auto m = shape.make();
      m->setSmoothstep(softness);
      auto mask = m->maskForLayer(layer72(16, 16));
      ASSERT_TRUE(mask);
      EXPECT_EQ(weights(mask, 16, 16), expected);
      EXPECT_GE(mask->minX(), -reach);
      EXPECT_GE(mask->minY(), -reach);
      EXPECT_LE(mask->maxX(), 16 + reach);
      EXPECT_LE(mask->maxY(), 16 + reach);
    }
  }

  // A stroke far wider than the layer is rendered only where it meets the layer.
  auto wide = rectangle(QPointF(8, 8), 1, 1);
  wide->setIsOutline(true);
  wide->setOutline(30000);
  auto stroke = wide->maskForLayer(layer72(16, 16));
  ASSERT_TRUE(stroke);
  EXPECT_EQ(weights(stroke, 16, 16), std::vector<int>(256, 255));
  EXPECT_LE(stroke->maxX() - stroke->minX(), 16 + 8);
  EXPECT_LE(stroke->maxY() - stroke->minY(), 16 + 8);
}
