// The screen composition buffer on small fixtures, pixel by pixel.
#include "raster/HVDisplayBitmap.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "PixelReference.h"
#include "platform/Color.h"
#include "raster/HVAffineTransform.h"
#include "raster/HVBitmap.h"

namespace {

using pixelref::Px;

// Coordinates count from the bottom, but the top row comes first in memory: in a buffer 3 high, y
// = 2 is memory row 0. Nothing checks the range, so x and y must lie inside the buffer.
Px at(const HVDisplayBitmap& d, int x, int y) {
  const unsigned char* p = d.bitmapData() + (d.pixelsHigh() - 1 - y) * d.bytesPerRow() + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

void set(HVDisplayBitmap& d, int x, int y, const Px& v) {
  pixelref::toBytes(v, d.bitmapData() + (d.pixelsHigh() - 1 - y) * d.bytesPerRow() + x * 4);
}

// Takes whole rows including their padding, so comparing two results also demands that drawing
// left the padding alone. A buffer 10 wide has 48 bytes per row, 8 of them padding.
std::vector<unsigned char> bytes(const HVDisplayBitmap& d) {
  return std::vector<unsigned char>(d.bitmapData(), d.bitmapData() + d.bytesPerRow() * d.pixelsHigh());
}

// Alpha is random like the rest, so a colour value may exceed its alpha, which proper
// premultiplied pixels never show. The reference functions and the buffer must agree on such
// pixels too.
void fillRandom(HVDisplayBitmap& d, std::mt19937& rng) {
  for (int i = 0; i < d.bytesPerRow() * d.pixelsHigh(); ++i) d.bitmapData()[i] = static_cast<unsigned char>(rng());
}

// The list is passed on as a bare pointer, so it must hold exactly six values, row by row: x' =
// m0·x + m1·y + m2 and y' = m3·x + m4·y + m5. For example {-1, 0, 12.25, 0, 1, 3} sends (x, y) to
// (12.25 − x, y + 3).
HVAffineTransform matrix(std::initializer_list<double> m) {
  HVAffineTransform t;
  t.setMatrix(std::data(m));
  return t;
}

// ---- buffer and clip --------------------------------------------------------

TEST(DisplayBitmap, SizeRowsAndInitialPixels) {
  // Sizes below one are raised to one. Rows are rounded up to a multiple of 16 bytes: one pixel
  // needs 4 and gets 16, ten pixels need 40 and get 48.
  HVDisplayBitmap tiny(0, -5);
  EXPECT_EQ(tiny.pixelsWide(), 1);
  EXPECT_EQ(tiny.pixelsHigh(), 1);
  EXPECT_EQ(tiny.bytesPerRow(), 16);
  HVDisplayBitmap ten(10, 3, true);
  EXPECT_EQ(ten.bytesPerRow(), 48);
  EXPECT_TRUE(ten.hasAlpha());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ten.bitmapData()) % 16, 0u);
  for (unsigned char b : bytes(ten)) ASSERT_EQ(b, 0);
  EXPECT_EQ(ten.clippingRectangle(), QRectF(0, 0, 10, 3));
  // At four bytes a pixel this would take 2^42 bytes. The factory answers null for such a size.
  EXPECT_FALSE(HVDisplayBitmap::initWithPixelSize(1 << 20, 1 << 20));
  EXPECT_TRUE(HVDisplayBitmap::initWithPixelSize(3, 3));
}

TEST(DisplayBitmap, ClippingRectangle) {
  struct Case {
    QRectF rect;
    QRectF clip;  // empty: a minimum above its maximum
    bool empty;
  };
  // The rectangle grows outwards to whole pixels and is then cut to the buffer. From 0.5 to 2.5
  // becomes 0 to 3, and a width of 100 starting at column 3 leaves 10 − 3 = 7. A negative width or
  // a NaN gives the empty clip.
  const Case cases[] = {
      {QRectF(0.5, 0.5, 2.0, 2.0), QRectF(0, 0, 3, 3), false},
      {QRectF(-5, -5, 7, 7), QRectF(0, 0, 2, 2), false},
      {QRectF(3, 2, 100, 100), QRectF(3, 2, 7, 6), false},
      {QRectF(20, 2, 5, 5), QRectF(), true},
      {QRectF(-9, -9, 4, 4), QRectF(), true},
      {QRectF(2, 2, -1, 3), QRectF(), true},
      {QRectF(std::nan(""), 0, 3, 3), QRectF(), true},
  };
  for (const Case& c : cases) {
    HVDisplayBitmap d(10, 8);
    d.setClippingRectangle(c.rect);
    EXPECT_EQ(d.clipIsEmpty(), c.empty) << c.rect.x();
    if (!c.empty) {
      EXPECT_EQ(d.clippingRectangle(), c.clip);
    }
    // Resetting must also work from the empty clip, which is why it follows each case.
    d.resetClippingRectangle();
    EXPECT_EQ(d.clippingRectangle(), QRectF(0, 0, 10, 8));
  }
}

TEST(DisplayBitmap, EmptyClipDrawsNothing) {
  HVDisplayBitmap d(12, 12);
  std::mt19937 rng(3);
  fillRandom(d, rng);
  const auto before = bytes(d);
  // The clip lies wholly outside the 12 × 12 buffer. The mappings below do place the bitmap on the
  // buffer, so only the clip can keep the pixels as they were.
  d.setClippingRectangle(QRectF(50, 50, 4, 4));
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 4, 8, 3, false, false, NSDeviceRGBColorSpace);
  d.clear();
  d.compositeOver(*b, HVAffineTransform());
  d.fadeOver(*b, HVAffineTransform());
  d.maskOver(*b, HVAffineTransform());
  d.interpolateOver(*b, HVAffineTransform::scaleTransform(2));
  d.drawFrame(true, true, *b, HVAffineTransform::translationTransform(2, 2));
  d.drawLine(QPointF(0, 0), QPointF(10, 10), 3, Color::whiteColor());
  EXPECT_EQ(bytes(d), before);
}

TEST(DisplayBitmap, CopyHasItsOwnPixels) {
  HVDisplayBitmap d(5, 4);
  std::mt19937 rng(4);
  fillRandom(d, rng);
  d.setClippingRectangle(QRectF(1, 1, 2, 2));
  d.setAccurateMode(true);
  const auto copy = d.copy();
  // The pixels are duplicated, while clip and accurate mode are carried over as settings.
  EXPECT_NE(copy->bitmapData(), d.bitmapData());
  EXPECT_EQ(bytes(*copy), bytes(d));
  EXPECT_EQ(copy->clippingRectangle(), d.clippingRectangle());
  EXPECT_TRUE(copy->accurateMode());
}

// ---- checkerboard -----------------------------------------------------------

TEST(DisplayBitmap, CheckerboardIsAnchoredAtTheTopLeftWhateverTheClip) {
  const Color c1 = Color::calibratedRGB(1.0f, 0.5f, 0.0f, 0.5f), c2 = Color::calibratedWhite(0.2f, 1.0f);
  // The expected bytes are premultiplied. For the first colour alpha 0.5 gives 128, red 1 · 0.5
  // gives 128 and green 0.5 · 0.5 gives 64. The second is opaque, so 0.2 simply becomes 51.
  const Px p1{128, 64, 0, 128}, p2{51, 51, 51, 255};
  HVDisplayBitmap full(100, 100);
  full.clear(c1, c2);
  // Here m counts rows from the top. The squares are 16 pixels wide, and the first colour shows
  // where exactly one of m and x has the 16 bit set: (0, 0) is the second colour, (0, 16) the
  // first.
  for (int m = 0; m < 100; ++m)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(at(full, x, 99 - m), ((m ^ x) & 16) ? p1 : p2) << m << "," << x;

  HVDisplayBitmap rows(100, 100);
  rows.setClippingRectangle(QRectF(0, 10, 100, 11));
  rows.clear(c1, c2);
  HVDisplayBitmap part(100, 100);
  // The clip starts at column 37, inside the square from 32 to 47. A pattern that began at the
  // clip's corner would be shifted against the full one and fail the comparison.
  part.setClippingRectangle(QRectF(37, 3, 34, 60));
  part.clear(c1, c2);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      ASSERT_EQ(at(rows, x, y), (y >= 10 && y <= 20) ? at(full, x, y) : (Px{0, 0, 0, 0})) << x << "," << y;
      const bool inside = x >= 37 && x <= 70 && y >= 3 && y <= 62;
      ASSERT_EQ(at(part, x, y), inside ? at(full, x, y) : (Px{0, 0, 0, 0})) << x << "," << y;
    }

  HVDisplayBitmap canvas(40, 40);
  canvas.clear();
  EXPECT_EQ(at(canvas, 0, 39), (Px{255, 149, 0, 255}));
  EXPECT_EQ(at(canvas, 16, 39), (Px{255, 199, 84, 255}));
}

// ---- laying bitmaps over the buffer -------------------------------------------

enum class Mode { Composite, Fade, Mask };

// What every buffer pixel must become: the model's pixel function at the
// bitmap pixel under the pixel's lower-left corner, when that lies inside.
void expectLaidOver(const HVDisplayBitmap& before, const HVDisplayBitmap& after, const HVBitmap& b,
                    const HVAffineTransform& mapping, Mode mode, QRectF clip = QRectF()) {
  // Works backwards from the buffer: the inverse mapping takes each buffer pixel to a bitmap
  // position, and the pixel found there is blended with the old buffer pixel.
  double m[6];
  mapping.inverseTransform().getMatrix(m);
  // Positions up to 0.001 short of the far edge count as inside. For a bitmap 7 wide the last one
  // is 6.999, whose floor is column 6, so the lookup cannot reach column 7.
  const double w1 = b.pixelsWide() - 0.001, h1 = b.pixelsHigh() - 0.001;
  for (int y = 0; y < before.pixelsHigh(); ++y)
    for (int x = 0; x < before.pixelsWide(); ++x) {
      const double bx = m[0] * x + m[1] * y + m[2], by = m[3] * x + m[4] * y + m[5];
      // A null rectangle means no clip. Unlike the sampling, which uses the lower-left corner, the
      // clip is tested at the pixel's centre, so pixels on its border are decided clearly.
      const bool clipped = !clip.isNull() && !clip.contains(QPointF(x + 0.5, y + 0.5));
      // Starting from the old pixel means that pixels outside the bitmap or the clip are checked
      // as well: they must not have changed.
      Px want = at(before, x, y);
      if (!clipped && bx >= 0 && bx <= w1 && by >= 0 && by <= h1) {
        const int ix = int(std::floor(bx)), iy = int(std::floor(by));
        want = mode == Mode::Composite ? pixelref::composite(b, ix, iy, want)
               : mode == Mode::Fade    ? pixelref::fade(b, ix, iy, want)
                                       : pixelref::mask(b, ix, iy, want);
      }
      ASSERT_EQ(at(after, x, y), want) << "buffer pixel " << x << "," << y;
    }
}

TEST(DisplayBitmap, LaysBitmapsOverThroughExactMappings) {
  std::mt19937 rng(5);
  struct Case {
    const char* name;
    HVAffineTransform mapping;
  };
  // The mirrored case gives bx = 12.25 − x, so buffer columns 6 to 12 show bitmap columns 6 down
  // to 0. The half scale gives bx = 2x + 3.5, which leaves only columns 0 and 1 with bitmap
  // columns 3 and 5.
  const Case cases[] = {
      {"identity", HVAffineTransform()},
      {"scale 2", HVAffineTransform::scaleTransform(2)},
      {"translation by half a pixel", HVAffineTransform::translationTransform(0.5, 0)},
      {"mirrored", matrix({-1, 0, 12.25, 0, 1, 3})},
      {"mirrored both ways", matrix({-2, 0, 23, 0, -1.5, 17.5})},
      {"quarter turn", matrix({0, -1, 15.5, 1, 0, 2})},
      {"half scale, moved off the buffer", matrix({0.5, 0, -1.75, 0, 0.5, 14})},
      {"sheared", matrix({1, 0.5, 2, 0, 1, 1})},
  };
  using testsupport::layoutOf;
  const testsupport::BitmapLayout layouts[] = {
      layoutOf(NSDeviceRGBColorSpace, 8, true, false),      // pointer members
      layoutOf(NSCalibratedRGBColorSpace, 8, false, false), // pointer members
      layoutOf(NSDeviceWhiteColorSpace, 4, true, false),    // generic members
      layoutOf(NSDeviceCMYKColorSpace, 8, true, false),     // the checkerboard
  };
  for (const Case& c : cases)
    for (const testsupport::BitmapLayout& l : layouts)
      for (Mode mode : {Mode::Composite, Mode::Fade, Mode::Mask}) {
        SCOPED_TRACE(std::string(c.name) + " " + l.space + " mode " + std::to_string(int(mode)));
        auto b = testsupport::makeRandomBitmap(l, 7, 5, rng);
        ASSERT_TRUE(b);
        HVDisplayBitmap d(20, 18);
        fillRandom(d, rng);
        // The old pixels are needed after drawing, as input to the blend and as the expected value
        // of everything left uncovered.
        const HVDisplayBitmap before(d);
        if (mode == Mode::Composite) d.compositeOver(*b, c.mapping);
        if (mode == Mode::Fade) d.fadeOver(*b, c.mapping);
        if (mode == Mode::Mask) d.maskOver(*b, c.mapping);
        expectLaidOver(before, d, *b, c.mapping, mode);
      }
}

TEST(DisplayBitmap, CoverageOfTheSimpleMappings) {
  // A bitmap of opaque pixels: R = 10·x + 1, G = 10·y + 1.
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 6, 4, 8, 3, false, false, NSDeviceRGBColorSpace);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // The bitmap's rows are stored top first too, hence 3 − y. Each pixel's colour encodes its
      // position, so a wrong sample also tells where it came from.
      unsigned char* p = b->bitmapData() + (3 - y) * b->bytesPerRow() + x * 3;
      p[0] = static_cast<unsigned char>(10 * x + 1), p[1] = static_cast<unsigned char>(10 * y + 1), p[2] = 0;
    }
  const auto pixel = [](int x, int y) { return Px{10 * x + 1, 10 * y + 1, 0, 255}; };
  const Px none{0, 0, 0, 0};

  HVDisplayBitmap identity(10, 8);
  identity.compositeOver(*b, HVAffineTransform());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(at(identity, x, y), x < 6 && y < 4 ? pixel(x, y) : none);

  HVDisplayBitmap twice(14, 10);
  twice.compositeOver(*b, HVAffineTransform::scaleTransform(2));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 14; ++x) ASSERT_EQ(at(twice, x, y), x < 12 && y < 8 ? pixel(x / 2, y / 2) : none);

  // Column 0 (position −0.5) is trimmed; columns 1 … 6 show columns 0 … 5.
  HVDisplayBitmap half(10, 8);
  half.compositeOver(*b, HVAffineTransform::translationTransform(0.5, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(at(half, x, y), x >= 1 && x <= 6 && y < 4 ? pixel(x - 1, y) : none);

  // A clip limits every mode to its pixels.
  HVDisplayBitmap clipped(10, 8);
  clipped.setClippingRectangle(QRectF(2, 1, 3, 2));
  clipped.compositeOver(*b, HVAffineTransform());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(at(clipped, x, y), x >= 2 && x <= 4 && y >= 1 && y <= 2 ? pixel(x, y) : none);
}

TEST(DisplayBitmap, InterpolateOver) {
  std::mt19937 rng(6);
  auto b = testsupport::makeRandomBitmap(testsupport::layoutOf(NSDeviceRGBColorSpace, 8, true, false), 9, 6, rng);
  // A translation composites exactly.
  for (const HVAffineTransform& t :
       {HVAffineTransform::translationTransform(2.25, 1.5), HVAffineTransform::translationTransform(-3, 0)}) {
    HVDisplayBitmap a(16, 12), c(16, 12);
    fillRandom(a, rng);
    // Both buffers start with the same bytes, so a difference afterwards can only come from the
    // two drawing calls.
    std::memcpy(c.bitmapData(), a.bitmapData(), size_t(a.bytesPerRow()) * 12);
    a.interpolateOver(*b, t);
    c.compositeOver(*b, t);
    EXPECT_EQ(bytes(a), bytes(c));
  }
  // A uniform opaque bitmap scaled by 2: the interior keeps the colour, the
  // half pixel at the left and bottom edges fades into transparency.
  auto u = HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 4, 8, 4, true, false, NSDeviceRGBColorSpace);
  // Walks the 16 pixels as one run, which holds because a row is taken to be exactly 4 × 4 bytes
  // without padding.
  for (int i = 0; i < 16; ++i) {
    unsigned char* p = u->bitmapData() + i * 4;
    p[0] = 200, p[1] = 100, p[2] = 40, p[3] = 255;
  }
  HVDisplayBitmap d(12, 12);
  d.interpolateOver(*u, HVAffineTransform::scaleTransform(2));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      Px want{0, 0, 0, 0};
      // Interpolation weighs pixel centres. Buffer column 0 samples position 0, half a pixel
      // before the centre of bitmap column 0, so half the weight falls outside. Column 7 samples
      // 3.5, the very centre of the last column, and keeps the full colour.
      if (x < 8 && y < 8) {
        want = {200, 100, 40, 255};
        // In the corner both directions halve the weight, leaving a quarter: 200 becomes 50 and
        // 255 becomes 63, rounded down. Along the edges 255 becomes 127.
        if (x == 0 && y == 0) want = {50, 25, 10, 63};
        else if (x == 0 || y == 0) want = {100, 50, 20, 127};
      }
      ASSERT_EQ(at(d, x, y), want) << x << "," << y;
    }
}

// A bitmap over memory with sentinel rows before and after and sentinel
// padding at the end of every row: a read outside the bitmap shows up.
struct Guarded {
  static constexpr unsigned char kSentinel = 0xEE;
  std::vector<unsigned char> memory;
  std::shared_ptr<HVBitmap> bitmap;
  Guarded(int w, int h, bool transparent) {
    // Sixteen extra bytes make four sentinel pixels at the end of each row. The two rows before
    // and the two after the image take the remaining h + 4 − h rows.
    const int bpr = w * 4 + 16;
    memory.assign(size_t(bpr) * (h + 4), kSentinel);
    // The plane points into the vector, so memory must not be resized once this pointer is taken.
    // The other four planes are null.
    unsigned char* planes[5] = {memory.data() + 2 * bpr};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char* p = planes[0] + (h - 1 - y) * bpr + x * 4;
        if (transparent) {
          p[0] = p[1] = p[2] = p[3] = 0;
        } else {
          // Red and green hold the column and row, modulo 256 in larger bitmaps. Blue is a fixed
          // mark that differs from the sentinel, so a stray read is recognised by blue alone.
          p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 0x5A, p[3] = 255;
        }
      }
    bitmap = HVBitmap::initWithBitmapDataPlanes(planes, w, h, 8, 4, true, false, NSDeviceRGBColorSpace, bpr, 32);
  }
};

// Long runs through turned and scaled mappings: the fixed-point steps lose
// a little against the exact position, and the clipping must keep every
// sample inside the bitmap anyway.
TEST(DisplayBitmap, TurnedMappingsSampleOnlyInsideTheBitmap) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI), scale(0.6, 3.0), shift(-40, 40);
  Guarded image(97, 61, false), clear(97, 61, true);
  for (int trial = 0; trial < 150; ++trial) {
    // The last appended step acts first: the centre of the 97 × 61 bitmap moves to the origin, is
    // scaled and turned there, and then lands near (300, 200), the middle of the buffer.
    HVAffineTransform t = HVAffineTransform::translationTransform(300 + shift(rng), 200 + shift(rng));
    t.appendRotateBy(angle(rng));
    t.appendScaleBy(scale(rng), scale(rng));
    t.appendTranslateBy(-48.5, -30.5);
    double m[6];
    t.inverseTransform().getMatrix(m);

    HVDisplayBitmap d(600, 400);
    d.compositeOver(*image.bitmap, t);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 600; ++x) {
        const Px p = at(d, x, y);
        const double bx = m[0] * x + m[1] * y + m[2], by = m[3] * x + m[4] * y + m[5];
        // Positions within 0.01 of an edge may be drawn or left out, because the fixed-point steps
        // are not exact. Only pixels clearly inside must appear, and only those clearly outside
        // must not.
        const bool surelyInside = bx >= 0.01 && bx <= 96.99 && by >= 0.01 && by <= 60.99;
        const bool surelyOutside = bx < -0.01 || bx > 97.01 || by < -0.01 || by > 61.01;
        // The image is opaque and the buffer began transparent, so alpha 0 means that nothing was
        // drawn here.
        if (p[3] == 0) {
          ASSERT_FALSE(surelyInside) << "missing " << x << "," << y << " trial " << trial;
          continue;
        }
        ASSERT_EQ(p[2], 0x5A) << "read outside the bitmap at " << x << "," << y << " trial " << trial;
        ASSERT_FALSE(surelyOutside) << x << "," << y;
        // A position close to a pixel border may fall into the neighbour after rounding, so one
        // column or row of difference is allowed.
        ASSERT_LE(std::fabs(p[0] - std::floor(bx)), 1) << x << "," << y;
        ASSERT_LE(std::fabs(p[1] - std::floor(by)), 1) << x << "," << y;
      }

    // Interpolation reads one pixel further out; a transparent bitmap must
    // leave a transparent buffer.
    HVDisplayBitmap e(600, 400);
    e.interpolateOver(*clear.bitmap, t);
    // A sentinel has nonzero bytes in all four channels. If one were mixed in with noticeable
    // weight, it would leave a trace in the otherwise zero buffer.
    for (unsigned char v : bytes(e)) ASSERT_EQ(v, 0) << "trial " << trial;
  }
}

// Runs of 2000 pixels nearly along the bitmap's bottom edge, turned by half
// a turn: the fixed-point steps fall a little short of the exact positions
// over such a run, and the run's end lies just above the edge in some rows.
TEST(DisplayBitmap, LongRunsAlongAnEdgeStayInside) {
  std::mt19937 rng(9);
  // A tilt of 0.002 over 2000 buffer pixels moves a run by about 4 rows, so it stays close to the
  // edge for a long way.
  std::uniform_real_distribution<double> tilt(-0.002, 0.002), shift(-3, 3), scale(1.9, 2.1);
  Guarded image(1000, 40, false), clear(1000, 40, true);
  for (int trial = 0; trial < 100; ++trial) {
    // At about twice its size the bitmap covers some 2000 × 80 pixels around (1000, 60), which
    // nearly fills the buffer's width and leaves room above and below.
    HVAffineTransform t = HVAffineTransform::translationTransform(1000 + shift(rng), 60 + shift(rng));
    t.appendRotateBy(M_PI + tilt(rng));
    t.appendScaleBy(scale(rng));
    t.appendTranslateBy(-500, -20);
    HVDisplayBitmap d(2100, 120), e(2100, 120);
    d.compositeOver(*image.bitmap, t);
    e.interpolateOver(*clear.bitmap, t);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 2100; ++x) {
        const Px p = at(d, x, y);
        // Only the blue mark is checked. The columns reach 999 and wrap in their byte, so red
        // would not name a column uniquely.
        ASSERT_TRUE(p[3] == 0 || p[2] == 0x5A) << "read outside the bitmap at " << x << "," << y;
        ASSERT_EQ(at(e, x, y), (Px{0, 0, 0, 0})) << "read outside the bitmap at " << x << "," << y;
      }
  }
}

TEST(DisplayBitmap, DegenerateMappingsDrawLittleAndNeverOutside) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 4, 8, 3, false, false, NSDeviceRGBColorSpace);
  std::fill(b->bitmapData(), b->bitmapData() + b->bytesPerRow() * 4, 200);
  // Counts pixels that received any alpha. With onlyRowZero set the count starts at row 1, so it
  // answers how many lie above row 0, where the sliver is allowed.
  const auto drawn = [](const HVDisplayBitmap& d, bool onlyRowZero) {
    int n = 0;
    for (int y = onlyRowZero ? 1 : 0; y < d.pixelsHigh(); ++y)
      for (int x = 0; x < d.pixelsWide(); ++x) n += at(d, x, y)[3] != 0;
    return n;
  };
  // Singular (a huge inverse) or unreadable: at most the pixel at the origin.
  for (const HVAffineTransform& t : {HVAffineTransform::scaleTransform(0), matrix({std::nan(""), 0, 0, 0, 1, 0})}) {
    // Both calls draw into one buffer, so together they may touch at most a single pixel.
    HVDisplayBitmap d(10, 10);
    d.compositeOver(*b, t);
    d.interpolateOver(*b, t);
    EXPECT_LE(drawn(d, false), 1);
  }
  // Squashed to a sliver along the bottom row: nothing above it.
  HVDisplayBitmap e(10, 10);
  // Heights shrink by 1e-300, which puts even the bitmap's top at 4e-300, far below the first
  // row's centre, while a step in x or y runs off to the right by 1e300.
  e.compositeOver(*b, matrix({1e300, 1e300, 0, 0, 1e-300, 0}));
  e.interpolateOver(*b, matrix({1e300, 1e300, 0, 0, 1e-300, 0}));
  EXPECT_EQ(drawn(e, true), 0);
}

// ---- frames, handles and lines ------------------------------------------------

// Fills the quadrilateral [xa, xb] × [ya, yb] the way the scan rule does:
// rows whose centre line lies in (ya, yb], columns from round(xa) to round(xb).
void paintRect(HVDisplayBitmap& d, double xa, double xb, double ya, double yb, const Px& colour) {
  for (int y = 0; y < d.pixelsHigh(); ++y) {
    // The interval is open below and closed above, so two rectangles that meet at a row's centre
    // never both claim it. From 2 to 4 it takes rows 2 and 3, with centres 2.5 and 3.5.
    if (!(ya < y + 0.5 && yb >= y + 0.5)) continue;
    const int x0 = std::max(0, int(std::floor(xa + 0.5))), x1 = std::min(d.pixelsWide(), int(std::floor(xb + 0.5)));
    // An opaque colour replaces the pixel, a translucent one is laid over what is there. Painting
    // the same place twice with a shadow therefore darkens it twice.
    for (int x = x0; x < x1; ++x) set(d, x, y, colour[3] == 255 ? colour : pixelref::over(at(d, x, y), colour));
  }
}

// The expected frame and handles of an axis-aligned layer: corners and
// handle centres given in buffer pixels.
void paintFrame(HVDisplayBitmap& d, bool frame, bool knobs, const QPointF corners[4], const QPointF centres[8]) {
  const Px shadow{0, 0, 0, 153}, white{255, 255, 255, 255}, dark{85, 85, 85, 255};
  // All shadows come first, one pixel right and one down, and the real shapes follow, so no shadow
  // ever covers a frame line or a handle.
  for (int pass = 0; pass < 2; ++pass) {
    const QPointF off = pass == 0 ? QPointF(1, -1) : QPointF(0, 0);
    if (frame)
      for (int e = 0; e < 4; ++e) {
        const QPointF p = corners[e] + off, q = corners[(e + 1) % 4] + off;
        // Lines are two pixels thick and end at the corners. Anything not vertical is taken as
        // horizontal, so the mapped corners must form an axis-aligned rectangle. Where two shadow
        // edges overlap near a corner the blend happens twice, and the drawing has to match that.
        if (p.x() == q.x())
          paintRect(d, p.x() - 1, p.x() + 1, std::min(p.y(), q.y()), std::max(p.y(), q.y()), pass ? white : shadow);
        else
          paintRect(d, std::min(p.x(), q.x()), std::max(p.x(), q.x()), p.y() - 1, p.y() + 1, pass ? white : shadow);
      }
    if (knobs)
      for (int i = 0; i < 8; ++i) {
        const QPointF c = centres[i] + off;
        // A handle is 8 × 8 buffer pixels around its centre, whatever the mapping's scale.
        paintRect(d, c.x() - 4, c.x() + 4, c.y() - 4, c.y() + 4, pass ? dark : shadow);
      }
  }
}

TEST(DisplayBitmap, FramesAndHandles) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 8, 6, 8, 3, false, false, NSDeviceRGBColorSpace);
  struct Case {
    const char* name;
    HVAffineTransform mapping;
    QPointF origin;  // buffer position of bitmap (0, 0)
    QPointF xAxis, yAxis;  // buffer offsets of one bitmap pixel along x and y
  };
  const Case cases[] = {
      {"moved", HVAffineTransform::translationTransform(12, 14), QPointF(12, 14), QPointF(1, 0), QPointF(0, 1)},
      {"zoomed", matrix({2.5, 0, 9, 0, 2.5, 7.5}), QPointF(9, 7.5), QPointF(2.5, 0), QPointF(0, 2.5)},
      // Handles turn with the layer and keep their size whatever the zoom.
      {"turned", matrix({0, -2, 40, 2, 0, 6}), QPointF(40, 6), QPointF(0, 2), QPointF(-2, 0)},
  };
  for (const Case& c : cases)
    for (int flags = 1; flags <= 3; ++flags) {
      SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
      // The flags 1, 2 and 3 stand for frame alone, handles alone and both together.
      const bool frame = flags & 1, knobs = flags & 2;
      HVDisplayBitmap d(48, 40);
      d.clear();
      HVDisplayBitmap want(d);
      // Positions are computed from the case's own origin and axes instead of the transform, which
      // keeps the expectation independent of the matrix code. In the turned case (8, 6) lands at
      // (40 − 12, 6 + 16) = (28, 22).
      const auto map = [&](double x, double y) { return c.origin + c.xAxis * x + c.yAxis * y; };
      // The corners go round the rectangle, because paintFrame joins each one to the next and the
      // last to the first.
      const QPointF corners[4] = {map(0, 0), map(0, 6), map(8, 6), map(8, 0)};
      QPointF centres[8];
      int n = 0;
      for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
          if (i != 1 || j != 1) centres[n++] = map(8.0 * i / 2, 6.0 * j / 2);
      paintFrame(want, frame, knobs, corners, centres);
      d.drawFrame(frame, knobs, *b, c.mapping);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) ASSERT_EQ(at(d, x, y), at(want, x, y)) << x << "," << y;
    }
}

TEST(DisplayBitmap, Lines) {
  std::mt19937 rng(8);
  HVDisplayBitmap d(16, 6);
  fillRandom(d, rng);
  HVDisplayBitmap want(d);
  // From y = −1 to y = 1: row 0 gets columns 0 … 9, row 1 no crossing at all.
  d.drawLine(QPointF(0, 0), QPointF(10, 0), 2, Color::calibratedRGB(0.2f, 0.4f, 0.6f, 1.0f));
  for (int x = 0; x < 10; ++x) set(want, x, 0, {51, 102, 153, 255});
  EXPECT_EQ(bytes(d), bytes(want));

  // Alpha 0 draws nothing; half-transparent colours are laid over.
  d.drawLine(QPointF(2, 3), QPointF(12, 3), 2, Color::calibratedWhite(1, 0));
  d.drawLine(QPointF(3, 4), QPointF(3, 4), 2, Color::whiteColor());  // a point: nothing
  EXPECT_EQ(bytes(d), bytes(want));
  // White at alpha 0.5 is premultiplied to 128 in all channels. The line spans y from 2 to 4, so
  // rows 2 and 3 get it in columns 2 to 11.
  d.drawLine(QPointF(2, 3), QPointF(12, 3), 2, Color::calibratedWhite(1, 0.5f));
  paintRect(want, 2, 12, 2, 4, {128, 128, 128, 128});
  EXPECT_EQ(bytes(d), bytes(want));

  // Only the outermost crossings of a row count; a polygon beyond the
  // buffer is cut at its edges.
  HVDisplayBitmap p(16, 6), q(16, 6);
  // The first point is repeated at the end and the count is 4, the number of edges rather than of
  // points.
  const QPointF diamond[5] = {QPointF(-4, 3), QPointF(8, -20), QPointF(30, 3), QPointF(8, 30), QPointF(-4, 3)};
  p.drawPolygon(diamond, 4, Color::whiteColor());
  for (int y = 0; y < 6; ++y) {
    const double s = y + 0.5;
    // Each side is a straight line read at the row's centre. Below y = 3 the left one runs 12
    // across for 23 down, above it 12 for 27 up. At row 0 this gives about −2.7 and 27.6, cut to
    // columns 0 to 15.
    const double left = s <= 3 ? -4 + (3 - s) * 12 / 23 : -4 + (s - 3) * 12 / 27;
    const double right = s <= 3 ? 30 - (3 - s) * 22 / 23 : 30 - (s - 3) * 22 / 27;
    paintRect(q, left, right, y, y + 1, {255, 255, 255, 255});
  }
  EXPECT_EQ(bytes(p), bytes(q));
}

// ---- output -------------------------------------------------------------------

TEST(DisplayBitmap, QtImageAndDrawAtUseTheSameMemory) {
  HVDisplayBitmap d(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) set(d, x, y, {x * 20, y * 20, 7, 255});
  const QImage image = d.image();
  // The image must lie over the buffer's own memory, not a copy. Its top row is the buffer's y =
  // 9, so pixel (3, 0) has red 3 · 20 and green 9 · 20.
  EXPECT_EQ(image.constBits(), d.bitmapData());
  EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
  EXPECT_EQ(image.pixelColor(3, 0), QColor(60, 180, 7));  // top row is y = 9

  // Only the clip part is painted, where it lies in the buffer.
  d.setClippingRectangle(QRectF(2, 3, 4, 2));
  QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::black);
  {
    QPainter painter(&target);
    d.drawAt(painter, QPointF(5, 7));
  }
  for (int ty = 0; ty < 40; ++ty)
    for (int tx = 0; tx < 40; ++tx) {
      // The buffer's top-left corner lies at (5, 7) on the target, whose rows count downwards.
      // Clip rows 4 and 3 therefore appear at target rows 12 and 13, and columns 2 to 5 at 7 to
      // 10.
      const int x = tx - 5, m = ty - 7, y = 9 - m;
      const bool inClip = x >= 2 && x <= 5 && y >= 3 && y <= 4;
      const QColor want = inClip ? QColor(x * 20, y * 20, 7) : QColor(Qt::black);
      ASSERT_EQ(target.pixelColor(tx, ty), want) << tx << "," << ty;
    }
}

TEST(DisplayBitmap, OpenStepBitmapSharesAndKeepsThePixels) {
  std::shared_ptr<HVBitmap> bitmap;
  std::vector<uint8_t> tiff;
  {
    // The inner block ends the buffer's life before the pixels are read again, so the bitmap has
    // to keep the memory alive by itself.
    HVDisplayBitmap d(5, 3);
    set(d, 1, 2, {10, 20, 30, 40});
    bitmap = d.openStepBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bitmapData(), d.bitmapData());
    EXPECT_EQ(bitmap->bytesPerRow(), d.bytesPerRow());
    EXPECT_EQ(bitmap->bitsPerPixel(), 32);
    EXPECT_TRUE(bitmap->hasAlpha());
    EXPECT_EQ(bitmap->colorSpaceName(), NSCalibratedRGBColorSpace);
    // The size passed here is separate from the pixel count: reading back must give 5 × 3 pixels
    // and a size of 10 × 6.
    tiff = d.TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 0, QSizeF(10, 6));
  }
  // The buffer is gone; its memory lives on in the bitmap.
  const unsigned char* p = bitmap->bitmapData() + 4;
  // The marked pixel (1, 2) is in the top row of three, so it starts at byte 4 of the memory.
  EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{10, 20, 30, 40}));

  auto read = HVBitmap::imageRepWithData(tiff);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pixelsWide(), 5);
  EXPECT_EQ(read->pixelsHigh(), 3);
  EXPECT_EQ(read->size(), QSizeF(10, 6));
  const unsigned char* q = read->bitmapData() + 4;
  EXPECT_EQ(std::vector<int>(q, q + 4), (std::vector<int>{10, 20, 30, 40}));
}

}  // namespace
