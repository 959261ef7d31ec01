// Per-format pixel functions and span functions against the per-pixel
// model of PixelReference.h, over every layout.
#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVBitmapPixelFunctions.h"
#include "raster/HVCMYKConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "PixelReference.h"

namespace {

using namespace pixelref;

// The span helpers below test against these constants, not the bitmap's own size, so bitmaps given
// to them must be 13 by 7. An odd width also ends rows of narrow samples inside a byte: 13 one-bit
// pixels take two bytes with three bits over.
constexpr int kW = 13, kH = 7;

// Draws each pixel of a random bitmap over several screen pixels, once with the function chosen
// for the layout and once with the model, and expects identical bytes. The fixed seed makes a
// failure repeatable.
TEST(PixelFunctions, EveryFunctionOverEveryLayoutMatchesTheModel) {
  std::mt19937 rng(1);
  for (const testsupport::BitmapLayout& l : testsupport::everyLayout()) {
    auto b = testsupport::makeRandomBitmap(l, kW, kH, rng);
    if (!b) continue;  // the platform refuses it (planar with one sample is meshed)
    SCOPED_TRACE(describe(*b));
    const HVPixelFunction functions[3] = {pixelCompositeFunction(*b), pixelFadeFunction(*b), pixelMaskFunction(*b)};
    // Must stay in the order of the functions above, as one index picks from both arrays.
    Px (*const models[3])(const BitmapImageRep&, int, int, const Px&) = {composite, fade, mask};
    for (int f = 0; f < 3; ++f)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          for (int k = 0; k < 4; ++k) {
            Px old = randomPx(rng);
            // One of the four tries uses an opaque white screen. The random pixel is drawn
            // regardless, so the sequence of random numbers does not depend on this case.
            if (k == 0) old = {255, 255, 255, 255};
            unsigned char s[4];
            toBytes(old, s);
            // The function overwrites s, which is why the model is given old.
            functions[f](b.get(), x, y, s);
            ASSERT_EQ(fromBytes(s), models[f](*b, x, y, old)) << "family " << f << " at " << x << "," << y;
          }
  }
}

TEST(PixelFunctions, ChoiceFollowsTheLayoutTable) {
  struct Case {
    const std::string* space;
    int bps, spp;
    bool alpha, planar;
    // Bits from one pixel to the next, counted within one plane if planar: packed two-bit RGB has
    // 6, planar four-bit RGB only 4.
    int bpp;
    HVPixelFunction composite;
  };
  namespace C = HVBitmapPixelComposite;
  namespace S = hvsampled;
  using K = hvsampled::Kind;
  // The stride matters as well as the samples: eight-bit RGB at 24 bits has its own function, but
  // spread over 32 bits it is read sample by sample. At 13 bits a pixel, the second pixel's first
  // four-bit sample covers bits 13 to 16 and so crosses a byte boundary, which one-bit samples at
  // a stride of 3 cannot do.
  const Case cases[] = {
      {&NSDeviceRGBColorSpace, 8, 4, true, false, 32, C::compositeRGBA32},
      {&NSCalibratedRGBColorSpace, 8, 3, false, false, 24, C::compositeRGB24},
      {&NSDeviceRGBColorSpace, 2, 3, false, false, 6, C::compositeRGB6},
      {&NSDeviceRGBColorSpace, 4, 3, false, true, 4, C::compositeRGB4P},
      {&NSDeviceWhiteColorSpace, 2, 2, true, true, 2, C::compositeWA2P},
      {&NSCalibratedBlackColorSpace, 1, 1, false, false, 1, C::compositeB1},
      {&NSDeviceCMYKColorSpace, 8, 4, false, false, 32, C::compositeCMYK32},
      // Every other readable layout is read sample by sample.
      {&NSDeviceCMYKColorSpace, 8, 5, true, false, 40, S::composite<K::CMYK, 8, false, true>},
      {&NSDeviceRGBColorSpace, 16, 3, false, false, 48, S::composite<K::RGB, 16, false, false>},
      {&NSCalibratedWhiteColorSpace, 16, 2, true, true, 16, S::composite<K::White, 16, true, true>},
      {&NSDeviceCMYKColorSpace, 16, 4, false, true, 16, S::composite<K::CMYK, 16, true, false>},
      {&NSDeviceRGBColorSpace, 1, 3, false, false, 3, S::composite<K::RGB, 1, false, false>},
      {&NSDeviceBlackColorSpace, 8, 1, false, false, 8, S::composite<K::Black, 8, false, false>},
      {&NSDeviceRGBColorSpace, 8, 3, false, false, 32, S::composite<K::RGB, 8, false, false>},
      // Only pixels whose narrow samples straddle bytes show the checkerboard.
      {&NSDeviceRGBColorSpace, 4, 3, false, false, 13, C::blank},
      {&NSDeviceWhiteColorSpace, 2, 2, true, false, 5, C::blank},
  };
  for (const Case& c : cases) {
    auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 4, c.bps, c.spp, c.alpha, c.planar, *c.space, 0, c.bpp);
    ASSERT_TRUE(b);
    SCOPED_TRACE(describe(*b));
    EXPECT_EQ(pixelCompositeFunction(*b), c.composite);
    EXPECT_EQ(HVChoosePixelFunctions(*b).composite, c.composite);
    // Alpha is asked about first: the unreadable 13-bit RGB layout has none, so its mask is the
    // opaque one although its composite function is blank.
    if (!c.alpha) {
      EXPECT_EQ(pixelMaskFunction(*b), HVBitmapPixelMask::compositeOpaque);
    } else if (c.composite == C::blank) {
      EXPECT_EQ(pixelMaskFunction(*b), HVBitmapPixelMask::blank);
    } else if (c.composite != C::compositeWA2P) {
      EXPECT_NE(pixelMaskFunction(*b), HVBitmapPixelMask::blank);
    }
  }
}

// Single pixels over known screen pixels.
struct One {
  std::shared_ptr<HVBitmap> b;
  // Fills the start of a packed bitmap, 32 pixels wide and one high, with the given bytes. Tests
  // may read only the pixels their bytes cover, and the list has to fit the row.
  One(const std::string& space, int bps, int spp, bool alpha, std::initializer_list<unsigned char> bytes) {
    b = HVBitmap::initWithBitmapDataPlanes(nullptr, 32, 1, bps, spp, alpha, false, space);
    int i = 0;
    for (unsigned char v : bytes) b->bitmapData()[i++] = v;
  }
  // Takes the selecting function rather than its result, so one bitmap can be drawn as composite,
  // fade or mask. Returns what the screen pixel old has become.
  Px run(HVPixelFunction (*select)(HVBitmap&), Px old, int x = 0, int y = 0) {
    unsigned char s[4];
    toBytes(old, s);
    select(*b)(b.get(), x, y, s);
    return fromBytes(s);
  }
};

TEST(PixelFunctions, KnownPixels) {
  const Px white{255, 255, 255, 255}, clear{0, 0, 0, 0}, black{0, 0, 0, 255};
  One rgba(NSDeviceRGBColorSpace, 8, 4, true, {100, 50, 0, 128, 9, 9, 9, 0, 10, 20, 30, 255});
  // Stored colours are already multiplied by alpha, so the screen's share is added: 100 + 255 *
  // 127 / 255 = 227.
  EXPECT_EQ(rgba.run(pixelCompositeFunction, white), (Px{227, 177, 127, 255}));
  // With alpha 0 the stored 9s must not reach the screen.
  EXPECT_EQ(rgba.run(pixelCompositeFunction, white, 1), white);
  EXPECT_EQ(rgba.run(pixelCompositeFunction, white, 2), (Px{10, 20, 30, 255}));

  One rgba8(NSDeviceRGBColorSpace, 2, 4, true, {0b11011001});
  // The bit pairs from the top are 3, 1, 2 and 1, each widened by 85 to fill a byte.
  EXPECT_EQ(rgba8.run(pixelCompositeFunction, clear), (Px{255, 85, 170, 85}));

  One rgb(NSDeviceRGBColorSpace, 8, 3, false, {200, 100, 40});
  // The fade draws at three quarters strength: 200 becomes 150 over black.
  EXPECT_EQ(rgb.run(pixelFadeFunction, black), (Px{150, 75, 30, 255}));

  // A stored colour above its alpha saturates instead of wrapping.
  One damaged(NSDeviceRGBColorSpace, 8, 4, true, {200, 0, 0, 100});
  // Red would be 200 + 155 = 355 and is held at 255; the other two channels are just the screen's
  // 155.
  EXPECT_EQ(damaged.run(pixelCompositeFunction, white), (Px{255, 155, 155, 255}));

  // The same set bits are white in the white space and black in the black one.
  One w1(NSDeviceWhiteColorSpace, 1, 1, false, {0b10000000});
  One b1(NSDeviceBlackColorSpace, 1, 1, false, {0b10000000});
  EXPECT_EQ(w1.run(pixelCompositeFunction, clear), white);
  EXPECT_EQ(b1.run(pixelCompositeFunction, clear), black);
  EXPECT_EQ(w1.run(pixelCompositeFunction, clear, 1), black);
  EXPECT_EQ(b1.run(pixelCompositeFunction, clear, 1), white);

  // 16-bit samples show their high byte; the low byte changes nothing.
  One rgba64(NSDeviceRGBColorSpace, 16, 4, true, {100, 7, 50, 255, 0, 1, 128, 200});
  EXPECT_EQ(rgba64.run(pixelCompositeFunction, white), (Px{227, 177, 127, 255}));
  // The mask shows alpha as an opaque grey.
  EXPECT_EQ(rgba64.run(pixelMaskFunction, clear), (Px{128, 128, 128, 255}));
  One grey16(NSCalibratedWhiteColorSpace, 16, 1, false, {0x9C, 0xFF});
  EXPECT_EQ(grey16.run(pixelCompositeFunction, clear), (Px{0x9C, 0x9C, 0x9C, 255}));

  // Premultiplied black ink under alpha: white a − ink.
  One inkA(NSDeviceBlackColorSpace, 8, 2, true, {40, 200});
  EXPECT_EQ(inkA.run(pixelCompositeFunction, clear), (Px{160, 160, 160, 200}));

  // CMYK under alpha: the straightened inks through the shared model, premultiplied again,
  // both rounded (10 under α 100 is ink 25.5: 26).
  One cmyka(NSDeviceCMYKColorSpace, 8, 5, true, {20, 40, 0, 10, 100, 0, 0, 0, 0, 0});
  unsigned char inks[3];
  convertToRGB(HVCMYKConverter::sharedCMYKConverter(), 51, 102, 0, 26, inks);
  // Computes v * 100 / 255 rounded to the nearest integer: numerator and denominator are doubled
  // so that the half can be added as 255.
  auto times100 = [](int v) { return (200 * v + 255) / 510; };
  EXPECT_EQ(cmyka.run(pixelCompositeFunction, black),
            (Px{times100(inks[0]), times100(inks[1]), times100(inks[2]), 100 + 255 * 155 / 255}));
  EXPECT_EQ(cmyka.run(pixelCompositeFunction, white, 1), white);

  // The checkerboard of an unreadable layout: c = 0 at (0, 0), c = 255 at (16, 0).
  auto odd = HVBitmap::initWithBitmapDataPlanes(nullptr, 32, 1, 2, 2, true, false, NSDeviceWhiteColorSpace, 0, 5);
  ASSERT_TRUE(odd);
  // The odd stride of 5 bits cannot be given to One, so its run is repeated here for this bitmap.
  const auto oddRun = [&](HVPixelFunction (*select)(HVBitmap&), Px old, int x) {
    unsigned char s[4];
    toBytes(old, s);
    select(*odd)(odd.get(), x, 0, s);
    return fromBytes(s);
  };
  // The checkerboard is mixed half and half with the screen, truncated: (100 + 0) / 2 = 50 here
  // and (100 + 255) / 2 = 177 on the light square. Alpha is mixed with 255 in the same way, so 0
  // becomes 127 and 100 becomes 177.
  EXPECT_EQ(oddRun(pixelCompositeFunction, {100, 200, 50, 255}, 0), (Px{50, 100, 25, 255}));
  EXPECT_EQ(oddRun(pixelCompositeFunction, {100, 200, 51, 0}, 16), (Px{177, 227, 153, 127}));
  EXPECT_EQ(oddRun(pixelMaskFunction, {100, 200, 51, 0}, 16), (Px{177, 227, 153, 127}));
  EXPECT_EQ(oddRun(pixelMaskFunction, {100, 200, 51, 100}, 0), (Px{50, 100, 25, 177}));

  // The mask of a bitmap without alpha is opaque white.
  EXPECT_EQ(rgb.run(pixelMaskFunction, clear), white);
  EXPECT_EQ(rgba.run(pixelMaskFunction, clear), (Px{128, 128, 128, 255}));
}

// ---- span functions ---------------------------------------------------------

// A dyadic value, so positions are exact in 8.24 fixed point.
double dyadic(std::mt19937& rng, double lo, double hi) {
  // Floors to a multiple of 1 / 2^20, coarser than the 24 fraction bits of the fixed-point
  // positions. Starts and steps then convert without rounding, and adding steps collects no error
  // that could shift a sample into another pixel.
  const double v = lo + (hi - lo) * (rng() % 1000000) / 1000000.0;
  return std::floor(v * 1048576.0) / 1048576.0;
}

struct Span {
  double x, y, dx, dy;
  std::vector<std::pair<long long, long long>> samples;  // fixed-point positions, 2^-24 units
};

// A random run whose every sample lies in [lo, size − 1] after `shift`.
Span randomSpan(std::mt19937& rng, double shift, int lo) {
  // Draws again until at least the first sample is inside, so callers get between 1 and 30
  // samples.
  for (;;) {
    Span s;
    s.x = dyadic(rng, 0, kW - 0.001);
    s.y = dyadic(rng, 0, kH - 0.001);
    s.dx = dyadic(rng, -2.5, 2.5);
    s.dy = dyadic(rng, -1.5, 1.5);
    const long long one = 1 << 24;
    // Interpolation passes a shift of 0.5, which measures positions from pixel centres; the span
    // function itself still receives the unshifted start.
    long long px = std::llround((s.x - shift) * one), py = std::llround((s.y - shift) * one);
    const long long sx = std::llround(s.dx * one), sy = std::llround(s.dy * one);
    for (int k = 0; k < 30; ++k, px += sx, py += sy) {
      // The shift rounds down, so -0.25 falls in cell -1; truncation would put it in cell 0.
      const long long ix = px >> 24, iy = py >> 24;
      // Stops at the first sample outside, so the run stays unbroken even if a later step would
      // come back in.
      if (ix < lo || ix > kW - 1 || iy < lo || iy > kH - 1) break;
      s.samples.push_back({px, py});
    }
    if (!s.samples.empty()) return s;
  }
}

// Blends the four pixels around a position already shifted to pixel centres, then draws the result
// over old.
Px interpolateModel(const BitmapImageRep& b, long long px, long long py, const Px& old) {
  const int ix = int(px >> 24), iy = int(py >> 24);
  // The top eight fraction bits give weights from 0 to 255 out of 256, so the farther pixel never
  // gets full weight. For negative positions the mask still measures from the cell below: -0.25
  // gives 0.75, a weight of 192.
  const int wx = int((px & 0xFFFFFF) >> 16), wy = int((py & 0xFFFFFF) >> 16);
  const auto fetch = [&](int x, int y) -> Px {
    // Only 32-bit RGBA is blended from its stored samples; other layouts are first turned into
    // RGBA by compositing onto a clear pixel.
    if (isRGBA32(b)) return {rawSample(b, x, y, 0), rawSample(b, x, y, 1), rawSample(b, x, y, 2), rawSample(b, x, y, 3)};
    return composite(b, x, y, {0, 0, 0, 0});
  };
  const Px none{0, 0, 0, 0};
  // Neighbours beyond the edge count as clear, so the image fades out there. One bound per axis is
  // enough, because randomSpan keeps ix and iy between -1 and the last pixel.
  const Px c00 = ix >= 0 && iy >= 0 ? fetch(ix, iy) : none;
  const Px c10 = ix < kW - 1 && iy >= 0 ? fetch(ix + 1, iy) : none;
  const Px c01 = ix >= 0 && iy < kH - 1 ? fetch(ix, iy + 1) : none;
  const Px c11 = ix < kW - 1 && iy < kH - 1 ? fetch(ix + 1, iy + 1) : none;
  Px r;
  for (int i = 0; i < 4; ++i) {
    // The order of the truncations is part of the expected result. With both weights at 128, rows
    // (1, 2) and (2, 3) become 1 and 2, and then 1; a single division at the end would give 2.
    const int top = (c00[i] * (256 - wx) + c10[i] * wx) / 256;
    const int bottom = (c01[i] * (256 - wx) + c11[i] * wx) / 256;
    r[i] = (top * (256 - wy) + bottom * wy) / 256;
  }
  // Tested on the blended alpha, so clear surroundings leave the screen alone.
  if (r[3] == 0) return old;
  if (r[3] == 255) return r;
  return over(old, r);
}

TEST(AffineSpanFunctions, EveryFamilyOverEveryLayoutMatchesTheModel) {
  std::mt19937 rng(2);
  // The order is tied to the switch below and to f == 3 meaning interpolation.
  HVAffineSpanFunction (*const selectors[4])(HVBitmap&) = {affineCompositeFunction, affineFadeFunction,
                                                          affineMaskFunction, affineInterpolationFunction};
  for (const testsupport::BitmapLayout& l : testsupport::everyLayout()) {
    auto b = testsupport::makeRandomBitmap(l, kW, kH, rng);
    if (!b) continue;
    SCOPED_TRACE(describe(*b));
    for (int f = 0; f < 4; ++f) {
      const HVAffineSpanFunction span = selectors[f](*b);
      for (int trial = 0; trial < 40; ++trial) {
        const bool interpolating = f == 3;
        // Interpolated samples may lie in cell -1, half a pixel outside the first centre; the
        // other families must hit a real pixel.
        const Span s = randomSpan(rng, interpolating ? 0.5 : 0.0, interpolating ? -1 : 0);
        std::vector<unsigned char> screen(s.samples.size() * 4);
        for (auto& v : screen) v = static_cast<unsigned char>(rng());
        if (trial == 0) std::fill(screen.begin(), screen.end(), 255);
        // The span writes into screen, so the model needs the old pixels from a copy.
        const std::vector<unsigned char> before = screen;
        span(b.get(), s.x, s.y, s.dx, s.dy, int(s.samples.size()), screen.data());
        for (size_t k = 0; k < s.samples.size(); ++k) {
          const Px old = fromBytes(&before[k * 4]);
          const int ix = int(s.samples[k].first >> 24), iy = int(s.samples[k].second >> 24);
          Px want;
          switch (f) {
            case 0: want = composite(*b, ix, iy, old); break;
            case 1:
              // Spans over 32-bit RGBA are held to a separate model where the source is opaque,
              // unlike the single-pixel fade above.
              want = isRGBA32(*b) && rawSample(*b, ix, iy, 3) == 255 ? fadeOpaque(*b, ix, iy, old)
                                                                      : fade(*b, ix, iy, old);
              break;
            case 2: want = mask(*b, ix, iy, old); break;
            default: want = interpolateModel(*b, s.samples[k].first, s.samples[k].second, old); break;
          }
          ASSERT_EQ(fromBytes(&screen[k * 4]), want)
              << "family " << f << " pixel " << k << " of " << s.x << "," << s.y << " step " << s.dx << "," << s.dy;
        }
      }
    }
  }
}

// Every alpha over every screen value, through the span member that works
// on four pixels at a time, against the shared over table.
TEST(AffineSpanFunctions, RGBA32OverEveryAlphaAndScreenValue) {
  // Uses a row for each alpha and a column for each screen value, so 256 spans cover all the
  // pairs.
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 256, 256, 8, 4, true, false, NSDeviceRGBColorSpace);
  for (int a = 0; a < 256; ++a)
    for (int x = 0; x < 256; ++x) {
      // Row a counts from the bottom, hence memory row 255 - a; the span below then finds alpha a
      // at y = a.
      unsigned char* p = b->bitmapData() + (255 - a) * b->bytesPerRow() + x * 4;
      // Red is properly multiplied by alpha, while green often exceeds it and so exercises the
      // saturation at 255.
      p[0] = static_cast<unsigned char>(x * a / 255), p[1] = static_cast<unsigned char>(255 - x), p[2] = 0;
      p[3] = static_cast<unsigned char>(a);
    }
  const HVAffineSpanFunction span = affineCompositeFunction(*b);
  std::vector<unsigned char> screen(256 * 4);
  for (int a = 0; a < 256; ++a) {
    for (int x = 0; x < 256; ++x)
      for (int i = 0; i < 4; ++i) screen[size_t(x) * 4 + i] = static_cast<unsigned char>(x);
    span(b.get(), 0, a, 1, 0, 256, screen.data());
    for (int x = 0; x < 256; ++x) {
      const unsigned char src[4] = {static_cast<unsigned char>(x * a / 255), static_cast<unsigned char>(255 - x), 0,
                                    static_cast<unsigned char>(a)};
      for (int i = 0; i < 4; ++i) {
        // Alpha 0 has to be a case of its own: green is 255 - x there, and adding it would change
        // a screen that must stay untouched.
        const int want = a == 0 ? x : std::min(255, src[i] + overAlphaTable[size_t(a) * 256 + size_t(x)]);
        ASSERT_EQ(screen[size_t(x) * 4 + i], want) << "alpha " << a << " screen " << x << " byte " << i;
      }
    }
  }
}

}  // namespace
