// The reduced copies the screen reads below zoom 1: what they hold against
// a direct reduction, when the screen uses them, and that they follow every
// way pixels change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/Color.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/HVAffineTransform.h"
#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVBitmap.h"
#include "raster/HVBitmapPixelFunctions.h"
#include "raster/HVBitmapReductions.h"
#include "raster/HVDisplayBitmap.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"

namespace {

using Pixel = std::array<double, 4>;

// What the screen shows of full-size pixel (x, y): the layout's composite
// function over transparent black; outside the bitmap, transparent.
Pixel shown(HVBitmap& b, int x, int y) {
  if (x < 0 || y < 0 || x >= b.pixelsWide() || y >= b.pixelsHigh()) return {0, 0, 0, 0};
  unsigned char q[4] = {0, 0, 0, 0};
  pixelCompositeFunction(b)(&b, x, y, q);
  return {double(q[0]), double(q[1]), double(q[2]), double(q[3])};
}

// The exact mean of the 2^level square of full-size pixels under pixel (i, j).
Pixel reference(HVBitmap& b, int level, int i, int j) {
  const int n = 1 << level;
  Pixel sum{0, 0, 0, 0};
  for (int y = j * n; y < (j + 1) * n; ++y)
    for (int x = i * n; x < (i + 1) * n; ++x) {
      const Pixel p = shown(b, x, y);
      for (int c = 0; c < 4; ++c) sum[c] += p[c];
    }
  for (double& v : sum) v /= n * n;
  return sum;
}

Pixel pixelOf(const HVBitmap& reduced, int i, int j) {
  const unsigned char* p = reduced.bitmapData() + (reduced.pixelsHigh() - 1 - j) * reduced.bytesPerRow() + i * 4;
  return {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
}

std::vector<unsigned char> bytes(const HVDisplayBitmap& d) {
  return std::vector<unsigned char>(d.bitmapData(), d.bitmapData() + d.bytesPerRow() * d.pixelsHigh());
}

// Each level rounds the mean of four pixels of the level above: at most
// half a step off per level against the exact mean of the whole square.
TEST(ReducedCopies, HoldTheMeanOfEachSquareWithinHalfAStepPerLevel) {
  using testsupport::layoutOf;
  const testsupport::BitmapLayout layouts[] = {
      layoutOf(NSDeviceRGBColorSpace, 8, true, false), layoutOf(NSDeviceRGBColorSpace, 8, false, false),
      layoutOf(NSDeviceRGBColorSpace, 8, true, true), layoutOf(NSCalibratedWhiteColorSpace, 8, false, false),
      layoutOf(NSCalibratedWhiteColorSpace, 4, true, false)};
  struct Size { int w, h; };
  std::mt19937 rng(3);
  for (const auto& layout : layouts)
    // The tall one is rebuilt in bands on several threads.
    for (const Size size : {Size{1, 1}, Size{2, 2}, Size{3, 5}, Size{7, 4}, Size{33, 17}, Size{40, 9}, Size{37, 1031}}) {
      auto b = testsupport::makeRandomBitmap(layout, size.w, size.h, rng);
      ASSERT_TRUE(b) << layout.describe();
      b->setupBitmap();
      // Meshed 8-bit RGBA premultiplied as stored layers are (the screen
      // reads its bytes as they are, without the composite function's skips).
      if (HVCompositeFormatOf(*b) == HVCompositeFormat::RGBA32)
        for (int y = 0; y < size.h; ++y)
          for (unsigned char* p = b->bitmapData() + y * b->bytesPerRow(); p < b->bitmapData() + y * b->bytesPerRow() + size.w * 4; p += 4)
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] % (p[3] + 1));
      int w = size.w, h = size.h;
      for (int level = 1; level <= 3; ++level) {
        w = (w + 1) / 2, h = (h + 1) / 2;
        const std::shared_ptr<HVBitmap> reduced = b->reductions().reducedCopy(*b, level);
        ASSERT_TRUE(reduced);
        ASSERT_EQ(reduced->pixelsWide(), w);
        ASSERT_EQ(reduced->pixelsHigh(), h);
        for (int j = 0; j < h; ++j)
          for (int i = 0; i < w; ++i) {
            const Pixel want = reference(*b, level, i, j), got = pixelOf(*reduced, i, j);
            for (int c = 0; c < 4; ++c)
              ASSERT_LE(std::fabs(got[c] - want[c]), 0.5 * level + 1e-9)
                  << layout.describe() << " " << size.w << "x" << size.h << " level " << level << " at " << i << ","
                  << j << " channel " << c;
          }
      }
      EXPECT_EQ(b->reductions().levelsMade(), 3);
      b->reductions().release();
      EXPECT_EQ(b->reductions().levelsMade(), 0);
    }
}

TEST(ReducedCopies, TheLevelKeepsAStepOfAtLeastOneScreenPixel) {
  struct Case { double scale; int w, h, level; };
  const Case cases[] = {{1, 100, 100, 0},     {2, 100, 100, 0},    {0.7, 100, 100, 0},  {0.5, 100, 100, 1},
                        {0.5 + 1e-12, 100, 100, 1}, {0.26, 100, 100, 1}, {0.25, 100, 100, 2}, {0.1, 100, 100, 3},
                        {1e-300, 5, 3, 3},    {1e-300, 1, 1, 0},   {0, 100, 100, 0},    {-0.5, 100, 100, 0},
                        {std::nan(""), 100, 100, 0}, {INFINITY, 100, 100, 0}};
  for (const Case& k : cases)
    EXPECT_EQ(HVBitmapReductions::levelForScale(k.scale, k.w, k.h), k.level) << k.scale << " " << k.w << "x" << k.h;
}

// A placement of the layer: `zoom`, turned by `angle`, its centre at (60, 45).
HVAffineTransform placement(int w, int h, double zoom, double angle) {
  HVAffineTransform t = HVAffineTransform::translationTransform(60, 45);
  t.appendRotateBy(angle);
  t.appendScaleBy(zoom);
  t.appendTranslateBy(-w / 2.0, -h / 2.0);
  return t;
}

// Straight random pixels, opaque and not.
std::shared_ptr<OBitmap> layer(int w, int h, unsigned seed) {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, w, h, 8, 4, true, false, NSDeviceRGBColorSpace);
  std::mt19937 rng(seed);
  std::vector<RGBAPixel> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (RGBAPixel& p : row) p = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng() % 3 ? 255 : rng())};
    b->putRGBAPixel(row.data(), 0, y, w);
  }
  return b;
}

HVDisplayBitmap screenOf(HVBitmap& b, const HVAffineTransform& t) {
  HVDisplayBitmap d(120, 90);
  d.clear();
  d.interpolateOver(b, t);
  return d;
}

TEST(ReducedCopies, TheScreenReadsThemOnlyBelowHalfZoom) {
  for (double zoom : {1.0, 0.75, 2.0}) {
    auto b = layer(64, 48, 1);
    screenOf(*b, placement(64, 48, zoom, 0.4));
    EXPECT_EQ(b->reductions().levelsMade(), 0) << zoom;
  }
  // A pure translation composites the full-size pixels.
  auto t = layer(64, 48, 1);
  screenOf(*t, HVAffineTransform::translationTransform(3, 4));
  EXPECT_EQ(t->reductions().levelsMade(), 0);

  for (auto [zoom, levels] : {std::pair{0.5, 1}, std::pair{0.3, 1}, std::pair{0.25, 2}}) {
    auto b = layer(64, 48, 1);
    const HVDisplayBitmap d = screenOf(*b, placement(64, 48, zoom, 0.4));
    EXPECT_EQ(b->reductions().levelsMade(), levels) << zoom;
    // The screen is the reduced copy laid through the same placement.
    HVAffineTransform fromReduced = placement(64, 48, zoom, 0.4);
    fromReduced.appendScaleBy(double(1 << levels));
    HVDisplayBitmap want(120, 90);
    want.clear();
    want.layOverWith(*b->reductions().reducedCopy(*b, levels), fromReduced, affineInterpolationFunction(*b), true);
    EXPECT_EQ(bytes(d), bytes(want)) << zoom;
  }
}

// At zoom 1/2 the screen is bilinear over the half-size copy, sampled
// where each buffer pixel's lower-left corner falls: within 2 of bilinear
// sampling of the exact 2 × 2 means, unturned, and within 3 turned (the
// copy's half step, the 8-bit weights and the interpolation's two
// truncations).
TEST(ReducedCopies, HalfZoomMatchesADirectReduction) {
  auto b = layer(64, 48, 2);
  for (double angle : {0.0, M_PI / 6}) {
    HVAffineTransform t = HVAffineTransform::translationTransform(60, 45);
    t.appendRotateBy(angle);
    t.appendScaleBy(0.5);
    t.appendTranslateBy(-32, -24);
    HVDisplayBitmap d(120, 90);
    d.interpolateOver(*b, t);
    double m[6];
    t.inverseTransform().getMatrix(m);
    double worst = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) {
        // The sample in half-size pixels from their centres, then bilinear over the exact means.
        const double u = (m[0] * x + m[1] * y + m[2]) / 2 - 0.5;
        const double v = (m[3] * x + m[4] * y + m[5]) / 2 - 0.5;
        if (u < 0.5 || v < 0.5 || u > 30.5 || v > 22.5) continue;  // the fading edge has its own test
        const int i = int(std::floor(u)), j = int(std::floor(v));
        const double fu = u - i, fv = v - j;
        const unsigned char* p = d.bitmapData() + (89 - y) * d.bytesPerRow() + x * 4;
        for (int c = 0; c < 4; ++c) {
          const double want = (1 - fv) * ((1 - fu) * reference(*b, 1, i, j)[c] + fu * reference(*b, 1, i + 1, j)[c]) +
                              fv * ((1 - fu) * reference(*b, 1, i, j + 1)[c] + fu * reference(*b, 1, i + 1, j + 1)[c]);
          worst = std::max(worst, std::fabs(p[c] - want));
        }
      }
    EXPECT_LE(worst, angle == 0 ? 2.0 : 3.0) << "angle " << angle;
  }
}

// Every way pixels change reaches the copy: rows put, an operation's rows
// and its undo, rows written straight into the planes inside an operation.
// After each the screen at zoom 1/2 equals the screen of a fresh copy of
// the bitmap, whose reduced copy is made from scratch.
TEST(ReducedCopies, TheScreenShowsEveryEdit) {
  auto b = layer(64, 48, 3);
  const HVAffineTransform t = placement(64, 48, 0.5, 0.4);
  const auto matchesAFreshCopy = [&](const char* what) {
    const HVDisplayBitmap got = screenOf(*b, t);
    auto fresh = std::make_shared<OBitmap>(*b);
    EXPECT_EQ(bytes(got), bytes(screenOf(*fresh, t))) << what;
    EXPECT_EQ(b->reductions().levelsMade(), 1) << what;
  };
  matchesAFreshCopy("made");
  const std::vector<unsigned char> before = bytes(screenOf(*b, t));

  std::vector<RGBAPixel> red(20, RGBAPixel{255, 0, 0, 255});
  for (int y = 10; y < 14; ++y) b->putRGBAPixel(red.data(), 5, y, 20);
  const int rebuilt = b->reductions().rebuilds();
  matchesAFreshCopy("rows put");
  EXPECT_GT(b->reductions().rebuilds(), rebuilt);
  EXPECT_NE(bytes(screenOf(*b, t)), before);

  b->beginOperation();
  std::vector<RGBAPixel> blue(30, RGBAPixel{0, 0, 255, 255});
  for (int y = 30; y < 40; ++y) b->putRGBAPixel(blue.data(), 20, y, 30);
  std::shared_ptr<BitmapUndoEntry> entry = b->endOperation();
  ASSERT_TRUE(entry);
  matchesAFreshCopy("operation");
  entry->performUndo();
  matchesAFreshCopy("undo");
  entry->performRedo();
  matchesAFreshCopy("redo");

  // A direct writer announces its rows, then writes while the screen draws.
  b->beginOperation();
  b->createUndoRect(0, 2, 64, 3);
  screenOf(*b, t);  // the screen draws before the writes land
  for (int y = 2; y < 5; ++y) std::memset(b->bitmapData() + (47 - y) * b->bytesPerRow(), 0x40, 64 * 4);
  b->endOperation();
  matchesAFreshCopy("direct writes");
}

}  // namespace
