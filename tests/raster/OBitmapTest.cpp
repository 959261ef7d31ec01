// The layer bitmap's own behaviour: rows from the bottom, resolution,
// single-pixel colours and its archive with the class-wide compression.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "RasterFixtures.h"
#include "platform/Archiver.h"
#include "raster/OBitmap.h"

using namespace rasterfixtures;

namespace {

// Pixel rows count upward while the plane stores the top row first, so row y of a bitmap h high
// lies h - 1 - y rows into memory: of 100 rows, row 0 is at memory row 99 and row 99 at the start.
TEST(OBitmap, RowsCountFromTheBottom) {
  auto b = makeBitmap<OBitmap>(layouts()[0], 3, 100);
  const RGBAPixel bottom{10, 20, 30, 255}, top{40, 50, 60, 255};
  b->putRGBAPixel(&bottom, 0, 0, 1);
  b->putRGBAPixel(&top, 0, 99, 1);
  // Stepping by bytesPerRow, not by three pixels of four bytes, stays right if the rows are
  // padded.
  const uint8_t* memoryRow99 = b->planes()[0] + 99 * b->bytesPerRow();
  const uint8_t* memoryRow0 = b->planes()[0];
  EXPECT_EQ(std::memcmp(memoryRow99, &bottom, 4), 0);
  EXPECT_EQ(std::memcmp(memoryRow0, &top, 4), 0);
  EXPECT_EQ(b->width(), 3);
  EXPECT_EQ(b->height(), 100);
  EXPECT_FALSE(b->isCMYKA());
  EXPECT_TRUE(makeBitmap<OBitmap>(layouts()[1], 1, 1)->isCMYKA());
}

// Resolution is pixels * 72 / points: 300 pixels over 72 points and 150 over 36 both give 300 dpi.
// Setting 150 dpi works backwards and resizes to 300 * 72 / 150 = 144 by 72 points, with the
// pixels untouched.
TEST(OBitmap, ResolutionIsTheMeanOfBothDirections) {
  auto b = makeBitmap<OBitmap>(layouts()[0], 300, 150);
  b->setSize(QSizeF(72, 36));
  EXPECT_DOUBLE_EQ(b->dpi(), 300.0);
  b->setDpi(150);
  EXPECT_DOUBLE_EQ(b->size().width(), 144.0);
  EXPECT_DOUBLE_EQ(b->size().height(), 72.0);
  EXPECT_DOUBLE_EQ(b->dpi(), 150.0);
  // Nothing to divide by: taken at 72 dpi; a resolution of 0 changes nothing.
  b->setDpi(0);
  EXPECT_DOUBLE_EQ(b->size().width(), 144.0);
  // One empty side is enough for the fallback: the height alone would give 150 * 72 / 72 = 150
  // dpi, yet no mean is taken with it.
  b->setSize(QSizeF(0, 72));
  EXPECT_DOUBLE_EQ(b->dpi(), 72.0);
}

TEST(OBitmap, ColorAtClampsIntoTheBitmap) {
  auto b = makeBitmap<OBitmap>(layouts()[0], 10, 10);
  const RGBAPixel p{255, 51, 0, 255};
  b->putRGBAPixel(&p, 0, 9, 1);
  // Both coordinates are held to the nearest edge, so this reads the pixel at (0, 9).
  const Color c = b->colorAt(QPointF(-5, 1000));
  EXPECT_EQ(c.space(), Color::Space::CalibratedRGB);
  EXPECT_FLOAT_EQ(c.redComponent(), 1.0f);
  EXPECT_FLOAT_EQ(c.greenComponent(), 51 * (1.0f / 255.0f));
  EXPECT_FLOAT_EQ(c.blueComponent(), 0.0f);
  EXPECT_FLOAT_EQ(c.alpha(), 1.0f);
  // Fractions are dropped, so a pixel covers its lower edges but not its upper ones: (0.5, 9.99)
  // is still pixel (0, 9), while x = 1.0 is already its unwritten, clear neighbour.
  EXPECT_FLOAT_EQ(b->colorAt(QPointF(0.5, 9.99)).redComponent(), 1.0f);
  EXPECT_FLOAT_EQ(b->colorAt(QPointF(1.0, 9.0)).alpha(), 0.0f);

  auto k = makeBitmap<OBitmap>(layouts()[1], 4, 4);
  const CMYKAPixel ink{0, 255, 0, 102, 255};
  k->putCMYKAPixel(&ink, 3, 0, 1);
  const Color kc = k->colorAt(QPointF(3.7, 0.2));
  EXPECT_EQ(kc.space(), Color::Space::DeviceCMYK);
  EXPECT_FLOAT_EQ(kc.magentaComponent(), 1.0f);
  EXPECT_FLOAT_EQ(kc.blackComponent(), 102 * (1.0f / 255.0f));
}

TEST(OBitmap, CopiesKeepTheClassAndThePixels) {
  std::mt19937 rng(1);
  auto b = makeBitmap<OBitmap>(layouts()[0], 20, 10);
  testsupport::fillRandomBytes(*b, rng);
  // The cast fails if the copy is only of a base class.
  auto c = std::dynamic_pointer_cast<OBitmap>(b->copy());
  ASSERT_TRUE(c);
  EXPECT_EQ(rawBytes(*c), rawBytes(*b));
  // Equal bytes alone would not reveal two bitmaps sharing one buffer.
  EXPECT_NE(c->planes()[0], b->planes()[0]);
}

TEST(OBitmap, ArchiveRoundTripsEveryLayout) {
  std::mt19937 rng(2);
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    auto b = makeBitmap<OBitmap>(l, 37, 21);
    testsupport::fillRandomBytes(*b, rng);
    // Both sides work out at 144 dpi (37 * 72 / 18.5 and 21 * 72 / 10.5), so an archive that lost
    // the size and fell back to 72 dpi would show.
    b->setSize(QSizeF(18.5, 10.5));
    auto back = Unarchiver::unarchiveObjectWithData<OBitmap>(Archiver::archivedDataWithRootObject(b));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelsWide(), 37);
    EXPECT_EQ(back->pixelsHigh(), 21);
    EXPECT_EQ(back->bitsPerSample(), l.bps);
    EXPECT_EQ(back->samplesPerPixel(), l.spp);
    EXPECT_EQ(back->hasAlpha(), l.alpha);
    EXPECT_EQ(back->isPlanar(), l.planar);
    EXPECT_EQ(back->colorSpaceName(), l.space);
    EXPECT_DOUBLE_EQ(back->dpi(), b->dpi());
    EXPECT_EQ(readAll(*back), readAll(*b));
  }
}

TEST(OBitmap, ArchiveKeepsTheBitmapsOwnCompression) {
  auto b = makeBitmap<OBitmap>(layouts()[0], 16, 16);
  b->setCompression(NSTIFFCompressionPackBits, 0.25f);
  const std::vector<uint8_t> bytes = Archiver::archivedDataWithRootObject(b);
  // Archiving must not alter the bitmap's own setting, so it is checked on the original before the
  // restored object.
  EXPECT_EQ(b->compression(), NSTIFFCompressionPackBits);
  EXPECT_FLOAT_EQ(b->compressionFactor(), 0.25f);
  auto back = Unarchiver::unarchiveObjectWithData<OBitmap>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->compression(), NSTIFFCompressionPackBits);
  EXPECT_FLOAT_EQ(back->compressionFactor(), 0.25f);
}

// The switch is static and starts out on, so the first check also relies on other tests leaving it
// on.
TEST(OBitmap, ClassWideCompressionChoosesLZWOrNone) {
  auto b = makeBitmap<OBitmap>(layouts()[0], 200, 200);  // all zeros: compresses well
  EXPECT_EQ(OBitmap::archiveCompression(), NSTIFFCompressionLZW);
  const size_t lzw = Archiver::archivedDataWithRootObject(b).size();
  OBitmap::setUsesCompressionForArchiving(false);
  EXPECT_EQ(OBitmap::archiveCompression(), NSTIFFCompressionNone);
  const std::vector<uint8_t> plain = Archiver::archivedDataWithRootObject(b);
  // Restored before the remaining checks, because a failed ASSERT_TRUE leaves the test at once.
  OBitmap::setUsesCompressionForArchiving(true);
  EXPECT_GT(plain.size(), 200u * 200u * 4u);
  EXPECT_LT(lzw, plain.size() / 10);
  auto back = Unarchiver::unarchiveObjectWithData<OBitmap>(plain);
  ASSERT_TRUE(back);
  EXPECT_EQ(rawBytes(*back), rawBytes(*b));
}

TEST(OBitmap, TruncatedArchiveAnswersNil) {
  std::mt19937 rng(4);
  auto b = makeBitmap<OBitmap>(layouts()[2], 40, 12);
  testsupport::fillRandomBytes(*b, rng);
  const std::vector<uint8_t> bytes = Archiver::archivedDataWithRootObject(b);
  // Without this, an archive that could not be read at all would pass the loop below.
  ASSERT_TRUE(Unarchiver::unarchiveObjectWithData<OBitmap>(bytes));
  // Runs from the empty archive to the one lacking only its last byte.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<OBitmap>(cut)) << "truncated to " << n;
  }
}

}  // namespace
