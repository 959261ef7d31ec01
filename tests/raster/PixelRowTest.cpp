/*
 * Checks the pixel row functions by running them on small in-memory bitmaps and comparing buffers
 * and pixels with literal values or with a slow model. The model finds a sample's bit position
 * with place(), moves it with readSample and writeSample, and builds whole pixels in referenceGet
 * and referencePut. The get and put overloads unpack a Bitmap into the long argument lists of the
 * real functions, so the templates can run the same checks on both pixel types. Copies are
 * compared with a bit-by-bit loop. Calls that end the process run in a child, so the test runner
 * survives them.
 */
#include "platform/Color.h"
#include "raster/PixelRow.h"
#include "support/Bitmaps.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- a small bitmap and a reference model of the stored layout -------------

using Layout = testsupport::BitmapLayout;
using testsupport::layoutOf;

// Owns the buffers and hands out raw pointers to them. The pointers in planes stay right only
// while the vectors in data keep their storage, so tests that refill a buffer keep its size.
struct Bitmap {
  Layout layout;
  int width = 0, height = 0, bytesPerRow = 0;
  std::vector<std::vector<unsigned char>> data;  // one per plane
  unsigned char* planes[5] = {};

  // A row is rounded up to whole bytes before padding is added: 3 meshed RGB pixels of 4 bits take
  // 36 bits, so 5 bytes. Buffers start zeroed and hold exactly h rows, with nothing spare after
  // the last one.
  Bitmap(const Layout& l, int w, int h, int padding = 0) : layout(l), width(w), height(h) {
    const long long rowBits = static_cast<long long>(w) * l.bps * (l.planar ? 1 : l.spp);
    bytesPerRow = static_cast<int>((rowBits + 7) / 8) + padding;
    data.resize(l.planar ? l.spp : 1, std::vector<unsigned char>(static_cast<size_t>(bytesPerRow) * h));
    bind();
  }
  // Memberwise assignment would copy the pointers too and leave this bitmap writing into the other
  // one's buffers.
  Bitmap& operator=(const Bitmap&) = delete;
  // Copies the samples but not the pointers, then binds to its own buffers, so a copy taken before
  // a write can serve as the expected result.
  Bitmap(const Bitmap& o)
      : layout(o.layout), width(o.width), height(o.height), bytesPerRow(o.bytesPerRow), data(o.data) {
    bind();
  }
  // Must run again whenever data is rebuilt. Entries beyond the last plane stay null, and a planar
  // layout may have at most five samples.
  void bind() {
    for (size_t i = 0; i < data.size(); ++i) planes[i] = data[i].data();
  }
  void fill(std::mt19937& rng) {
    for (auto& p : data)
      for (auto& b : p) b = static_cast<unsigned char>(rng());
  }
};

// Where sample i of pixel x of a row lies: plane, byte, bit from the top.
struct Place {
  int plane;
  long long byte;
  int bit;
};

Place place(const Bitmap& b, int x, int row, int i) {
  const Layout& l = b.layout;
  // Pixels are taken as packed with no spare bits. In meshed 4-bit RGB, sample 2 of pixel 1 starts
  // at bit 12 + 8 = 20, which is byte 2, bit 4.
  long long bit = l.planar ? static_cast<long long>(x) * l.bps
                           : static_cast<long long>(x) * l.bps * l.spp + static_cast<long long>(i) * l.bps;
  return {l.planar ? i : 0, static_cast<long long>(row) * b.bytesPerRow + bit / 8, static_cast<int>(bit % 8)};
}

// Gives a stored sample widened to 0..255, still premultiplied if the layout stores it so. A
// 16-bit sample is represented by its first byte alone.
int readSample(const Bitmap& b, int x, int row, int i) {
  const Place p = place(b, x, row, i);
  const unsigned byte = b.data[p.plane][p.byte];
  const int bits = b.layout.bps;
  if (bits == 8 || bits == 16) return static_cast<int>(byte);
  // The mask covers the top bits of a byte: 0x80 for 1 bit, 0xC0 for 2, 0xF0 for 4.
  const unsigned m = (0xFF00u >> bits) & 0xFF;
  // The shift brings the sample to the top of the byte and the mask drops its neighbours. Dividing
  // by the mask spreads the range to 255 without remainder: 4-bit 0xA gives 160 * 255 / 240 = 170.
  return static_cast<int>(((byte << p.bit) & m) * 255 / m);
}

// Takes a value of 0..255 and changes only the bits of that one sample.
void writeSample(Bitmap& b, int x, int row, int i, int value) {
  const Place p = place(b, x, row, i);
  unsigned char& byte = b.data[p.plane][p.byte];
  const int bits = b.layout.bps;
  if (bits == 8 || bits == 16) {
    // For 16 bits this is the first byte; the second keeps what it held, as the test of 16-bit
    // writes demands.
    byte = static_cast<unsigned char>(value);
    return;
  }
  const unsigned m = (0xFF00u >> bits) & 0xFF;
  // Narrow samples keep the top bits of the value, without rounding: at 1 bit, 128 stores 1 and
  // 127 stores 0. The field is cleared first, so old bits cannot mix with new ones.
  byte = static_cast<unsigned char>((byte & ~(m >> p.bit)) | ((value & m) >> p.bit));
}

bool isBlack(const std::string& s) { return s == NSCalibratedBlackColorSpace || s == NSDeviceBlackColorSpace; }
bool isWhite(const std::string& s) { return s == NSCalibratedWhiteColorSpace || s == NSDeviceWhiteColorSpace; }
bool isRGB(const std::string& s) { return s == NSCalibratedRGBColorSpace || s == NSDeviceRGBColorSpace; }
// A space that is neither RGB nor CMYK counts as one colour sample, which also makes this the
// index of the alpha sample.
int coloursOf(const std::string& s) { return isRGB(s) ? 3 : s == NSDeviceCMYKColorSpace ? 4 : 1; }

// Alpha plays no part here; referencePut tests for its absence separately.
bool rgbFastLayout(const Layout& l) { return isRGB(l.space) && l.bps == 8 && !l.planar; }

int clamp255(int v) { return v > 255 ? 255 : v; }

// The stored sample of a straight value c under alpha a, and the straight
// value of a stored sample: both rounded to nearest, halves up.
int storedOf(int c, int a) { return (2 * c * a + 255) / 510; }
// Alpha 0 is answered first because it would divide by zero. The clamp is needed when a sample
// exceeds its alpha: 200 under alpha 100 works out at 510 and gives 255, while 100 under 200 gives
// 127.5, rounded to 128.
int straightOf(int s, int a) { return a < 1 ? 0 : clamp255((2 * s * 255 + a) / (2 * a)); }

// One pixel as the reading functions must give it, as up to five values.
std::vector<int> referenceGet(const Bitmap& b, int x, int row) {
  const Layout& l = b.layout;
  const int n = coloursOf(l.space);
  std::vector<int> c(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) c[i] = readSample(b, x, row, i);
  // Alpha follows the colour samples; a layout without it reads as opaque.
  int a = l.alpha ? readSample(b, x, row, n) : 255;
  // Without alpha the samples are taken as they stand, even though most such layouts are written
  // premultiplied.
  if (l.alpha)
    for (auto& v : c) v = straightOf(v, a);
  std::vector<int> out;
  // The single sample is repeated for R, G and B. Black is inverted only after the division by
  // alpha, so a transparent black pixel reads (255, 255, 255, 0) where a transparent white one
  // reads zeros.
  if (isWhite(l.space)) out = {c[0], c[0], c[0], a};
  else if (isBlack(l.space)) out = {255 - c[0], 255 - c[0], 255 - c[0], a};
  else {
    // RGB gives four values and CMYK five, in the order of the pixel struct.
    out = c;
    out.push_back(a);
  }
  return out;
}

// Writes one pixel (R, G, B, A or C, M, Y, K, A) as the writing functions must.
void referencePut(Bitmap& b, int x, int row, const std::vector<int>& px) {
  const Layout& l = b.layout;
  const int n = coloursOf(l.space);
  const int a = px.back();
  std::vector<int> samples;
  if (isWhite(l.space) || isBlack(l.space)) {
    // The weights add up to 256, so equal channels keep their value exactly. For (200, 100, 50)
    // the sum is 31900, and shifting by 8 gives 124.
    int v = (px[0] * 77 + px[1] * 151 + px[2] * 28) >> 8;
    // Inverting comes before premultiplying: it is the amount of black that is scaled by alpha.
    if (isBlack(l.space)) v = 255 - v;
    samples = {storedOf(v, a), a};
  } else if (rgbFastLayout(l) && l.spp == 3 && !l.alpha) {
    // The one case that ignores alpha: meshed 8-bit RGB without an alpha sample stores the colours
    // as given, even at A = 0.
    samples = {px[0], px[1], px[2]};
  } else {
    // Colours are premultiplied here whether or not the layout stores alpha, so planar RGB without
    // alpha turns white at A = 0 into zeros.
    for (int i = 0; i < n; ++i) samples.push_back(storedOf(px[i], a));
    samples.push_back(a);
  }
  // The list may be one longer than the layout's samples; the limit on spp then drops the alpha.
  for (int i = 0; i < l.spp && i < static_cast<int>(samples.size()); ++i) writeSample(b, x, row, i, samples[i]);
}

bool isCMYK(const Layout& l) { return l.space == NSDeviceCMYKColorSpace; }

// Overloaded on the pixel type, as put is below, so a template that knows only its Pixel reaches
// the matching row function.
void get(const Bitmap& b, RGBAPixel* px, int x, int row, int count) {
  const Layout& l = b.layout;
  HVGetRowRGBA(b.planes, px, x, row, count, b.bytesPerRow, l.bps, l.spp, l.space, l.planar, l.alpha);
}
void get(const Bitmap& b, CMYKAPixel* px, int x, int row, int count) {
  const Layout& l = b.layout;
  HVGetRowCMYKA(b.planes, px, x, row, count, b.bytesPerRow, l.bps, l.spp, l.space, l.planar, l.alpha);
}
void put(Bitmap& b, const RGBAPixel* px, int x, int row, int count) {
  const Layout& l = b.layout;
  HVPutRowRGBA(b.planes, px, x, row, count, b.bytesPerRow, l.bps, l.spp, l.space, l.planar, l.alpha);
}
void put(Bitmap& b, const CMYKAPixel* px, int x, int row, int count) {
  const Layout& l = b.layout;
  // Unlike the other three functions, this one takes no alpha flag; the sample count and the space
  // have to tell it.
  HVPutRowCMYKA(b.planes, px, x, row, count, b.bytesPerRow, l.bps, l.spp, l.space, l.planar);
}

std::vector<int> values(const RGBAPixel& p) { return {p.r, p.g, p.b, p.a}; }
std::vector<int> values(const CMYKAPixel& p) { return {p.c, p.m, p.y, p.k, p.a}; }

Layout rgba8() { return layoutOf(NSDeviceRGBColorSpace, 8, true, false); }
Layout rgb8() { return layoutOf(NSDeviceRGBColorSpace, 8, false, false); }

// "Nothing" refers to the bitmap. The read does change the caller's pixels: it sets them to zero.
TEST(PixelRow, UnhandledSampleWidthsTouchNothing) {
  for (int bits : {0, -8, 12, 32}) {
    SCOPED_TRACE(bits);
    std::vector<unsigned char> row(64, 0xAB);
    unsigned char* planes[5] = {row.data()};
    // Nonzero to begin with, so that the zeros expected after the read must have been written by
    // it.
    RGBAPixel px[4] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    HVPutRowRGBA(planes, px, 0, 0, 4, 64, bits, 4, NSDeviceRGBColorSpace, false, true);
    EXPECT_EQ(row, std::vector<unsigned char>(64, 0xAB));
    HVGetRowRGBA(planes, px, 0, 0, 4, 64, bits, 4, NSDeviceRGBColorSpace, false, true);
    for (const auto& p : px) EXPECT_EQ(values(p), (std::vector<int>{0, 0, 0, 0}));
  }
}

// ---- cases from the reading and writing rules --------------------------------

struct StoredCase {
  const char* what;
  Layout layout;
  std::vector<unsigned char> stored;  // meshed bytes of one pixel, or one byte a plane
  std::vector<int> expected;
};

// Literal expectations that do not pass through the model, so an error shared by the model and the
// row functions would still show here.
TEST(PixelRow, ReadsStoredPixels) {
  const Layout grey8a = layoutOf(NSCalibratedWhiteColorSpace, 8, true, false);
  const Layout black8a = layoutOf(NSDeviceBlackColorSpace, 8, true, false);
  const std::vector<StoredCase> cases = {
      {"fast path, at most 255", rgba8(), {100, 100, 100, 100}, {255, 255, 255, 100}},
      {"fast path, a = 0 drops the colour", rgba8(), {40, 80, 120, 0}, {0, 0, 0, 0}},
      {"fast path, opaque is unchanged", rgba8(), {10, 20, 30, 255}, {10, 20, 30, 255}},
      {"fast path rounds to nearest, halves up", rgba8(), {100, 50, 200, 200}, {128, 64, 255, 200}},
      {"RGB without alpha", rgb8(), {1, 2, 3}, {1, 2, 3, 255}},
      {"grey with alpha rounds", grey8a, {100, 200}, {128, 128, 128, 200}},
      {"transparent white reads (0, 0, 0, 0)", grey8a, {77, 0}, {0, 0, 0, 0}},
      {"transparent black reads (255, 255, 255, 0)", black8a, {77, 0}, {255, 255, 255, 0}},
      {"black is 255 minus the value", black8a, {60, 255}, {195, 195, 195, 255}},
      {"planar RGBA rounds as the fast path", layoutOf(NSCalibratedRGBColorSpace, 8, true, true), {100, 50, 200, 200},
       {128, 64, 255, 200}},
      {"4-bit sample 0xA reads 170", layoutOf(NSDeviceWhiteColorSpace, 4, false, false), {0xA0}, {170, 170, 170, 255}},
      {"2-bit sample 0b10 reads 170", layoutOf(NSDeviceWhiteColorSpace, 2, false, false), {0x80}, {170, 170, 170, 255}},
      {"1-bit sample reads 255", layoutOf(NSDeviceWhiteColorSpace, 1, false, false), {0x80}, {255, 255, 255, 255}},
      {"16-bit sample reads its first byte", layoutOf(NSDeviceWhiteColorSpace, 16, false, false), {0x12, 0xFF},
       {0x12, 0x12, 0x12, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap b(c.layout, 1, 1);
    // A planar case holds one byte for each plane, a meshed one the consecutive bytes of the
    // single pixel.
    if (c.layout.planar)
      for (size_t i = 0; i < c.stored.size(); ++i) b.data[i][0] = c.stored[i];
    else
      std::copy(c.stored.begin(), c.stored.end(), b.data[0].begin());
    RGBAPixel p{};
    get(b, &p, 0, 0, 1);
    EXPECT_EQ(values(p), c.expected);
  }
}

TEST(PixelRow, ReadsCMYKPixels) {
  const Layout cmyka = layoutOf(NSDeviceCMYKColorSpace, 8, true, false);
  Bitmap b(cmyka, 2, 1);
  // The second pixel has alpha 100: 50 becomes 127.5 and rounds to 128, 100 becomes 255, and 200,
  // which is above its alpha, is held at 255.
  b.data[0] = {10, 20, 30, 40, 255, 50, 100, 0, 200, 100};
  CMYKAPixel p[2];
  get(b, p, 0, 0, 2);
  EXPECT_EQ(values(p[0]), (std::vector<int>{10, 20, 30, 40, 255}));
  EXPECT_EQ(values(p[1]), (std::vector<int>{128, 255, 0, 255, 100}));
}

struct WriteCase {
  const char* what;
  Layout layout;
  RGBAPixel pixel;
  std::vector<int> stored;  // samples of the pixel as stored (8-bit layouts)
};

// The expected bytes are worked out by hand. Under A = 127, 1 gives 0.498 and is stored as 0,
// while 100 gives 49.8 and is stored as 50.
TEST(PixelRow, WritesPixels) {
  const std::vector<WriteCase> cases = {
      {"fast path rounds the product", rgba8(), {255, 255, 255, 100}, {100, 100, 100, 100}},
      {"fast path, each product to its nearest level", rgba8(), {1, 100, 200, 127}, {0, 50, 100, 127}},
      {"fast path, A = 128", rgba8(), {255, 255, 255, 128}, {128, 128, 128, 128}},
      {"fast path, A = 0 stores zeros", rgba8(), {255, 200, 100, 0}, {0, 0, 0, 0}},
      {"fast path, opaque as given", rgba8(), {1, 2, 3, 255}, {1, 2, 3, 255}},
      {"RGB without alpha ignores A", rgb8(), {255, 255, 255, 0}, {255, 255, 255}},
      {"planar RGB without alpha premultiplies", layoutOf(NSDeviceRGBColorSpace, 8, false, true), {255, 255, 255, 0},
       {0, 0, 0}},
      {"planar RGBA rounds as the fast path", layoutOf(NSDeviceRGBColorSpace, 8, true, true), {100, 150, 200, 128},
       {50, 75, 100, 128}},
      {"white takes the grey weights", layoutOf(NSCalibratedWhiteColorSpace, 8, false, false), {200, 100, 50, 255}, {124}},
      {"black is 255 minus grey", layoutOf(NSDeviceBlackColorSpace, 8, false, false), {200, 100, 50, 255}, {131}},
      {"grey with alpha", layoutOf(NSDeviceWhiteColorSpace, 8, true, false), {200, 100, 50, 100}, {49, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap b(c.layout, 1, 1);
    put(b, &c.pixel, 0, 0, 1);
    std::vector<int> stored;
    // Sample i is the first byte of plane i, or byte i of the only plane, which holds because
    // these layouts are 8 bits wide and one pixel large.
    for (int i = 0; i < c.layout.spp; ++i) stored.push_back(b.data[c.layout.planar ? i : 0][c.layout.planar ? 0 : i]);
    EXPECT_EQ(stored, c.stored);
  }
}

TEST(PixelRow, WritesCMYKPixels) {
  const CMYKAPixel px[2] = {{10, 20, 30, 40, 255}, {255, 128, 0, 51, 100}};
  Bitmap with(layoutOf(NSDeviceCMYKColorSpace, 8, true, false), 2, 1);
  put(with, px, 0, 0, 2);
  EXPECT_EQ(with.data[0], (std::vector<unsigned char>{10, 20, 30, 40, 255, 100, 50, 0, 20, 100}));
  // Has no room for alpha, yet the inks are still scaled by it: 255 at alpha 100 is stored as 100,
  // and 51 as 20.
  Bitmap without(layoutOf(NSDeviceCMYKColorSpace, 8, false, true), 2, 1);
  put(without, px, 0, 0, 2);
  EXPECT_EQ(without.data[0], (std::vector<unsigned char>{10, 100}));
  EXPECT_EQ(without.data[3], (std::vector<unsigned char>{40, 20}));
}

TEST(PixelRow, OneBitWhiteThresholdsAtHalf) {
  Bitmap b(layoutOf(NSDeviceWhiteColorSpace, 1, false, false), 8, 1);
  // A mixed pattern, so that a neighbouring bit wrongly set or wrongly cleared would show.
  b.data[0][0] = 0x5A;
  const RGBAPixel px[4] = {{128, 128, 128, 255}, {127, 127, 127, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
  put(b, px, 2, 0, 4);
  // Bits 2..5 become 1, 0, 1, 0; bits 0, 1, 6, 7 of 0x5A (0101 1010) stay.
  EXPECT_EQ(b.data[0][0], 0x6A);
  RGBAPixel back[8];
  get(b, back, 0, 0, 8);
  const int expected[8] = {0, 255, 255, 0, 255, 0, 255, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back[i].r, expected[i]) << i;
}

TEST(PixelRow, PlanarGreyTakesTheSameByteOfEachPlane) {
  Bitmap b(layoutOf(NSDeviceWhiteColorSpace, 8, true, true), 6, 2);
  for (int i = 0; i < 6; ++i) {
    // Only the second row is filled, so both the row offset and the column have to be right.
    b.data[0][b.bytesPerRow + i] = static_cast<unsigned char>(10 * i);
    b.data[1][b.bytesPerRow + i] = 255;
  }
  // Pixel 3 alone differs in alpha. Its 30 under 60 reads 127.5, rounded to 128; alpha taken from
  // another column would be 255 and leave the colour at 30.
  b.data[1][b.bytesPerRow + 3] = 60;
  RGBAPixel p;
  get(b, &p, 3, 1, 1);
  EXPECT_EQ(values(p), (std::vector<int>{128, 128, 128, 60}));
}

TEST(PixelRow, SixteenBitWritesKeepTheSecondByte) {
  Bitmap b(layoutOf(NSDeviceRGBColorSpace, 16, true, false), 2, 1);
  // A marker in each byte shows which ones a write leaves alone. Pixel 1 starts at byte 8, since a
  // pixel has four samples of two bytes.
  b.data[0].assign(b.data[0].size(), 0xEE);
  const RGBAPixel px = {200, 100, 50, 255};
  put(b, &px, 1, 0, 1);
  const std::vector<unsigned char> expected = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                               200,  0xEE, 100,  0xEE, 50,   0xEE, 255,  0xEE};
  EXPECT_EQ(b.data[0], expected);
}

// ---- exhaustive checks of the divisions and products -------------------------
// Runs are read whole and also in pieces of 7 at every phase, so that each
// pixel passes through the wide blocks, the narrow blocks and the single-pixel
// code of the row functions.

template <class Fn>
void inPieces(int total, Fn&& fn) {
  // Each phase covers the whole run once. Phase 3 passes 0..2, then pieces starting at 3, 10, 17
  // and so on, the last one cut short at total.
  for (int phase = 0; phase < 7; ++phase) {
    // Phase 0 has no leading piece, and without the test it would pass an empty one.
    if (phase) fn(0, phase);
    for (int x = phase; x < total; x += 7) fn(x, std::min(7, total - x));
  }
}

// Every (c, a) pair for each of the colour samples: pixel i has a = i / 256
// (alpha-major, runs of equal alpha) or a = i % 256 (alpha changing every pixel).
void storeAllPairs(Bitmap& b, bool alphaMajor) {
  // The bitmap must have an alpha sample and be 65536 pixels wide.
  const Layout& l = b.layout;
  const int n = coloursOf(l.space);
  for (int i = 0; i < 65536; ++i) {
    const int a = alphaMajor ? i / 256 : i % 256, c = alphaMajor ? i % 256 : i / 256;
    // The offset of 85 gives the channels of a pixel different values, so swapped channels would
    // show, while each channel still meets every value under every alpha.
    for (int s = 0; s < n; ++s) writeSample(b, i, 0, s, (c + 85 * s) & 255);
    writeSample(b, i, 0, n, a);
  }
}

// Reads the same stored pairs whole and in pieces, in both orders of alpha, and compares each
// pixel with the model.
template <class Pixel>
void expectAllPairsRead(const Layout& layout) {
  for (bool alphaMajor : {true, false}) {
    SCOPED_TRACE(layout.describe() + (alphaMajor ? " alpha-major" : " alpha-minor"));
    Bitmap b(layout, 65536, 1);
    storeAllPairs(b, alphaMajor);
    std::vector<std::vector<int>> expected(65536);
    for (int i = 0; i < 65536; ++i) expected[i] = referenceGet(b, i, 0);
    std::vector<Pixel> px(65536);
    get(b, px.data(), 0, 0, 65536);
    // Shared by the whole run and the pieces, so one ordering reports about five pixels at most
    // instead of many thousands.
    int bad = 0;
    for (int i = 0; i < 65536 && bad < 5; ++i)
      if (values(px[i]) != expected[i]) ADD_FAILURE() << "pixel " << i << " whole run", ++bad;
    inPieces(65536, [&](int x, int n) {
      // Seven is the longest piece that inPieces hands out.
      Pixel piece[7];
      get(b, piece, x, 0, n);
      for (int k = 0; k < n && bad < 5; ++k)
        if (values(piece[k]) != expected[x + k]) ADD_FAILURE() << "pixel " << x + k << " in a piece at " << x, ++bad;
    });
  }
}

// The pairs include samples larger than their alpha, which no correct write produces, so the clamp
// to 255 is covered as well.
TEST(PixelRow, UnpremultiplyingIsExactForEveryColourAndAlpha) {
  expectAllPairsRead<RGBAPixel>(rgba8());
  expectAllPairsRead<RGBAPixel>(layoutOf(NSDeviceRGBColorSpace, 8, true, true));
  expectAllPairsRead<RGBAPixel>(layoutOf(NSCalibratedWhiteColorSpace, 8, true, false));
  expectAllPairsRead<RGBAPixel>(layoutOf(NSDeviceBlackColorSpace, 16, true, true));
  expectAllPairsRead<CMYKAPixel>(layoutOf(NSDeviceCMYKColorSpace, 8, true, false));
  expectAllPairsRead<CMYKAPixel>(layoutOf(NSDeviceCMYKColorSpace, 8, true, true));
}

template <class Pixel>
void expectAllPairsWritten(const Layout& layout) {
  const int n = coloursOf(layout.space);
  std::vector<Pixel> px(65536);
  for (int i = 0; i < 65536; ++i) {
    // Relies on the pixel types being plain bytes in channel order, without gaps and with alpha
    // last.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&px[i]);
    for (int s = 0; s < n; ++s) bytes[s] = static_cast<unsigned char>((i / 256 + 85 * s) & 255);
    bytes[sizeof(Pixel) - 1] = static_cast<unsigned char>(i % 256);
    // Grey layouts get equal channels, because the grey weights then return the value itself and
    // each level is reached.
    if (sizeof(Pixel) == 4 && n == 1) bytes[1] = bytes[2] = bytes[0];
  }
  SCOPED_TRACE(layout.describe());
  Bitmap expected(layout, 65536, 1);
  for (int i = 0; i < 65536; ++i) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&px[i]);
    referencePut(expected, i, 0, std::vector<int>(bytes, bytes + sizeof(Pixel)));
  }
  Bitmap whole(layout, 65536, 1);
  put(whole, px.data(), 0, 0, 65536);
  EXPECT_TRUE(whole.data == expected.data) << "whole run";
  for (int phase = 0; phase < 7; ++phase) {
    // A fresh zeroed bitmap for each phase, so a piece that wrote nothing could not be hidden by
    // the result of an earlier phase.
    Bitmap pieces(layout, 65536, 1);
    if (phase) put(pieces, px.data(), 0, 0, phase);
    // Pixel pointer and column advance together; min() shortens the last piece.
    for (int x = phase; x < 65536; x += 7) put(pieces, px.data() + x, x, 0, std::min(7, 65536 - x));
    EXPECT_TRUE(pieces.data == expected.data) << "pieces at phase " << phase;
  }
}

TEST(PixelRow, PremultiplyingIsExactForEveryColourAndAlpha) {
  expectAllPairsWritten<RGBAPixel>(rgba8());
  expectAllPairsWritten<RGBAPixel>(rgb8());  // stored as given
  expectAllPairsWritten<RGBAPixel>(layoutOf(NSDeviceRGBColorSpace, 8, true, true));
  expectAllPairsWritten<RGBAPixel>(layoutOf(NSDeviceBlackColorSpace, 8, true, false));
  expectAllPairsWritten<CMYKAPixel>(layoutOf(NSDeviceCMYKColorSpace, 8, true, false));
}

// ---- straight values through the store, without the model ---------------------

// The 8-bit layouts with alpha, every path among them.
std::vector<Layout> alphaLayouts8() {
  return {rgba8(),
          layoutOf(NSDeviceRGBColorSpace, 8, true, true),
          layoutOf(NSCalibratedWhiteColorSpace, 8, true, false),
          layoutOf(NSDeviceBlackColorSpace, 8, true, true),
          layoutOf(NSDeviceCMYKColorSpace, 8, true, false),
          layoutOf(NSDeviceCMYKColorSpace, 8, true, true)};
}

// Pixel i of a run: colour value c[i] in every colour channel, alpha a.
template <class Pixel>
std::vector<Pixel> flatPixels(const std::vector<int>& c, int a) {
  // With equal channels a grey layout stores the value c itself rather than a mix.
  std::vector<Pixel> px(c.size());
  for (size_t i = 0; i < c.size(); ++i) {
    auto* bytes = reinterpret_cast<unsigned char*>(&px[i]);
    for (size_t k = 0; k + 1 < sizeof(Pixel); ++k) bytes[k] = static_cast<unsigned char>(c[i]);
    bytes[sizeof(Pixel) - 1] = static_cast<unsigned char>(a);
  }
  return px;
}

// Checks two round trips at each alpha from 1 up: straight value to store and back, and stored
// level to straight value and back. Alpha 0 is left out because it keeps no colour.
template <class Pixel>
void expectStraightValuesSurvive(const Layout& layout) {
  SCOPED_TRACE(layout.describe());
  const bool black = isBlack(layout.space);
  std::vector<int> all(256);
  for (int c = 0; c < 256; ++c) all[size_t(c)] = c;
  int failures = 0;
  for (int a = 1; a < 256 && failures < 5; ++a) {
    // Written and read back: at most one level off from α 128 on, and
    // always the nearest value the stored sample can mean.
    Bitmap b(layout, 256, 1);
    const auto px = flatPixels<Pixel>(all, a);
    put(b, px.data(), 0, 0, 256);
    std::vector<Pixel> back(256);
    get(b, back.data(), 0, 0, 256);
    for (int c = 0; c < 256; ++c) {
      // The first channel is enough here, since all colour channels were given the same value.
      const int got = reinterpret_cast<const unsigned char*>(&back[size_t(c)])[0];
      const int s = readSample(b, c, 0, 0);
      // What the sample means: the straight value, black as the amount of black.
      auto distance = [&](int v) { return std::abs((black ? 255 - v : v) * a - 255 * s); };
      // Distances are compared as |v * a - 255 * s|, which avoids a division and its rounding. For
      // stored 87 at alpha 128, the value 173 is 41 away and 174 is 87 away, so 173 must come
      // back.
      int nearest = 1 << 30;
      for (int v = 0; v < 256; ++v) nearest = std::min(nearest, distance(v));
      // Below alpha 128 stored levels lie more than two values apart, so only the second condition
      // applies. At alpha 1, for example, 100 is stored as 0 and reads back as 0.
      if ((a >= 128 && std::abs(got - c) > 1) || distance(got) != nearest) {
        ADD_FAILURE() << c << " at alpha " << a << " reads back " << got << " (stored " << s << ")";
        ++failures;
      }
    }
    // Every level the alpha allows reads as a value that is stored as
    // that level again.
    Bitmap levels(layout, a + 1, 1);
    // A premultiplied sample cannot exceed its alpha, so there are a + 1 levels, one for each
    // pixel of the row.
    for (int s = 0; s <= a; ++s) {
      for (int k = 0; k < coloursOf(layout.space); ++k) writeSample(levels, s, 0, k, s);
      writeSample(levels, s, 0, coloursOf(layout.space), a);
    }
    std::vector<Pixel> read(size_t(a) + 1);
    get(levels, read.data(), 0, 0, a + 1);
    Bitmap again(layout, a + 1, 1);
    put(again, read.data(), 0, 0, a + 1);
    // Levels are at least one straight value apart, so the rounded value read from a level must
    // round back to that same level. Reading and rewriting a bitmap therefore causes no drift.
    if (again.data != levels.data) {
      ADD_FAILURE() << "a stored level at alpha " << a << " moves";
      ++failures;
    }
  }
}

TEST(PixelRow, StraightValuesComeBackFromTheStore) {
  for (const Layout& l : alphaLayouts8()) {
    if (isCMYK(l))
      expectStraightValuesSurvive<CMYKAPixel>(l);
    else
      expectStraightValuesSurvive<RGBAPixel>(l);
  }
  // At α 128: 100 and 151 come back; 174 cannot be stored (its neighbours can).
  Bitmap b(rgba8(), 4, 1);
  // 3 is stored as 2 and reads 4; 174 is stored as 87, the same level as 173, and so reads 173.
  const RGBAPixel px[4] = {{100, 151, 3, 128}, {173, 174, 175, 128}};
  put(b, px, 0, 0, 2);
  RGBAPixel back[2];
  get(b, back, 0, 0, 2);
  EXPECT_EQ(values(back[0]), (std::vector<int>{100, 151, 4, 128}));
  EXPECT_EQ(values(back[1]), (std::vector<int>{173, 173, 175, 128}));
}

// ---- every layout against the reference model ----------------------------------

std::vector<Layout> everyLayout() {
  // place() works from bps and spp alone, so layouts with a bpp of their own would not fit the
  // model.
  return testsupport::layoutsWhere([](const Layout& l) { return l.bpp == 0; });
}

// Applies random writes to one bitmap in sequence, so later rounds run over the results of earlier
// ones.
template <class Pixel>
void sweep(const Layout& layout, std::mt19937& rng) {
  const int width = 1 + static_cast<int>(rng() % 80), height = 3;
  Bitmap actual(layout, width, height, static_cast<int>(rng() % 3));
  actual.fill(rng);  // garbage everywhere: bits outside each run must survive
  for (int round = 0; round < 12; ++round) {
    // Taken before the write. The model then changes this copy alone, and its remaining bytes
    // serve as the record of what must stay.
    Bitmap expected(actual);
    const int x = static_cast<int>(rng() % width);
    // At least one pixel and never past the end of the row.
    const int count = 1 + static_cast<int>(rng() % (width - x));
    const int row = static_cast<int>(rng() % height);
    std::vector<Pixel> px(static_cast<size_t>(count));
    for (auto& p : px) {
      unsigned char* bytes = reinterpret_cast<unsigned char*>(&p);
      for (size_t i = 0; i < sizeof(Pixel); ++i) bytes[i] = static_cast<unsigned char>(rng());
      // About a quarter of the pixels become opaque and a quarter transparent; the others keep
      // their random alpha.
      const unsigned pick = rng() % 4;  // plenty of the special alphas
      if (pick == 0) bytes[sizeof(Pixel) - 1] = 255;
      if (pick == 1) bytes[sizeof(Pixel) - 1] = 0;
      const unsigned char* b = bytes;
      referencePut(expected, x + static_cast<int>(&p - px.data()), row, std::vector<int>(b, b + sizeof(Pixel)));
    }
    put(actual, px.data(), x, row, count);
    // Compares whole buffers, so stray changes in the row padding, in other rows or beside the run
    // are caught too.
    ASSERT_TRUE(actual.data == expected.data) << "put x " << x << " count " << count << " row " << row;

    std::vector<Pixel> back(static_cast<size_t>(count));
    get(actual, back.data(), x, row, count);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(values(back[i]), referenceGet(actual, x + i, row)) << "get x " << x + i << " row " << row;
  }
}

// Rows that end where their buffers end, at every short length: the block
// loops must neither read nor write past the run (the sanitizer build sees
// any byte beyond).
TEST(PixelRow, RunsStayInsideTheirBuffers) {
  std::mt19937 rng(5);
  const Layout layouts[] = {rgb8(), rgba8(), layoutOf(NSDeviceRGBColorSpace, 8, true, true),
                            layoutOf(NSDeviceCMYKColorSpace, 8, true, false), layoutOf(NSDeviceWhiteColorSpace, 1, false, false)};
  for (const Layout& layout : layouts) {
    // The width equals the run and there is no padding, so bitmap and pixel vectors end exactly
    // with the last pixel. Lengths up to 40 leave many different remainders after a block loop.
    for (int count = 1; count <= 40; ++count) {
      SCOPED_TRACE(layout.describe() + " count " + std::to_string(count));
      Bitmap b(layout, count, 1);
      b.fill(rng);
      Bitmap expected(b);
      if (isCMYK(layout)) {
        std::vector<CMYKAPixel> px(static_cast<size_t>(count)), back(static_cast<size_t>(count));
        for (auto& p : px) p = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        for (int i = 0; i < count; ++i) referencePut(expected, i, 0, values(px[i]));
        put(b, px.data(), 0, 0, count);
        get(b, back.data(), 0, 0, count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(values(back[i]), referenceGet(expected, i, 0));
      } else {
        std::vector<RGBAPixel> px(static_cast<size_t>(count)), back(static_cast<size_t>(count));
        for (auto& p : px) p = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        for (int i = 0; i < count; ++i) referencePut(expected, i, 0, values(px[i]));
        put(b, px.data(), 0, 0, count);
        get(b, back.data(), 0, 0, count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(values(back[i]), referenceGet(expected, i, 0));
      }
      EXPECT_TRUE(b.data == expected.data);
    }
  }
}

TEST(PixelRow, EveryLayoutMatchesTheReferenceModel) {
  // The fixed seed makes a failing layout and run come up again on the next execution.
  std::mt19937 rng(1234);
  for (const Layout& layout : everyLayout()) {
    SCOPED_TRACE(layout.describe());
    for (int bitmap = 0; bitmap < 8; ++bitmap) {
      if (isCMYK(layout))
        sweep<CMYKAPixel>(layout, rng);
      else
        sweep<RGBAPixel>(layout, rng);
    }
  }
}

// ---- raw copies ------------------------------------------------------------------

bool bitAt(const std::vector<unsigned char>& v, long long bit) { return (v[bit / 8] >> (7 - bit % 8)) & 1; }
// Bit 0 is the top bit of the first byte: bit 10 lies in byte 1 under mask 0x20.
void setBit(std::vector<unsigned char>& v, long long bit, bool on) {
  const unsigned char m = static_cast<unsigned char>(0x80 >> (bit % 8));
  v[bit / 8] = static_cast<unsigned char>(on ? v[bit / 8] | m : v[bit / 8] & ~m);
}

TEST(PixelRow, BlitRowKeepsTheBitsAroundTheRun) {
  std::vector<unsigned char> src = {0b10110111, 0b01000000}, dst = {0b01010101, 0b01010101};
  unsigned char* s[5] = {src.data()};
  unsigned char* d[5] = {dst.data()};
  // One-bit pixels: five of them go from column 3 to column 6, so the run crosses a byte boundary
  // in the destination but not in the source.
  HVBlitRow(s, 2, 3, 0, 5, d, 2, 6, 0, 1, 1, false);
  // Source bits 3..7 are 1 0 1 1 1; they land on destination bits 6..10.
  EXPECT_EQ(dst[0], 0b01010110);
  EXPECT_EQ(dst[1], 0b11110101);
}

// A zero count and a negative one must both return without touching the destination.
TEST(PixelRow, BlitRowCopiesNothingForAnEmptyRun) {
  std::vector<unsigned char> src(8, 0xFF), dst(8, 0);
  unsigned char* s[5] = {src.data()};
  unsigned char* d[5] = {dst.data()};
  HVBlitRow(s, 8, 0, 0, 0, d, 8, 0, 0, 8, 4, false);
  HVBlitRow(s, 8, 0, 0, -3, d, 8, 0, 0, 8, 4, false);
  EXPECT_EQ(dst, std::vector<unsigned char>(8, 0));
}

TEST(PixelRow, BlitRowMatchesABitByBitCopy) {
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    const int bits = std::vector<int>{1, 2, 4, 8, 16}[rng() % 5];
    const int spp = 1 + static_cast<int>(rng() % 5);
    const bool planar = rng() % 2;
    const int width = 1 + static_cast<int>(rng() % 40);
    const long long bpp = static_cast<long long>(bits) * (planar ? 1 : spp);
    // Sometimes one byte wider than needed, so the stride cannot be derived from the width alone.
    const int bpr = static_cast<int>((width * bpp + 7) / 8) + static_cast<int>(rng() % 2);
    const int planeCount = planar ? spp : 1;
    const bool sameRow = rng() % 4 == 0;
    std::vector<std::vector<unsigned char>> src(planeCount), dst(planeCount);
    unsigned char* s[5] = {};
    unsigned char* d[5] = {};
    for (int p = 0; p < planeCount; ++p) {
      // Two rows for each plane; the run lies in the second, so the row offset matters and the
      // first row must stay as it was.
      src[p].resize(static_cast<size_t>(bpr) * 2);
      dst[p].resize(static_cast<size_t>(bpr) * 2);
      for (auto& b : src[p]) b = static_cast<unsigned char>(rng());
      for (auto& b : dst[p]) b = static_cast<unsigned char>(rng());
    }
    int srcX, dstX, count;
    if (sameRow) {  // two runs of one row that do not overlap
      count = 1 + static_cast<int>(rng() % std::max(1, width / 2));
      // Matters only for width 1, where count starts as 1 and becomes 0; the round is then
      // skipped.
      if (2 * count > width) count = width / 2;
      if (count == 0) continue;
      srcX = static_cast<int>(rng() % (width - 2 * count + 1));
      // Places the second run between the end of the first and the last column where it fits. With
      // width 10, count 3 and srcX 2, dstX is 5..7, and a run at 7 ends exactly at 10.
      dstX = srcX + count + static_cast<int>(rng() % (width - srcX - 2 * count + 1));
      // Lets the copy go towards lower columns as well as higher ones.
      if (rng() % 2) std::swap(srcX, dstX);
    } else {
      srcX = static_cast<int>(rng() % width);
      dstX = static_cast<int>(rng() % width);
      count = 1 + static_cast<int>(rng() % (width - std::max(srcX, dstX)));
    }
    // In the same-row case the source buffer is also the destination, so the expected result
    // starts from it. Being a copy, it leaves the source bits intact while the loop reads them.
    auto expected = sameRow ? src : dst;
    for (int p = 0; p < planeCount; ++p)
      for (long long k = 0; k < count * bpp; ++k)
        setBit(expected[p], 8LL * bpr + dstX * bpp + k, bitAt(src[p], 8LL * bpr + srcX * bpp + k));
    for (int p = 0; p < planeCount; ++p) {
      s[p] = src[p].data();
      d[p] = sameRow ? src[p].data() : dst[p].data();
    }
    HVBlitRow(s, bpr, srcX, 1, count, d, bpr, dstX, 1, bits, spp, planar);
    ASSERT_TRUE((sameRow ? src : dst) == expected)
        << "bits " << bits << " spp " << spp << (planar ? " planar" : "") << " srcX " << srcX << " dstX " << dstX
        << " count " << count << (sameRow ? " same row" : "");
  }
}

TEST(PixelRow, BlitRectCopiesEachRowInTurn) {
  const int bpr = 5;  // 4-bit meshed RGB: 12 bits a pixel, 3 pixels in 4.5 bytes
  std::vector<unsigned char> src(bpr * 4), dst(bpr * 4, 0);
  // The 20 bytes are all different, so a row or column taken from the wrong place would show.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 37 + 1);
  unsigned char* s[5] = {src.data()};
  unsigned char* d[5] = {dst.data()};
  // Copies two pixels of rows 1 and 2, from column 1, to column 0 of rows 2 and 3. The source
  // starts at bit 12, in the middle of a byte, so the data has to shift by four bits.
  HVBlitRect(s, bpr, 1, 1, 2, 2, d, bpr, 0, 2, 4, 3, false);
  std::vector<unsigned char> expected(bpr * 4, 0);
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 24; ++k) setBit(expected, 8LL * bpr * (2 + r) + k, bitAt(src, 8LL * bpr * (1 + r) + 12 + k));
  EXPECT_EQ(dst, expected);
}

// ---- colour spaces the functions do not handle -----------------------------------

struct Outcome {
  // Stays -1 if the pipe cannot be made or the child does not end through an exit.
  int status = -1;
  std::string stdoutText;
};

// Runs fn in a child process with its stdout in a pipe.
Outcome runInChild(const std::function<void()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  // Text still buffered here would be inherited by the child, written into the pipe and mistaken
  // for its output.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    fn();
    std::fflush(stdout);
    // Leaves without running the test program's exit handlers a second time. Status 0 therefore
    // means that fn returned instead of ending the process.
    _exit(0);
  }
  // The parent must give up its own write end, or the read loop would never see the end of the
  // data.
  close(fds[1]);
  Outcome out;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.stdoutText.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waits only after the pipe is drained; a child blocked on a full pipe could not exit.
  waitpid(pid, &status, 0);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

struct IllegalCase {
  const char* what;
  std::function<void()> call;
  std::string message;
};

std::vector<IllegalCase> illegalCases() {
  // Static, so the lambdas can use these buffers without capturing them and after this function
  // has returned.
  static unsigned char bytes[16];
  static unsigned char* planes[5] = {bytes};
  static RGBAPixel rgba[2];
  static CMYKAPixel cmyka[2];
  return {
      {"reading CMYK as RGBA",
       [] { HVGetRowRGBA(planes, rgba, 0, 0, 1, 16, 8, 5, NSDeviceCMYKColorSpace, false, true); },
       "Illegal colorspace 'NSDeviceCMYKColorSpace' in HVGetRowRGBA\n"},
      {"reading an unknown space as RGBA",
       [] { HVGetRowRGBA(planes, rgba, 0, 0, 1, 16, 8, 3, "NSNamedColorSpace", false, false); },
       "Illegal colorspace 'NSNamedColorSpace' in HVGetRowRGBA\n"},
      {"reading RGB as CMYKA",
       [] { HVGetRowCMYKA(planes, cmyka, 0, 0, 1, 16, 8, 4, NSDeviceRGBColorSpace, false, true); },
       "Illegal colorspace in HVGetRowCMYKA\n\n"},
      {"writing CMYK as RGBA",
       [] { HVPutRowRGBA(planes, rgba, 0, 0, 1, 16, 8, 4, NSDeviceCMYKColorSpace, false, false); },
       "Illegal colorspace in HVPutRowRGBA\n\n"},
      {"writing grey as CMYKA",
       [] { HVPutRowCMYKA(planes, cmyka, 0, 0, 1, 16, 8, 1, NSCalibratedWhiteColorSpace, false); },
       "Illegal colorspace in HVPutRowCMYKA\n\n"},
      {"the check comes before the count",
       [] { HVPutRowCMYKA(planes, cmyka, 0, 0, 0, 16, 8, 4, NSCalibratedRGBColorSpace, false); },
       "Illegal colorspace in HVPutRowCMYKA\n\n"},
  };
}

TEST(PixelRowDeathTest, IllegalColourSpaceEndsWithStatus100) {
  // This style starts the test program anew for the death test instead of continuing in a plain
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : illegalCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          std::freopen("/dev/null", "w", stdout);  // the message itself is checked below
          c.call();
        },
        ::testing::ExitedWithCode(100), "");
  }
}

// A death test matches stderr, so the text on stdout is captured through the pipe here. Each call
// must end the process itself with status 100 and print exactly the given text, line breaks
// included.
TEST(PixelRow, IllegalColourSpacePrintsItsMessageToStdout) {
  for (const auto& c : illegalCases()) {
    SCOPED_TRACE(c.what);
    const Outcome out = runInChild(c.call);
    EXPECT_EQ(out.status, 100);
    EXPECT_EQ(out.stdoutText, c.message);
  }
}

}  // namespace
