// Kodak DCS 465 raw files built in memory: recognition, the geometry of both
// resolutions and orientations, and pixels compared with the colour model
// evaluated here from its formulas (double arithmetic, its own neighbour
// list and mapping), including the blocks at the borders of the sensor.
#include "platform/Color.h"
#include "raster/BitmapImageRep+HVKIFFDecoder.h"
#include "raster/HVBitmap.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace {

// Feeds synthetic raw files to HVKIFFDecoder and HVBitmap and compares the decoded pixels with
// values computed here. RawFile lays out the bytes, modelChannel evaluates one output channel,
// modelPhotosite and modelBlock choose the channels for full and half resolution, and probes picks
// the pixels to compare. The model reads its coefficients from the decoder's own table, so an
// altered coefficient moves both sides; the calibration test and the closed formula for flat
// fields are the checks that do not rest on the model. The tests share the noisy file, which they
// copy before changing, and the class-wide orientation of HVBitmap, which must be put back after
// use.
constexpr size_t kLength = 6367232;
constexpr size_t kSensor = 94208;
constexpr size_t kRow = 3072;
// Three fields of 16 characters padded with spaces, 48 in all; the terminating zero is not copied
// into the file.
const char kHeader[] = "KODAK           DCS465A         FILE VERSION 3  ";

// A raw file: the header text at 16, photosite (r, c) at 94,208 + 3,072 r + c.
struct RawFile {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kLength, 0);

  RawFile() { std::memcpy(bytes.data() + 16, kHeader, 48); }
  // The sum is done in signed arithmetic because r may be negative: row -2 starts at 94,208 -
  // 6,144 = 88,064, well after the header text that ends at byte 63.
  uint8_t& at(int r, int c) { return bytes[size_t(ptrdiff_t(kSensor) + r * ptrdiff_t(kRow) + c)]; }
  uint8_t at(int r, int c) const { return bytes[size_t(ptrdiff_t(kSensor) + r * ptrdiff_t(kRow) + c)]; }

  // Every byte of the two rows above the sensor and of the sensor rows.
  template <class F>
  void fill(F value) {
    // Row 2,041 ends exactly at the end of the file: 94,208 + 2,042 × 3,072 = 6,367,232. A larger
    // bound would write past the vector.
    for (int r = -2; r < 2042; ++r)
      for (int c = 0; c < int(kRow); ++c) at(r, c) = value(r, c);
  }
};

// A pseudo-random byte of photosite (r, c), the same on every run.
uint8_t noise(int r, int c) {
  // The added constants keep both factors positive for row -2, and unsigned arithmetic lets the
  // products wrap without undefined behaviour.
  uint32_t h = uint32_t(r + 7) * 2654435761u ^ uint32_t(c + 13) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return uint8_t(h >> 24);
}

const RawFile& noisyFile() {
  // Built once on first use and shared by the tests as const, which saves refilling more than six
  // million bytes each time.
  static const RawFile f = [] {
    RawFile r;
    r.fill(noise);
    return r;
  }();
  return f;
}

// Row and column offsets from the block's top left photosite: first the block's own four, then two
// columns left, two right, two rows above and two below. The order is the index s into the
// parameter table, so swapping entries would pair samples with the wrong coefficients. The cross
// reaches from 2 before to 3 after the block's origin in both directions.
constexpr int kCross[20][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, -2}, {0, -1}, {1, -2}, {1, -1}, {0, 2}, {0, 3},
                               {1, 2}, {1, 3}, {-2, 0}, {-2, 1}, {-1, 0}, {-1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};

// Output channel k (3 × position + colour) of the block at (r, c).
int modelChannel(const RawFile& f, int r, int c, int k) {
  // The table holds 12 offsets, then 20 groups of 12 factors for x^0.9 from index 12, then 20
  // groups of 12 factors for x from index 252, ending at 491.
  const double* P = HVKIFFDecoder::parameters.data();
  long sum = 0;
  for (int s = 0; s < 20; ++s) {
    const double x = f.at(r + kCross[s][0], c + kCross[s][1]) / 255.0;
    const double y = P[12 + 12 * s + k] * std::pow(x, 0.9) + P[252 + 12 * s + k] * x + (s == 0 ? P[k] : 0.0);
    // Each photosite's share is rounded on its own to 1/256 of a 12-bit step, with the offset
    // included in the first share. Rounding only the total could change the last bit and break the
    // exact comparisons.
    sum += long(std::floor(y * 4095.0 * 256.0 + 0.5));
  }
  // Floor rounds negative sums downwards, where an integer division would round towards zero. The
  // result is then held to 0 to 4,095.
  long t = long(std::floor(double(sum) / 256.0));
  if (t < 1) t = 0;
  if (t > 4095) t = 4095;
  // The exponent 10/9 undoes the 0.9 of the input side. For example t = 2,048 gives 255 × 0.4631 =
  // 118.1, stored as 118.
  return int(std::floor(255.0 * std::pow(t / 4095.0, 10.0 / 9.0) + 0.5));
}

std::array<int, 3> pixelAt(const BitmapImageRep& rep, int x, int y) {
  const unsigned char* p = rep.bitmapData() + ptrdiff_t(y) * rep.bytesPerRow() + x * 3;
  return {p[0], p[1], p[2]};
}

// The expected full-resolution pixel: photosite (row, column) of the sensor
// gives the channels of its position in its block.
std::array<int, 3> modelPhotosite(const RawFile& f, int row, int column) {
  // Clearing the low bit finds the block, and the two low bits give the position in it: row 11,
  // column 13 lies in block (10, 12) at position 3, so it takes channels 9 to 11.
  const int r = row & ~1, c = column & ~1, position = (row & 1) * 2 + (column & 1);
  return {modelChannel(f, r, c, 3 * position), modelChannel(f, r, c, 3 * position + 1),
          modelChannel(f, r, c, 3 * position + 2)};
}
// Half resolution has one pixel per block, and its colour is that of position 0, the block's top
// left photosite.
std::array<int, 3> modelBlock(const RawFile& f, int r, int c) {
  return {modelChannel(f, r, c, 0), modelChannel(f, r, c, 1), modelChannel(f, r, c, 2)};
}

// Corners, edges and some inner pixels of a w × h image.
std::vector<std::pair<int, int>> probes(int w, int h) {
  // Four neighbouring pixels at each edge cover both parities, hence all four block positions, and
  // the blocks whose crosses reach furthest out.
  std::vector<std::pair<int, int>> p;
  for (int x : {0, 1, 2, 3, w / 2, w / 2 + 1, w - 4, w - 3, w - 2, w - 1})
    for (int y : {0, 1, 2, 3, h / 3, h / 3 + 1, h - 4, h - 3, h - 2, h - 1}) p.emplace_back(x, y);
  // The largest product, 255 × 104,729 = 26,705,895, fits an int, so the cast cannot turn negative
  // before the remainder is taken.
  for (int i = 0; i < 200; ++i) p.emplace_back(int(noise(i, 1) * 7919u) % w, int(noise(1, i) * 104729u) % h);
  return p;
}

TEST(KIFFDecoder, ParametersHoldTheCameraCalibration) {
  const double C[12] = {-0.488153, -0.194845, -0.694033, -0.483053, -0.201121, -0.689811,
                        -0.482232, -0.198270, -0.701532, -0.475788, -0.204063, -0.696857};
  const double A0[12] = {16.07271, 17.735736, 21.730547, 10.616562, 11.820271, 17.199962,
                         12.10019, 11.338396, 15.390412, 8.911985,  8.595975,  14.112837};
  const double B0[12] = {-14.997736, -15.766404, -20.51815, -10.511667, -11.130135, -16.754105,
                         -11.78613,  -10.56773,  -15.351181, -8.905765, -8.31824,  -14.06376};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(HVKIFFDecoder::parameters[size_t(k)], C[k]) << k;
    EXPECT_EQ(HVKIFFDecoder::parameters[size_t(12 + k)], A0[k]) << k;
    EXPECT_EQ(HVKIFFDecoder::parameters[size_t(252 + k)], B0[k]) << k;
  }
  // The sums of one block cannot leave an int, whatever the samples.
  double bound = 0;
  // Samples scaled to 0 to 1 keep x and x^0.9 within 1, so the absolute coefficients bound each
  // channel. The factor 1,048,320 is 4,095 × 256, and 20 allows for the rounding of the twenty
  // shares.
  for (int k = 0; k < 12; ++k) {
    double channel = std::fabs(C[k]);
    for (int s = 0; s < 20; ++s)
      channel += std::fabs(HVKIFFDecoder::parameters[size_t(12 + 12 * s + k)]) +
                 std::fabs(HVKIFFDecoder::parameters[size_t(252 + 12 * s + k)]);
    bound = std::max(bound, channel * 1048320.0 + 20);
  }
  EXPECT_LT(bound, 2147483647.0);
}

TEST(KIFFDecoder, RecognisesExactlyTheRawLengthAndHeader) {
  RawFile good;
  EXPECT_TRUE(HVKIFFDecoder::canInitWithKIFFData(good.bytes.data(), good.bytes.size()));
  EXPECT_TRUE(HVBitmap::canInitWithData(good.bytes.data(), good.bytes.size()));

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte short", std::vector<uint8_t>(good.bytes.begin(), good.bytes.end() - 1)});
  std::vector<uint8_t> longer = good.bytes;
  longer.push_back(0);
  cases.push_back({"one byte long", longer});
  cases.push_back({"truncated in the header", std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + 40)});
  cases.push_back({"empty", {}});
  // Offsets 16 and 63 are the first and last header characters. Flipping this bit turns the K at
  // 16 into k and the padding spaces at 22, 40 and 63 into zero bytes, so the padding must match
  // too.
  for (size_t i : {size_t(16), size_t(22), size_t(40), size_t(63)}) {
    std::vector<uint8_t> b = good.bytes;
    b[i] ^= 0x20;
    cases.push_back({"header character changed", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(HVKIFFDecoder::canInitWithKIFFData(c.bytes.data(), c.bytes.size()));
    EXPECT_FALSE(HVKIFFDecoder::initWithKIFFData(c.bytes.data(), c.bytes.size(), 1, false));
    EXPECT_FALSE(HVKIFFDecoder::initWithKIFFData(c.bytes.data(), c.bytes.size(), 0));
    EXPECT_FALSE(HVBitmap::canInitWithData(c.bytes.data(), c.bytes.size()));
    EXPECT_FALSE(HVBitmap::imageRepWithData(c.bytes));
    EXPECT_TRUE(HVBitmap::imageRepsWithData(c.bytes).empty());
  }
  // The length is the right one here, so the null pointer has to be refused before the header is
  // read.
  EXPECT_FALSE(HVKIFFDecoder::canInitWithKIFFData(nullptr, kLength));
}

TEST(KIFFDecoder, OtherImagesOfTheRawLengthGoToThePlatform) {
  QImage image(5, 3, QImage::Format_RGB888);
  image.fill(QColor(10, 200, 30));
  std::vector<uint8_t> png = testsupport::encodeWithQt(image, "png");
  // Zeros after the end of the PNG give it the raw file's length without harming the image, so
  // only the header can tell the two apart.
  png.resize(kLength, 0);
  ASSERT_FALSE(HVKIFFDecoder::canInitWithKIFFData(png.data(), png.size()));
  std::shared_ptr<HVBitmap> b = HVBitmap::imageRepWithData(png);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->pixelsWide(), 5);
  EXPECT_EQ(b->pixelsHigh(), 3);
}

TEST(KIFFDecoder, SizesOfBothResolutionsAndOrientations) {
  struct Case {
    int orientation;
    bool interpolated;
    int w, h;
    double pointsWide, pointsHigh;
  };
  // Only orientation 1 is landscape; the other values tried all give the turned image. The size in
  // points is 0.12 per photosite, 3,060 × 0.12 = 367.2, and stays the same at half resolution,
  // where a pixel covers two photosites each way.
  const Case cases[] = {
      {1, true, 3060, 2036, 367.2, 244.32}, {0, true, 2036, 3060, 244.32, 367.2},
      {2, true, 2036, 3060, 244.32, 367.2}, {-1, true, 2036, 3060, 244.32, 367.2},
      {1, false, 1530, 1018, 367.2, 244.32}, {0, false, 1018, 1530, 244.32, 367.2},
      {3, false, 1018, 1530, 244.32, 367.2},
  };
  const RawFile f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " interpolated " << c.interpolated);
    std::optional<BitmapImageRep> rep =
        HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), c.orientation, c.interpolated);
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pixelsWide(), c.w);
    EXPECT_EQ(rep->pixelsHigh(), c.h);
    EXPECT_EQ(rep->bitsPerSample(), 8);
    EXPECT_EQ(rep->samplesPerPixel(), 3);
    EXPECT_EQ(rep->bitsPerPixel(), 24);
    EXPECT_FALSE(rep->hasAlpha());
    EXPECT_FALSE(rep->isPlanar());
    EXPECT_EQ(rep->colorSpaceName(), NSCalibratedRGBColorSpace);
    EXPECT_NEAR(rep->size().width(), c.pointsWide, 1e-9);
    EXPECT_NEAR(rep->size().height(), c.pointsHigh, 1e-9);
  }
  std::optional<BitmapImageRep> full = HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), 1);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->pixelsWide(), 3060);
}

TEST(KIFFDecoder, FlatFieldsFollowTheModelAndToneCurve) {
  // Black: every offset C is negative, so every channel clamps to 0.
  // White: the model maps full samples to full output on every channel.
  for (auto [sample, expected] : {std::pair{0, 0}, std::pair{255, 255}}) {
    RawFile f;
    f.fill([&](int, int) { return uint8_t(sample); });
    for (bool interpolated : {true, false}) {
      std::optional<BitmapImageRep> rep = HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), 1, interpolated);
      ASSERT_TRUE(rep);
      const unsigned char* d = rep->bitmapData();
      // Counts whole rows by bytesPerRow, so this also expects no padding bytes of another value
      // between rows.
      const size_t n = size_t(rep->bytesPerRow()) * size_t(rep->pixelsHigh());
      size_t wrong = 0;
      for (size_t i = 0; i < n; ++i) wrong += d[i] != expected;
      EXPECT_EQ(wrong, 0u) << "sample " << sample << " interpolated " << interpolated;
    }
  }
  // A flat mosaic (green, red / blue, green blocks) and a flat grey: each
  // colour becomes C + (1 − C) × v^0.9 of its own photosites, toned, with C
  // the offset of the pixel's channel.
  struct Field {
    int red, green, blue;
  };
  for (const Field& field : {Field{200, 100, 50}, Field{128, 128, 128}, Field{30, 240, 180}}) {
    RawFile f;
    f.fill([&](int r, int c) {
      const bool evenRow = (r & 1) == 0, evenColumn = (c & 1) == 0;
      // Green sits where row and column have the same parity, red on even rows and odd columns,
      // blue on odd rows and even columns.
      return uint8_t(evenRow == evenColumn ? field.green : evenRow ? field.red : field.blue);
    });
    std::optional<BitmapImageRep> rep = HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), 0);
    ASSERT_TRUE(rep);
    const int samples[3] = {field.red, field.green, field.blue};
    for (auto [x, y] : probes(rep->pixelsWide(), rep->pixelsHigh())) {
      const std::array<int, 3> got = pixelAt(*rep, x, y);
      const std::array<int, 3> model = modelPhotosite(f, 2035 - x, 6 + y);
      const int position = ((2035 - x) & 1) * 2 + ((6 + y) & 1);
      for (int i = 0; i < 3; ++i) {
        const double C = HVKIFFDecoder::parameters[size_t(3 * position + i)];
        // Red 200 at position 0 gives -0.488 + 1.488 × 0.8036 = 0.708, toned to about 173.7. Red
        // 30 gives about -0.27, which the clamp raises to 0; without it pow would return NaN for a
        // negative base.
        const double linear = std::clamp(C + (1 - C) * std::pow(samples[i] / 255.0, 0.9), 0.0, 1.0);
        // The closed formula skips the rounding of the separate shares, so it gets a tolerance of
        // one step; the model must match exactly.
        EXPECT_NEAR(got[size_t(i)], 255.0 * std::pow(linear, 10.0 / 9.0), 1.0) << x << "," << y << " colour " << i;
        EXPECT_EQ(got[size_t(i)], model[size_t(i)]) << x << "," << y << " colour " << i;
      }
    }
  }
}

TEST(KIFFDecoder, FullResolutionPixelsFollowTheModel) {
  const RawFile& f = noisyFile();
  for (int orientation : {1, 0}) {
    SCOPED_TRACE(orientation);
    std::optional<BitmapImageRep> rep = HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), orientation);
    ASSERT_TRUE(rep);
    for (auto [x, y] : probes(rep->pixelsWide(), rep->pixelsHigh())) {
      // Landscape: pixel (x, y) is photosite (y, 6 + x); turned: (2035 − x, 6 + y).
      const std::array<int, 3> want = orientation == 1 ? modelPhotosite(f, y, 6 + x) : modelPhotosite(f, 2035 - x, 6 + y);
      ASSERT_EQ(pixelAt(*rep, x, y), want) << x << "," << y;
    }
  }
}

TEST(KIFFDecoder, HalfResolutionPixelsFollowTheModel) {
  const RawFile& f = noisyFile();
  for (int orientation : {1, 0}) {
    SCOPED_TRACE(orientation);
    std::optional<BitmapImageRep> rep =
        HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), orientation, false);
    ASSERT_TRUE(rep);
    for (auto [x, y] : probes(rep->pixelsWide(), rep->pixelsHigh())) {
      // Pixels step by whole blocks of two photosites. Turned, x = 0 shows the last block row,
      // 2,034, and x = 1,017 shows row 0.
      const std::array<int, 3> want = orientation == 1 ? modelBlock(f, 2 * y, 6 + 2 * x) : modelBlock(f, 2034 - 2 * x, 6 + 2 * y);
      ASSERT_EQ(pixelAt(*rep, x, y), want) << x << "," << y;
    }
  }
}

TEST(KIFFDecoder, TurnedImageIsTheLandscapeImageTurned) {
  const RawFile& f = noisyFile();
  for (bool interpolated : {true, false}) {
    std::optional<BitmapImageRep> land = HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), 1, interpolated);
    std::optional<BitmapImageRep> turned =
        HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), 0, interpolated);
    ASSERT_TRUE(land && turned);
    const int w = land->pixelsWide(), h = land->pixelsHigh();
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += pixelAt(*land, x, y) != pixelAt(*turned, h - 1 - y, x);
    EXPECT_EQ(wrong, 0) << "interpolated " << interpolated;
  }
}

// A band of block rows decodes to exactly the pixels of the whole image
// that those rows give; a band outside the sensor gives nothing.
TEST(KIFFDecoder, ABandIsItsPartOfTheWholeImage) {
  const RawFile& f = noisyFile();
  // The bands touch both ends of the 1,018 block rows: 1,011 + 7 and 1,017 + 1 stop exactly at the
  // last one.
  const struct {
    int first, count;
  } bands[] = {{0, 1}, {0, 5}, {500, 7}, {1011, 7}, {1017, 1}};
  for (int orientation : {1, 0})
    for (bool interpolated : {true, false}) {
      const std::optional<BitmapImageRep> whole =
          HVKIFFDecoder::initWithKIFFData(f.bytes.data(), f.bytes.size(), orientation, interpolated);
      ASSERT_TRUE(whole);
      const int across = interpolated ? 2 : 1;  // pixels per block row
      for (const auto& b : bands) {
        const std::optional<BitmapImageRep> band = HVKIFFDecoder::initWithKIFFDataBand(
            f.bytes.data(), f.bytes.size(), orientation, interpolated, b.first, b.count);
        ASSERT_TRUE(band) << b.first;
        const bool landscape = orientation == 1;
        const int w = band->pixelsWide(), h = band->pixelsHigh();
        EXPECT_EQ(landscape ? w : h, landscape ? whole->pixelsWide() : whole->pixelsHigh());
        EXPECT_EQ(landscape ? h : w, b.count * across);
        // Turned, the band's columns lie at the right of those below it.
        const int dx = landscape ? 0 : whole->pixelsWide() - (b.first + b.count) * across;
        const int dy = landscape ? b.first * across : 0;
        int wrong = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) wrong += pixelAt(*band, x, y) != pixelAt(*whole, x + dx, y + dy);
        EXPECT_EQ(wrong, 0) << "orientation " << orientation << ", interpolated " << interpolated << ", band "
                            << b.first << "+" << b.count;
      }
    }
  // A negative start, an empty band, a start just past the end, and a band that begins inside but
  // runs one row over.
  for (const auto& [first, count] : {std::pair{-1, 1}, {0, 0}, {1018, 1}, {1, 1018}})
    EXPECT_FALSE(HVKIFFDecoder::initWithKIFFDataBand(f.bytes.data(), f.bytes.size(), 1, true, first, count))
        << first << "+" << count;
}

TEST(KIFFDecoder, ReadsOnlyTheCrossesOfItsBlocks) {
  // The rows above row 0 are header bytes and take part; columns 0 … 3 and
  // 3,068 on, and rows 2,038 on, take no part, nor does the rest of the header.
  RawFile a = noisyFile(), b = noisyFile();
  for (int r = -2; r < 2042; ++r)
    for (int c = 0; c < int(kRow); ++c)
      if (c < 4 || c > 3067 || r > 2037) b.at(r, c) = uint8_t(~a.at(r, c));
  // Starts after the header text, which must stay intact for recognition, and stops where the two
  // rows above the sensor begin. Complementing guarantees that each of these bytes differs.
  for (size_t i = 64; i < kSensor - 2 * kRow; ++i) b.bytes[i] = uint8_t(~a.bytes[i]);
  for (size_t i = 0; i < 16; ++i) b.bytes[i] = uint8_t(~a.bytes[i]);
  for (bool interpolated : {true, false}) {
    std::optional<BitmapImageRep> ra = HVKIFFDecoder::initWithKIFFData(a.bytes.data(), a.bytes.size(), 1, interpolated);
    std::optional<BitmapImageRep> rb = HVKIFFDecoder::initWithKIFFData(b.bytes.data(), b.bytes.size(), 1, interpolated);
    ASSERT_TRUE(ra && rb);
    const size_t n = size_t(ra->bytesPerRow()) * size_t(ra->pixelsHigh());
    EXPECT_EQ(std::memcmp(ra->bitmapData(), rb->bitmapData(), n), 0) << "interpolated " << interpolated;
  }
  // A header row byte under the first block's cross moves the first pixel.
  RawFile c = noisyFile();
  // Offset (-2, 0) from the first block at (0, 6) belongs to its cross, so this byte counts
  // although it lies before the sensor.
  c.at(-2, 6) = uint8_t(c.at(-2, 6) ^ 0xFF);
  std::optional<BitmapImageRep> rc = HVKIFFDecoder::initWithKIFFData(c.bytes.data(), c.bytes.size(), 1);
  ASSERT_TRUE(rc);
  EXPECT_EQ(pixelAt(*rc, 0, 0), modelPhotosite(c, 0, 6));
  // Shows that the changed byte really alters the expected pixel; otherwise the comparison above
  // would pass without proving that the byte is read.
  EXPECT_NE(modelPhotosite(c, 0, 6), modelPhotosite(noisyFile(), 0, 6));
}

TEST(KIFFDecoder, BitmapLoadsRawDataAndFilesAtTheClassOrientation) {
  const RawFile& f = noisyFile();
  std::shared_ptr<HVBitmap> b = HVBitmap::imageRepWithData(f.bytes);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->pixelsWide(), 2036);
  EXPECT_EQ(b->pixelsHigh(), 3060);
  EXPECT_FALSE(b->canCompact());
  EXPECT_EQ(pixelAt(*b, 7, 11), modelPhotosite(f, 2035 - 7, 6 + 11));
  EXPECT_EQ(HVBitmap::imageRepsWithData(f.bytes).size(), 1u);

  const std::string dir = testsupport::makeTempDir("kiff");
  const std::string path = dir + "/photo.kif";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded below.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(kLength));
  HVBitmap::setKiffOrientation(1);
  std::shared_ptr<HVBitmap> fromFile = HVBitmap::imageRepWithContentsOfFile(path);
  std::vector<std::shared_ptr<HVBitmap>> all = HVBitmap::imageRepsWithContentsOfFile(path);
  std::shared_ptr<HVBitmap> landscape = HVBitmap::imageRepWithData(f.bytes);
  // Restored before the assertions, because a failed ASSERT leaves the test at once and would pass
  // the landscape setting on to later tests. The images already loaded keep their landscape size.
  HVBitmap::setKiffOrientation(0);
  ASSERT_TRUE(fromFile && landscape);
  EXPECT_EQ(fromFile->pixelsWide(), 3060);
  EXPECT_EQ(landscape->pixelsWide(), 3060);
  EXPECT_EQ(pixelAt(*fromFile, 7, 11), modelPhotosite(f, 11, 6 + 7));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->pixelsHigh(), 2036);

  // The same file cut short is nobody's image.
  const std::string cut = dir + "/cut.kif";
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(kLength - 1));
  EXPECT_FALSE(HVBitmap::imageRepWithContentsOfFile(cut));
  EXPECT_TRUE(HVBitmap::imageRepsWithContentsOfFile(cut).empty());
}

}  // namespace
