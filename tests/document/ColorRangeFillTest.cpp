// The colour-range fill against a plain breadth-first flood over the same
// tolerance predicate, on small fixtures and random images.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "document/masks/IntensityMap.h"
#include "document/selections/BitmapMarquee.h"
#include "raster/BitmapHolder.h"
#include "raster/OBitmap.h"
#include "raster/PixelColor.h"

namespace {

// A layer as the fill sees it: a bitmap and its placement.
class TestLayer : public BitmapHolder {
 public:
  TestLayer(std::shared_ptr<OBitmap> bitmap, HVAffineTransform transform)
      : bitmap_(std::move(bitmap)), transform_(transform) {}
  std::shared_ptr<OBitmap> bitmap() const override { return bitmap_; }
  void assignNewBitmap(std::shared_ptr<OBitmap> bitmap) override { bitmap_ = std::move(bitmap); }
  HVAffineTransform currentTransform() const override { return transform_; }
  void setTransform(const HVAffineTransform& transform) override { transform_ = transform; }

 private:
  std::shared_ptr<OBitmap> bitmap_;
  HVAffineTransform transform_;
};

std::shared_ptr<OBitmap> rgbaBitmap(int w, int h, const std::function<RGBAPixel(int, int)>& pixel) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, 4, true, false, NSDeviceRGBColorSpace);
  EXPECT_TRUE(rep.has_value());
  auto bitmap = std::make_shared<OBitmap>(std::move(*rep));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const RGBAPixel p = pixel(x, y);
      bitmap->putRGBAPixel(&p, x, y, 1);
    }
  return bitmap;
}

std::shared_ptr<OBitmap> cmykaBitmap(int w, int h, const std::function<CMYKAPixel(int, int)>& pixel) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, 5, true, true, NSDeviceCMYKColorSpace);
  EXPECT_TRUE(rep.has_value());
  auto bitmap = std::make_shared<OBitmap>(std::move(*rep));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const CMYKAPixel p = pixel(x, y);
      bitmap->putCMYKAPixel(&p, x, y, 1);
    }
  return bitmap;
}

struct Tolerances {
  double hue[2], saturation[2], brightness[2], alpha[2];
};

constexpr Tolerances kExact = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};

// Hue, saturation, brightness and alpha of one pixel as the bitmap reads it.
std::array<int, 4> channels(OBitmap& b, int x, int y) {
  if (b.isCMYKA()) {
    CMYKAPixel p;
    b.getCMYKAPixel(&p, x, y, 1);
    return {HVCMYKAPixelHue(&p), HVCMYKAPixelSaturation(&p), HVCMYKAPixelBrightness(&p), p.a};
  }
  RGBAPixel p;
  b.getRGBAPixel(&p, x, y, 1);
  return {HVRGBAPixelHue(&p), HVRGBAPixelSaturation(&p), HVRGBAPixelBrightness(&p), p.a};
}

int score(int distance, double full, double zero, int scale) {
  const int f = std::max(0, int(full * scale));
  const int z = std::max(f, int(zero * scale));
  if (distance <= f) return 255;
  if (distance > z) return 0;
  return 255 - (distance - f) * 255 / (z - f);
}

// The expected weights: each pixel's score inside the 4-connected region of
// non-zero scores around the seed, 0 outside. Row-major from the bottom.
std::vector<int> floodFill(OBitmap& b, int sx, int sy, const Tolerances& t) {
  const int w = b.pixelsWide(), h = b.pixelsHigh();
  const auto ref = channels(b, sx, sy);
  auto scoreAt = [&](int x, int y) {
    const auto c = channels(b, x, y);
    int dh = std::abs(c[0] - ref[0]);
    if (dh > 1800) dh = 3600 - dh;
    return std::min({score(dh, t.hue[0], t.hue[1], 1800),
                     score(std::abs(c[1] - ref[1]), t.saturation[0], t.saturation[1], 255),
                     score(std::abs(c[2] - ref[2]), t.brightness[0], t.brightness[1], 255),
                     score(std::abs(c[3] - ref[3]), t.alpha[0], t.alpha[1], 255)});
  };
  std::vector<int> out(size_t(w) * h, 0);
  std::vector<bool> seen(size_t(w) * h, false);
  std::deque<std::pair<int, int>> queue{{sx, sy}};
  seen[size_t(sy) * w + sx] = true;
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    const int s = scoreAt(x, y);
    if (!s) continue;
    out[size_t(y) * w + x] = s;
    const int nx[4] = {x + 1, x - 1, x, x}, ny[4] = {y, y, y + 1, y - 1};
    for (int i = 0; i < 4; ++i) {
      if (nx[i] < 0 || nx[i] >= w || ny[i] < 0 || ny[i] >= h || seen[size_t(ny[i]) * w + nx[i]]) continue;
      seen[size_t(ny[i]) * w + nx[i]] = true;
      queue.emplace_back(nx[i], ny[i]);
    }
  }
  return out;
}

std::shared_ptr<BitmapMarquee> fillAt(const TestLayer& layer, QPointF point, const Tolerances& t) {
  return BitmapMarquee::initFillMarqueeWithLayer(layer, point, t.hue[0], t.hue[1], t.saturation[0],
                                                 t.saturation[1], t.brightness[0], t.brightness[1], t.alpha[0],
                                                 t.alpha[1]);
}

// The selection's weights over the layer's pixel grid: map pixel p lies at
// layer pixel p + d, where d comes from the selection's placement.
std::vector<int> selectedWeights(const BitmapMarquee& m, const TestLayer& layer) {
  const int w = layer.bitmap()->pixelsWide(), h = layer.bitmap()->pixelsHigh();
  const QPointF d = layer.currentTransform().inverseTransform().transformPoint(m.transform().transformPoint({0, 0}));
  const int dx = int(std::lround(d.x())), dy = int(std::lround(d.y()));
  EXPECT_NEAR(d.x(), dx, 1e-6);
  EXPECT_NEAR(d.y(), dy, 1e-6);
  std::vector<int> out(size_t(w) * h, 0);
  const IntensityMap& map = *m.map();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char v;
      map.getRow(&v, x - dx, y - dy, 1);
      out[size_t(y) * w + x] = v;
    }
  // Nothing of the map lies outside the layer.
  EXPECT_GE(dx, 0);
  EXPECT_GE(dy, 0);
  EXPECT_LE(dx + map.width(), w);
  EXPECT_LE(dy + map.height(), h);
  return out;
}

// Fills from the centre of layer pixel (sx, sy) and compares with the flood.
void expectFillMatchesFlood(const TestLayer& layer, int sx, int sy, const Tolerances& t) {
  const QPointF point = layer.currentTransform().transformPoint(QPointF(sx + 0.5, sy + 0.5));
  auto m = fillAt(layer, point, t);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(selectedWeights(*m, layer), floodFill(*layer.bitmap(), sx, sy, t)) << "seed " << sx << "," << sy;
}

const RGBAPixel kRed{220, 30, 30, 255}, kBlue{20, 40, 200, 255}, kGreen{30, 180, 40, 255};

// A picture drawn with one letter a pixel, top row first.
std::shared_ptr<OBitmap> picture(const std::vector<std::string>& rows) {
  const int h = int(rows.size()), w = int(rows[0].size());
  return rgbaBitmap(w, h, [&](int x, int y) {
    switch (rows[size_t(h - 1 - y)][size_t(x)]) {
      case 'r': return kRed;
      case 'g': return kGreen;
      default: return kBlue;
    }
  });
}

}  // namespace

TEST(ColorRangeFill, TwoColourImageSelectsTheSeedsAreaAtFullWeight) {
  TestLayer layer(picture({"rrbbbbbr",
                           "rrbrrrbr",
                           "bbbrrrbb",
                           "brrbbbbr",
                           "brrbrrbr"}),
                  HVAffineTransform());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) expectFillMatchesFlood(layer, x, y, kExact);
  // The block of red in the middle, exactly.
  auto m = fillAt(layer, QPointF(4.5, 3.5), kExact);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->map()->width(), 3);
  EXPECT_EQ(m->map()->height(), 2);
  const auto w = selectedWeights(*m, layer);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(w[size_t(y) * 8 + x], (x >= 3 && x <= 5 && y >= 2 && y <= 3) ? 255 : 0) << x << "," << y;
}

TEST(ColorRangeFill, AreasTouchingAtACornerStayApart) {
  TestLayer layer(picture({"bbbb",
                           "bbrb",
                           "brbb",
                           "bbbb"}),
                  HVAffineTransform());
  auto m = fillAt(layer, QPointF(1.5, 1.5), kExact);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->map()->width(), 1);
  EXPECT_EQ(m->map()->height(), 1);
  unsigned char v;
  m->map()->getRow(&v, 0, 0, 1);
  EXPECT_EQ(v, 255);
  // The single pixel sits where it was.
  EXPECT_EQ(m->transform().transformPoint(QPointF(0, 0)), QPointF(1, 1));
}

TEST(ColorRangeFill, ShapeWithAHole) {
  TestLayer layer(picture({"bbbbbbb",
                           "brrrrrb",
                           "brgggrb",
                           "brgbgrb",
                           "brgggrb",
                           "brrrrrb",
                           "bbbbbbb"}),
                  HVAffineTransform());
  const Tolerances cases[] = {kExact, {{0.05, 0.3}, {0.2, 0.6}, {0.1, 0.5}, {0, 0}}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}};
  for (const auto& t : cases)
    for (auto [x, y] : {std::pair{1, 1}, {3, 3}, {2, 2}, {0, 0}}) expectFillMatchesFlood(layer, x, y, t);
  // The ring keeps out both the green frame and the blue hole inside it.
  auto ring = fillAt(layer, QPointF(1.5, 1.5), kExact);
  const auto w = selectedWeights(*ring, layer);
  EXPECT_EQ(w[size_t(3) * 7 + 3], 0);
  EXPECT_EQ(w[size_t(3) * 7 + 2], 0);
  EXPECT_EQ(w[size_t(5) * 7 + 5], 255);
  // The hole alone is one pixel.
  auto hole = fillAt(layer, QPointF(3.5, 3.5), kExact);
  EXPECT_EQ(hole->map()->width(), 1);
  EXPECT_EQ(hole->map()->height(), 1);
  // Everything admitted: the whole image at 255.
  auto all = fillAt(layer, QPointF(3.5, 3.5), cases[2]);
  EXPECT_EQ(all->map()->width(), 7);
  EXPECT_EQ(all->map()->height(), 7);
}

TEST(ColorRangeFill, GradientFadesOverTheToleranceBand) {
  // Brightness rising to the right, a second ramp of hue upwards.
  TestLayer layer(rgbaBitmap(40, 12,
                             [](int x, int y) {
                               return RGBAPixel{uint8_t(x * 6), uint8_t(x * 6), uint8_t(std::min(255, x * 6 + y * 9)),
                                                255};
                             }),
                  HVAffineTransform());
  const Tolerances cases[] = {
      {{1, 1}, {1, 1}, {0.05, 0.25}, {0, 0}},
      {{1, 1}, {1, 1}, {0.1, 0.1}, {0, 0}},
      {{0.02, 0.2}, {0.1, 0.4}, {0, 0.3}, {0, 0}},
      {{1, 1}, {1, 1}, {0, 0}, {0, 0}},
  };
  for (const auto& t : cases)
    for (auto [x, y] : {std::pair{0, 0}, {20, 6}, {39, 11}, {10, 3}}) expectFillMatchesFlood(layer, x, y, t);
  // The band really is soft: some weights strictly between 0 and 255.
  auto m = fillAt(layer, QPointF(20.5, 0.5), cases[0]);
  const auto w = selectedWeights(*m, layer);
  EXPECT_TRUE(std::any_of(w.begin(), w.end(), [](int v) { return v > 0 && v < 255; }));
}

TEST(ColorRangeFill, RandomImagesMatchTheFlood) {
  std::mt19937 rng(118);
  for (int round = 0; round < 40; ++round) {
    const int w = 1 + int(rng() % 50), h = 1 + int(rng() % 30);
    const int colours = 2 + int(rng() % 3);
    std::vector<RGBAPixel> palette;
    for (int i = 0; i < colours; ++i)
      palette.push_back(RGBAPixel{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng() % 2 ? 255 : rng())});
    // Mostly palette colours, with some noise so that soft scores appear.
    auto bitmap = rgbaBitmap(w, h, [&](int, int) {
      RGBAPixel p = palette[rng() % palette.size()];
      if (rng() % 4 == 0) p.r = uint8_t(p.r + rng() % 20);
      return p;
    });
    TestLayer layer(bitmap, HVAffineTransform());
    auto u = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    Tolerances t;
    for (double* pair : {t.hue, t.saturation, t.brightness, t.alpha}) {
      pair[0] = rng() % 3 ? 0.3 * u() : 0;
      pair[1] = pair[0] + (rng() % 2 ? 0.5 * u() : 0);
    }
    expectFillMatchesFlood(layer, int(rng() % w), int(rng() % h), t);
  }
}

TEST(ColorRangeFill, CombOfManyTeethGrowsTheStack) {
  // Hundreds of teeth hanging from one bar: many shadows are pending at once.
  TestLayer layer(rgbaBitmap(601, 40, [](int x, int y) { return (y >= 38 || x % 2 == 0) ? kRed : kBlue; }),
                  HVAffineTransform());
  expectFillMatchesFlood(layer, 0, 0, kExact);
  expectFillMatchesFlood(layer, 1, 0, kExact);
  // A spiral corridor turns back on itself in every direction.
  const int n = 41;
  std::vector<std::vector<bool>> wall(n, std::vector<bool>(n, false));
  for (int k = 0; k < n / 4; ++k) {
    const int lo = 2 * k, hi = n - 1 - 2 * k;
    for (int i = lo; i <= hi; ++i) wall[lo][i] = wall[hi][i] = wall[i][lo] = wall[i][hi] = true;
    if (lo + 1 < hi) wall[lo + 1][lo] = false;  // the gate into the next ring
    if (lo + 2 <= hi) wall[lo][lo + 1] = false;
  }
  TestLayer spiral(rgbaBitmap(n, n, [&](int x, int y) { return wall[size_t(y)][size_t(x)] ? kGreen : kBlue; }),
                   HVAffineTransform());
  for (auto [x, y] : {std::pair{1, 1}, {0, 0}, {20, 20}, {3, 5}}) expectFillMatchesFlood(spiral, x, y, kExact);
}

TEST(ColorRangeFill, CMYKLayersUseTheirOwnColourFunctions) {
  std::mt19937 rng(7);
  const CMYKAPixel palette[3] = {{200, 10, 30, 0, 255}, {10, 200, 40, 20, 255}, {0, 0, 0, 250, 255}};
  TestLayer layer(cmykaBitmap(30, 20, [&](int, int) { return palette[rng() % 3]; }), HVAffineTransform());
  const Tolerances cases[] = {kExact, {{0.1, 0.4}, {0.2, 0.5}, {0.1, 1}, {0, 0}}};
  for (const auto& t : cases)
    for (auto [x, y] : {std::pair{0, 0}, {15, 10}, {29, 19}}) expectFillMatchesFlood(layer, x, y, t);
}

TEST(ColorRangeFill, HueIsMeasuredAroundTheCircle) {
  // Find one colour at 359 degrees and one at 1 degree (or 0): 10 tenths apart.
  RGBAPixel high{}, low{};
  bool haveHigh = false, haveLow = false;
  for (int g = 0; g < 256 && !(haveHigh && haveLow); ++g)
    for (int b = 0; b < 256; ++b) {
      RGBAPixel p{255, uint8_t(g), uint8_t(b), 255};
      const int hue = HVRGBAPixelHue(&p);
      if (hue == 3590 && !haveHigh) high = p, haveHigh = true;
    }
  low = high;
  std::swap(low.g, low.b);  // the mirror image across red
  ASSERT_TRUE(haveHigh);
  int d = std::abs(HVRGBAPixelHue(&high) - HVRGBAPixelHue(&low));
  if (d > 1800) d = 3600 - d;
  ASSERT_LE(d, 20);
  ASSERT_GT(d, 0);
  TestLayer layer(rgbaBitmap(4, 1, [&](int x, int) { return x < 2 ? high : low; }), HVAffineTransform());
  const Tolerances t = {{25.0 / 1800, 25.0 / 1800}, {1, 1}, {1, 1}, {0, 0}};
  auto m = fillAt(layer, QPointF(0.5, 0.5), t);
  EXPECT_EQ(m->map()->width(), 4);
  const Tolerances narrow = {{0, 0}, {1, 1}, {1, 1}, {0, 0}};
  EXPECT_EQ(fillAt(layer, QPointF(0.5, 0.5), narrow)->map()->width(), 2);
}

TEST(ColorRangeFill, SeedsOutsideTheLayerAreClampedToItsEdge) {
  // The layer sits at (100, 50) at twice the size.
  HVAffineTransform t = HVAffineTransform::translationTransform(100, 50);
  t.appendScaleBy(2);
  TestLayer layer(picture({"rrbb",
                           "rrbb",
                           "bbbg"}),
                  t);
  struct Case {
    QPointF point;
    int seedX, seedY;
  } cases[] = {
      {{0, 0}, 0, 0},           // below left: the blue corner
      {{99, 70}, 0, 2},         // left of the red block
      {{500, 51}, 3, 0},        // right: the green pixel
      {{104.5, 1000}, 2, 2},    // above
      {{101, 51}, 0, 0},        // inside
      {{107.9, 55.9}, 3, 2},    // the far corner pixel
      {{108, 51}, 3, 0},        // exactly on the right edge
      {{108.01, 51}, 3, 0},     // just beyond it
      {{101, 56}, 0, 2},        // exactly on the top edge
      {{101, 56.01}, 0, 2},     // just beyond it
      {{108, 56}, 3, 2},        // on both far edges
      {{std::numeric_limits<double>::quiet_NaN(), 52}, 0, 0},
  };
  for (const auto& c : cases) {
    auto m = fillAt(layer, c.point, kExact);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(selectedWeights(*m, layer), floodFill(*layer.bitmap(), c.seedX, c.seedY, kExact))
        << c.point.x() << "," << c.point.y();
  }
  // The selection lies over the layer: map pixel (0, 0) of the green seed's
  // area is document (100 + 2 * 3, 50).
  auto green = fillAt(layer, QPointF(500, 51), kExact);
  EXPECT_EQ(green->transform().transformPoint(QPointF(0, 0)), QPointF(106, 50));
  EXPECT_EQ(green->transform().transformPoint(QPointF(1, 1)), QPointF(108, 52));
}

TEST(ColorRangeFill, OddTolerancesGiveSoundResults) {
  TestLayer layer(rgbaBitmap(20, 3, [](int x, int) { return RGBAPixel{uint8_t(x * 12), 0, 0, 255}; }),
                  HVAffineTransform());
  // A zero tolerance below the full one is a hard threshold at the full one.
  const Tolerances inverted = {{1, 1}, {1, 1}, {0.1, 0.02}, {0, 0}};
  const Tolerances hard = {{1, 1}, {1, 1}, {0.1, 0.1}, {0, 0}};
  auto a = fillAt(layer, QPointF(0.5, 0.5), inverted), b = fillAt(layer, QPointF(0.5, 0.5), hard);
  EXPECT_EQ(selectedWeights(*a, layer), selectedWeights(*b, layer));
  // Negative, huge and NaN tolerances neither crash nor lose the seed.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Tolerances odd[] = {{{-1, -5}, {nan, nan}, {-0.5, 0}, {nan, -1}},
                            {{1e300, 1e308}, {1e300, std::numeric_limits<double>::infinity()}, {5, 9}, {2, 3}}};
  for (const auto& t : odd) {
    auto m = fillAt(layer, QPointF(7.5, 1.5), t);
    ASSERT_NE(m, nullptr);
    const auto w = selectedWeights(*m, layer);
    EXPECT_EQ(w[size_t(1) * 20 + 7], 255);
  }
  // The first: only the seed's column band of identical pixels.
  EXPECT_EQ(fillAt(layer, QPointF(7.5, 1.5), odd[0])->map()->width(), 1);
  // The second admits everything.
  EXPECT_EQ(fillAt(layer, QPointF(7.5, 1.5), odd[1])->map()->width(), 20);
}

TEST(ColorRangeFill, ConvenienceFormFillsWithExactAlpha) {
  TestLayer layer(rgbaBitmap(6, 1, [](int x, int) { return RGBAPixel{255, 0, 0, uint8_t(x < 3 ? 255 : 254)}; }),
                  HVAffineTransform());
  auto m = BitmapMarquee::initFillMarqueeWithLayer(layer, QPointF(0.5, 0.5), 1, 1, 1, 1, 1, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->map()->width(), 3);
}

TEST(ColorRangeFill, LayerWithoutPixelsGivesNoSelection) {
  TestLayer none(nullptr, HVAffineTransform());
  EXPECT_EQ(fillAt(none, QPointF(0, 0), kExact), nullptr);
  TestLayer empty(std::make_shared<OBitmap>(), HVAffineTransform());
  EXPECT_EQ(fillAt(empty, QPointF(0, 0), kExact), nullptr);
}
