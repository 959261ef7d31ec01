// The row cache: its three edge modes against a direct reference, which
// reads reach the source, slot counts and the wrap-mode preference.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "StraightImage.h"
#include "platform/UserDefaults.h"
#include "raster/PixelCache.h"

using straightimage::Read;
using straightimage::StraightImage;

namespace {

// The pixel a cache in `mode` answers at (x, y), straight from the image.
std::vector<uint8_t> expectedPixel(const StraightImage& s, int w, int h, int mode, long long x, long long y) {
  std::vector<uint8_t> p(s.pixelBytes(), 0);
  if (mode == PixelCache::kWrapClamp) {
    x = std::clamp<long long>(x, 0, w - 1);
    y = std::clamp<long long>(y, 0, h - 1);
  } else if (mode == PixelCache::kWrapTile) {
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
  } else if (x < 0 || x >= w || y < 0 || y >= h) {
    return p;  // zeros, and every mode without edge handling
  }
  const uint8_t* q = s.at(static_cast<int>(x), static_cast<int>(y));
  p.assign(q, q + s.pixelBytes());
  return p;
}

std::vector<uint8_t> cachedRun(PixelCache& c, bool cmyk, int x, int y, int count) {
  std::vector<uint8_t> out(static_cast<size_t>(count) * (cmyk ? 5 : 4), 0xAB);
  if (cmyk)
    c.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(out.data()), x, y, count);
  else
    c.getRGBAPixel(reinterpret_cast<RGBAPixel*>(out.data()), x, y, count);
  return out;
}

// Every run of up to three widths from two widths left of the image to two
// widths right of it, on every row from two heights below to two above; one
// cache serves all images of a mode in turn, so short images cut its slots
// and later, taller ones reuse them.
TEST(PixelCache, EdgeModesMatchADirectReference) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1, 1}, {5, 3}, {7, 1}, {1, 6}, {4, 4}, {9, 17}, {3, 40}};
  const int modes[] = {PixelCache::kWrapZero, PixelCache::kWrapClamp, PixelCache::kWrapTile, 7};
  std::mt19937 rng(104);
  for (bool cmyk : {false, true}) {
    for (int mode : modes) {
      PixelCache cache;
      cache.setWrapMode(mode);
      for (Size sz : sizes) {
        auto image = StraightImage::random(sz.w, sz.h, cmyk, rng);
        cache.setSource(image);
        for (int y = -2 * sz.h - 1; y <= 3 * sz.h; ++y)
          for (int x = -2 * sz.w - 2; x <= 3 * sz.w + 2; ++x)
            for (int count = 1; count <= 3 * sz.w + 1; count += 1 + count / 3) {
              const std::vector<uint8_t> got = cachedRun(cache, cmyk, x, y, count);
              for (int i = 0; i < count; ++i) {
                const std::vector<uint8_t> want = expectedPixel(*image, sz.w, sz.h, mode, x + i, y);
                ASSERT_EQ(std::vector<uint8_t>(got.begin() + i * want.size(), got.begin() + (i + 1) * want.size()),
                          want)
                    << (cmyk ? "CMYKA" : "RGBA") << " mode " << mode << ", " << sz.w << " x " << sz.h << ", run of "
                    << count << " from (" << x << ", " << y << "), pixel " << i;
              }
            }
        EXPECT_FALSE(image->strayRead) << "mode " << mode << ", " << sz.w << " x " << sz.h;
      }
    }
  }
}

// Runs that start where an int ends, in every mode: no overflow, no read
// outside the source.
TEST(PixelCache, RunsFarOutsideStayInTheirMode) {
  std::mt19937 rng(7);
  auto image = StraightImage::random(5, 3, false, rng);
  struct Case {
    int x, y, count;
  };
  const Case cases[] = {{INT_MIN, 1, 12}, {INT_MAX - 4, 0, 5}, {INT_MAX, INT_MIN, 3}, {-1000000007, 1000000009, 11}};
  for (int mode : {0, 1, 2, 5})
    for (const Case& c : cases) {
      PixelCache cache(image);
      cache.setWrapMode(mode);
      const std::vector<uint8_t> got = cachedRun(cache, false, c.x, c.y, c.count);
      for (int i = 0; i < c.count; ++i)
        ASSERT_EQ(std::vector<uint8_t>(got.begin() + 4 * i, got.begin() + 4 * i + 4),
                  expectedPixel(*image, 5, 3, mode, static_cast<long long>(c.x) + i, c.y))
            << "mode " << mode << " x " << c.x << " y " << c.y << " pixel " << i;
      EXPECT_FALSE(image->strayRead);
    }
}

TEST(PixelCache, EveryRowOfAShortSourceKeepsItsOwnSlot) {
  std::mt19937 rng(1);
  auto image = StraightImage::random(8, 5, false, rng);
  PixelCache cache(image);
  std::vector<RGBAPixel> row(8);
  cache.getRGBAPixel(row.data(), 0, 0, 8);
  EXPECT_EQ(cache.cacheHeight(), 5);
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < 5; ++y) cache.getRGBAPixel(row.data(), 0, y, 8);
  // One fetch a row, all in the first pass: no slot held a row before it was
  // read, and no two rows share one.
  const std::vector<Read> want = {{0, 0, 8}, {0, 1, 8}, {0, 2, 8}, {0, 3, 8}, {0, 4, 8}};
  EXPECT_EQ(image->reads, want);
}

TEST(PixelCache, WindowsWidenByAMargin) {
  auto image = std::make_shared<StraightImage>(1000, 10, false);
  PixelCache cache(image);
  std::vector<RGBAPixel> buf(64);
  cache.getRGBAPixel(buf.data(), 100, 3, 10);
  cache.getRGBAPixel(buf.data(), 90, 3, 6);
  cache.getRGBAPixel(buf.data(), 70, 3, 51);
  cache.getRGBAPixel(buf.data(), 80, 3, 40);  // inside the window: no fetch
  cache.getRGBAPixel(buf.data(), 0, 3, 10);   // the margin stops at the edges
  cache.getRGBAPixel(buf.data(), 990, 3, 10);
  const std::vector<Read> want = {{100, 3, 10}, {66, 3, 44}, {66, 3, 79}, {0, 3, 145}, {0, 3, 1000}};
  EXPECT_EQ(image->reads, want);
}

TEST(PixelCache, HintsGrowTheSlotsToAPowerOfTwo) {
  PixelCache cache;
  EXPECT_EQ(cache.cacheHeight(), 16);
  cache.hintCacheSize(20);
  EXPECT_EQ(cache.cacheHeight(), 32);
  cache.hintCacheSize(8);
  EXPECT_EQ(cache.cacheHeight(), 32);
  cache.hintCacheSize(INT_MAX);
  EXPECT_EQ(cache.cacheHeight(), 1 << 30);
  // Setup cuts that to the source's height; nothing of that size is made.
  auto image = std::make_shared<StraightImage>(3, 40, false);
  cache.setSource(image);
  RGBAPixel p;
  cache.getRGBAPixel(&p, 0, 0, 1);
  EXPECT_EQ(cache.cacheHeight(), 40);
}

// A cached row is refetched exactly when the buffers were dropped.
TEST(PixelCache, DroppingTheBuffersRefetches) {
  auto a = std::make_shared<StraightImage>(4, 4, false);
  auto b = std::make_shared<StraightImage>(4, 4, false);
  b->at(1, 2)[0] = 99;
  PixelCache cache(a);
  RGBAPixel p;
  auto readOnce = [&] { cache.getRGBAPixel(&p, 1, 2, 1); };
  struct Step {
    const char* what;
    std::function<void()> change;
    size_t readsOfA, readsOfB;
  };
  const Step steps[] = {
      {"first read", [] {}, 1, 0},
      {"same source again", [&] { cache.setSource(a); }, 1, 0},
      {"a larger hint", [&] { cache.hintCacheSize(64); }, 2, 0},
      {"a smaller hint", [&] { cache.hintCacheSize(3); }, 2, 0},
      {"cleanupCache", [&] { cache.cleanupCache(); }, 3, 0},
      {"another source", [&] { cache.setSource(b); }, 3, 1},
  };
  for (const Step& s : steps) {
    s.change();
    readOnce();
    EXPECT_EQ(a->reads.size(), s.readsOfA) << s.what;
    EXPECT_EQ(b->reads.size(), s.readsOfB) << s.what;
  }
  EXPECT_EQ(p.r, 99);
}

// No source, an empty source and the other pixel kind all answer zeros.
TEST(PixelCache, NothingToReadAnswersZeros) {
  auto empty = std::make_shared<StraightImage>(0, 7, false);
  auto rgba = std::make_shared<StraightImage>(3, 3, false);
  const uint8_t ink[5] = {1, 2, 3, 4, 5};
  auto cmyk = StraightImage::constant(3, 3, true, ink);
  struct Case {
    const char* what;
    std::shared_ptr<StraightImage> source;
    bool askCMYK;
  };
  const Case cases[] = {{"no source", nullptr, false},
                        {"zero width", empty, false},
                        {"CMYKA read of an RGBA source", rgba, true},
                        {"RGBA read of a CMYKA source", cmyk, false}};
  for (const Case& c : cases)
    for (int mode : {0, 1, 2}) {
      PixelCache cache(c.source);
      cache.setWrapMode(mode);
      const std::vector<uint8_t> got = cachedRun(cache, c.askCMYK, -1, 1, 4);
      EXPECT_EQ(got, std::vector<uint8_t>(got.size(), 0)) << c.what << ", mode " << mode;
      if (c.source) {
        EXPECT_TRUE(c.source->reads.empty()) << c.what;
      }
    }
  PixelCache none;
  EXPECT_EQ(none.width(), 0);
  EXPECT_EQ(none.height(), 0);
  EXPECT_EQ(none.dpi(), 0.0);
  EXPECT_FALSE(none.isCMYKA());
  PixelCache over(cmyk);
  EXPECT_EQ(over.width(), 3);
  EXPECT_EQ(over.dpi(), 144.0);
  EXPECT_TRUE(over.isCMYKA());
}

TEST(PixelCache, WrapModeComesFromThePreferencesOnceAtInit) {
  UserDefaults& d = UserDefaults::standardUserDefaults();
  d.removeObjectForKey("bWrap");
  EXPECT_EQ(PixelCache().wrapMode(), 0);
  d.setInteger(2, "bWrap");
  PixelCache tiled;
  EXPECT_EQ(tiled.wrapMode(), 2);
  d.setInteger(1, "bWrap");
  EXPECT_EQ(tiled.wrapMode(), 2);
  EXPECT_EQ(PixelCache().wrapMode(), 1);
  d.removeObjectForKey("bWrap");
}

}  // namespace
