// The platform bitmap: layouts it holds, TIFF files written by libtiff's
// own writer read back sample for sample, TIFF written and read again,
// the Qt image types, PostScript through Ghostscript and damaged input.
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "platform/FileStamp.h"
#include "platform/TIFFImageCodec.h"
#include "platform/GifFixture.h"
#include "platform/TiffFixtures.h"
#include "support/Bitmaps.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <zlib.h>

using namespace tifffixtures;

namespace {

using testsupport::encodeWithQt;

// Hands the vector's bytes to the reader as pointer and length. For an empty vector data() may be
// null, so the zero-length cuts and the empty garbage input also put a possibly null pointer with
// size 0 through the reader.
std::optional<BitmapImageRep> fromData(const std::vector<uint8_t>& d) {
  return BitmapImageRep::imageRepWithData(d.data(), d.size());
}

// Maps the photometric tag of a written file to the colour space name the reader must report. A
// min-is-white file is expected under the black space, where a higher sample means more ink.
// Photometrics without a case of their own fall to the calibrated RGB name; the layout table that
// calls this uses RGB alone from that group.
std::string spaceFor(uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
      return NSCalibratedWhiteColorSpace;
    case PHOTOMETRIC_MINISWHITE:
      return NSCalibratedBlackColorSpace;
    case PHOTOMETRIC_SEPARATED:
      return NSDeviceCMYKColorSpace;
    default:
      return NSCalibratedRGBColorSpace;
  }
}

// Whether every row of every plane holds what the writer wrote, as this
// system stores it (premultiplied, 16-bit samples high byte first).
::testing::AssertionResult holdsWrittenSamples(const BitmapImageRep& rep, const Layout& l, int w, int h) {
  // Rows are found through the representation's own bytesPerRow, while the number of bytes
  // compared is the length of the expected row, so padding at the end of a row is not looked at.
  // The first difference ends the comparison and is reported with its plane, row and byte.
  const int planes = rep.numberOfPlanes();
  for (int p = 0; p < planes; ++p)
    for (int y = 0; y < h; ++y) {
      const std::vector<uint8_t> want = planeRow(l, w, y, p, true, true);
      // The row offset is computed in 64 bits, so y times the row length cannot overflow int for a
      // tall bitmap.
      const uint8_t* got = rep.planes()[p] + int64_t(y) * rep.bytesPerRow();
      for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
          return ::testing::AssertionFailure() << "plane " << p << " row " << y << " byte " << i << ": got "
                                               << int(got[i]) << ", wrote " << int(want[i]);
    }
  return ::testing::AssertionSuccess();
}

// Bitwise CRC-32 as PNG uses it: the register starts with all bits set, bits go in lowest first
// through the reflected polynomial, and the result is complemented. It takes two arguments where
// zlib's function of the same name takes three, so overload resolution keeps the calls apart.
uint32_t crc32(const uint8_t* d, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= d[i];
    // The subtraction from zero turns the lowest bit into a mask: 1 becomes 0xffffffff and lets
    // the polynomial in, 0 stays 0 and leaves a plain shift. That saves a branch for each bit.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Overwrites four bytes in place, highest first, without growing the vector, so the caller must
// make sure that at + 4 does not pass its size. For example 100000, which is 0x000186A0, is stored
// as 00 01 86 A0.
void put32be(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A minimal little-endian RGB TIFF whose header claims w × h pixels in one
// strip of three bytes.
std::vector<uint8_t> claimedTiff(uint32_t w, uint32_t h) {
  // The byte order mark, the TIFF magic 42 and the offset of the first directory, which starts
  // right behind these eight bytes.
  std::vector<uint8_t> d = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](uint16_t v) { d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto u32 = [&](uint32_t v) { d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
  const uint16_t n = 8;
  // Offset of the pixel bytes: 8 for the header, 2 for the entry count, 8 × 12 = 96 for the
  // entries and 4 for the next-directory link make 110. With the three pixel bytes the file is 113
  // bytes long. Changing the number of entries means changing n, or this offset points at the
  // wrong place.
  const uint32_t data = 8 + 2 + n * 12 + 4;
  // The value goes out as 32 bits even for entries of type 3, which are 16 bits wide. In a
  // little-endian file the low half comes first, so the short lands at the start of the value
  // field, where TIFF expects it, followed by two zero bytes.
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
  };
  u16(n);
  // Entries stand in ascending tag order, as TIFF asks. The strip offset must stay the sixth of
  // them, because StripsOutsideTheFileAnswerNothing patches its value by position.
  entry(256, 4, 1, w);
  entry(257, 4, 1, h);
  entry(258, 3, 1, 8);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, 1, data);
  entry(277, 3, 1, 3);
  entry(279, 4, 1, 3);
  // A zero link ends the chain of directories, so the file holds one image.
  u32(0);
  // Three bytes are exactly one RGB pixel. A claim of 1 × 1 is therefore a complete image, and a
  // larger claim describes pixels the file does not have.
  d.insert(d.end(), {10, 20, 30});
  return d;
}

// Looks for gs on the PATH of the moment. Tests that need a real rendering skip themselves when it
// is absent, so a machine without Ghostscript still passes the suite.
bool ghostscriptPresent() { return !QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty(); }

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

// --- the representation ------------------------------------------------------

TEST(BitmapImageRep, RefusesLayoutsItDoesNotHold) {
  // Each refused case differs from an acceptable layout in one respect, so a failure names the
  // check at fault. In bpr and bpp a zero asks for the packed value. Three RGB pixels of 8 bits
  // need 9 bytes, so rows of 8 are refused; a pixel needs 24 bits, so 16 are refused. The last
  // case would take 100000 × 100000 × 3 bytes, 30 GB, which has to be turned down rather than
  // allocated.
  struct Case {
    const char* name;
    int w, h, bps, spp;
    bool alpha, planar;
    std::string space;
    int bpr, bpp;
    bool ok;
  };
  const Case cases[] = {
      {"rgb8", 3, 2, 8, 3, false, false, NSCalibratedRGBColorSpace, 0, 0, true},
      {"rgba16 planar", 3, 2, 16, 4, true, true, NSDeviceRGBColorSpace, 0, 0, true},
      {"cmyka padded rows", 3, 2, 8, 5, true, false, NSDeviceCMYKColorSpace, 64, 0, true},
      {"rgb padded pixels", 3, 2, 8, 3, false, false, NSCalibratedRGBColorSpace, 0, 32, true},
      {"3 bits", 3, 2, 3, 3, false, false, NSCalibratedRGBColorSpace, 0, 0, false},
      {"rgb without a sample", 3, 2, 8, 2, false, false, NSCalibratedRGBColorSpace, 0, 0, false},
      {"alpha without its sample", 3, 2, 8, 1, true, false, NSCalibratedWhiteColorSpace, 0, 0, false},
      {"unknown space", 3, 2, 8, 1, false, false, "NSPatternColorSpace", 0, 0, false},
      {"cmyk named calibrated", 3, 2, 8, 4, false, false, "NSCalibratedCMYKColorSpace", 0, 0, false},
      {"rows too short", 3, 2, 8, 3, false, false, NSCalibratedRGBColorSpace, 8, 0, false},
      {"pixels too narrow", 3, 2, 8, 3, false, false, NSCalibratedRGBColorSpace, 0, 16, false},
      {"no width", 0, 2, 8, 3, false, false, NSCalibratedRGBColorSpace, 0, 0, false},
      {"too large", 100000, 100000, 8, 3, false, false, NSCalibratedRGBColorSpace, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null plane table asks the representation to provide its own storage.
    auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, c.w, c.h, c.bps, c.spp, c.alpha, c.planar, c.space,
                                                        c.bpr, c.bpp);
    EXPECT_EQ(rep.has_value(), c.ok);
  }
}

// Checks the values derived when row length and pixel width are left out. Packed RGB at 4 bits
// gives 12 bits a pixel, and rows round up to whole bytes. The size in points starts out equal to
// the size in pixels.
TEST(BitmapImageRep, ComputesPackedGeometryAndZeroFills) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 13, 4, 4, 3, false, false, NSCalibratedRGBColorSpace);
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->bitsPerPixel(), 12);
  EXPECT_EQ(rep->bytesPerRow(), 20);  // 13 × 12 bits = 156 bits
  EXPECT_EQ(rep->numberOfPlanes(), 1);
  EXPECT_EQ(rep->size(), QSizeF(13, 4));
  for (int i = 0; i < 20 * 4; ++i) ASSERT_EQ(rep->bitmapData()[i], 0);

  // In a planar bitmap the pixel width and row length describe one plane: 2 bits a pixel, and 13 ×
  // 2 = 26 bits round up to 4 bytes. Four samples make four planes, and the fifth slot of the
  // plane table stays null.
  auto planar = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 13, 4, 2, 4, true, true, NSCalibratedRGBColorSpace);
  ASSERT_TRUE(planar);
  EXPECT_EQ(planar->bitsPerPixel(), 2);
  EXPECT_EQ(planar->bytesPerRow(), 4);
  EXPECT_EQ(planar->numberOfPlanes(), 4);
  for (int p = 0; p < 4; ++p) EXPECT_NE(planar->planes()[p], nullptr);
  EXPECT_EQ(planar->planes()[4], nullptr);
}

// Planes passed in are used where they lie, so a write to the vector shows through the
// representation, and the vectors have to outlive it. Copy construction is different: it
// duplicates the bytes into storage of its own, and a later write to the original leaves the copy
// at its old value.
TEST(BitmapImageRep, AdoptsForeignPlanesAndCopiesDeeply) {
  std::vector<unsigned char> a(4 * 2, 7), b(4 * 2, 9);
  unsigned char* planes[5] = {a.data(), b.data(), nullptr, nullptr, nullptr};
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(planes, 4, 2, 8, 2, true, true, NSDeviceWhiteColorSpace);
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->planes()[0], a.data());
  EXPECT_EQ(rep->planes()[1], b.data());
  a[0] = 1;
  EXPECT_EQ(rep->planes()[0][0], 1);

  BitmapImageRep copy(*rep);
  EXPECT_NE(copy.planes()[0], a.data());
  EXPECT_EQ(copy.planes()[0][0], 1);
  EXPECT_EQ(copy.planes()[1][7], 9);
  a[0] = 2;
  EXPECT_EQ(copy.planes()[0][0], 1);

  // Two planar samples need two planes. A table whose second pointer is null is refused at
  // creation instead of failing at the first access.
  unsigned char* missing[5] = {a.data(), nullptr, nullptr, nullptr, nullptr};
  EXPECT_FALSE(BitmapImageRep::initWithBitmapDataPlanes(missing, 4, 2, 8, 2, true, true, NSDeviceWhiteColorSpace));
}

// repackRow takes the source and its bits per pixel, the target and its bits per pixel, then the
// pixel count. From each source pixel it keeps the leading bits that fit the target and drops the
// rest: in the first case the fourth byte, 99, disappears from both pixels.
TEST(BitmapImageRep, RepacksRowsKeepingTheFirstBitsOfEachPixel) {
  const unsigned char rgbx[] = {1, 2, 3, 99, 4, 5, 6, 99};
  unsigned char rgb[6] = {};
  BitmapImageRep::repackRow(rgbx, 32, rgb, 24, 2);
  EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 6), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));

  // 4-bit RGB padded to 16 bits: 0xABCF 0x123F -> 0xABC123
  const unsigned char padded[] = {0xAB, 0xCF, 0x12, 0x3F};
  // The target starts as all ones, so a bit that repackRow failed to clear would show. The first
  // pixel gives AB C, the second 12 3, and the second output byte joins the last nibble of one
  // with the first nibble of the other: C1.
  unsigned char packed[3] = {0xff, 0xff, 0xff};
  BitmapImageRep::repackRow(padded, 16, packed, 12, 2);
  EXPECT_EQ(std::vector<unsigned char>(packed, packed + 3), (std::vector<unsigned char>{0xAB, 0xC1, 0x23}));

  // 3 pixels of 3 bits from 4: a final partial byte keeps zero low bits.
  const unsigned char nibbles[] = {0xEF, 0x2F};  // 1110 1111 0010 -> 111 111 001
  // Nine result bits, 111 111 001, fill one byte and one bit of the next: 1111 1100 is 0xFC and
  // 1000 0000 is 0x80. Since the buffer held 0xff, the seven unused bits must have been cleared
  // and not just left as they were.
  unsigned char out[2] = {0xff, 0xff};
  BitmapImageRep::repackRow(nibbles, 4, out, 3, 3);
  EXPECT_EQ(out[0], 0xFC);
  EXPECT_EQ(out[1], 0x80);
}

// --- TIFF written by libtiff -------------------------------------------------

TEST(BitmapImageRepTIFF, ReadsEveryLayoutSampleForSample) {
  // After the name each row gives photometric, bits per sample, samples in the file, kind of extra
  // sample and whether it is planar; the compression, tiling and big-endian flags follow where
  // they differ from the defaults.
  const Layout layouts[] = {
      {"grey 1", PHOTOMETRIC_MINISBLACK, 1, 1, kNoExtra, false},
      {"grey 2", PHOTOMETRIC_MINISBLACK, 2, 1, kNoExtra, false},
      {"grey 4", PHOTOMETRIC_MINISBLACK, 4, 1, kNoExtra, false},
      {"grey 8", PHOTOMETRIC_MINISBLACK, 8, 1, kNoExtra, false},
      {"grey 16", PHOTOMETRIC_MINISBLACK, 16, 1, kNoExtra, false},
      {"grey 16 big-endian file", PHOTOMETRIC_MINISBLACK, 16, 1, kNoExtra, false, COMPRESSION_NONE, false, true},
      {"min-is-white 1", PHOTOMETRIC_MINISWHITE, 1, 1, kNoExtra, false},
      {"min-is-white 8 packbits", PHOTOMETRIC_MINISWHITE, 8, 1, kNoExtra, false, COMPRESSION_PACKBITS},
      {"grey+alpha 8 associated", PHOTOMETRIC_MINISBLACK, 8, 2, kAssociated, false},
      {"grey+alpha 8 unassociated planar", PHOTOMETRIC_MINISBLACK, 8, 2, kUnassociated, true},
      {"grey+alpha 4 unassociated", PHOTOMETRIC_MINISBLACK, 4, 2, kUnassociated, false},
      {"rgb 8", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false},
      {"rgb 8 lzw", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false, COMPRESSION_LZW},
      {"rgb 8 packbits", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false, COMPRESSION_PACKBITS},
      {"rgb 4", PHOTOMETRIC_RGB, 4, 3, kNoExtra, false},
      {"rgb 16 lzw", PHOTOMETRIC_RGB, 16, 3, kNoExtra, false, COMPRESSION_LZW},
      {"rgb 16 big-endian file", PHOTOMETRIC_RGB, 16, 3, kNoExtra, false, COMPRESSION_NONE, false, true},
      {"rgb 8 planar", PHOTOMETRIC_RGB, 8, 3, kNoExtra, true},
      {"rgb 2 planar", PHOTOMETRIC_RGB, 2, 3, kNoExtra, true},
      {"rgb 8 tiled", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false, COMPRESSION_NONE, true},
      {"rgb 8 planar tiled lzw", PHOTOMETRIC_RGB, 8, 3, kNoExtra, true, COMPRESSION_LZW, true},
      {"rgba 8 associated", PHOTOMETRIC_RGB, 8, 4, kAssociated, false},
      {"rgba 8 unassociated", PHOTOMETRIC_RGB, 8, 4, kUnassociated, false},
      {"rgba 8 unassociated lzw tiled", PHOTOMETRIC_RGB, 8, 4, kUnassociated, false, COMPRESSION_LZW, true},
      {"rgba 16 unassociated planar", PHOTOMETRIC_RGB, 16, 4, kUnassociated, true},
      {"rgba 16 unassociated big-endian", PHOTOMETRIC_RGB, 16, 4, kUnassociated, false, COMPRESSION_NONE, false, true},
      {"rgba 1 unassociated", PHOTOMETRIC_RGB, 1, 4, kUnassociated, false},
      {"rgba 4 associated packbits", PHOTOMETRIC_RGB, 4, 4, kAssociated, false, COMPRESSION_PACKBITS},
      {"cmyk 8", PHOTOMETRIC_SEPARATED, 8, 4, kNoExtra, false},
      {"cmyk 8 planar", PHOTOMETRIC_SEPARATED, 8, 4, kNoExtra, true},
      {"cmyk 16 lzw", PHOTOMETRIC_SEPARATED, 16, 4, kNoExtra, false, COMPRESSION_LZW},
      {"cmyka 8 unassociated", PHOTOMETRIC_SEPARATED, 8, 5, kUnassociated, false},
      {"cmyka 8 associated planar lzw", PHOTOMETRIC_SEPARATED, 8, 5, kAssociated, true, COMPRESSION_LZW},
      {"rgb with an unspecified extra sample", PHOTOMETRIC_RGB, 8, 4, kUnspecified, false},
  };
  const std::string dir = testsupport::makeTempDir("tiff");
  // A width of 37 is a multiple of neither 8 nor 16. One-bit rows thus end inside a byte, 37 bits
  // being 4 bytes and 5 bits, and tiled images end inside a tile, since TIFF tile sides are
  // multiples of 16.
  const int w = 37, h = 11;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::string path = dir + "/" + l.name + ".tif";
    ASSERT_TRUE(writeTiff(path, {l}, w, h));
    const bool alpha = l.extra == kAssociated || l.extra == kUnassociated;
    // An extra sample counts when the file declares it as alpha. The layout with the unspecified
    // one stores four samples, yet the bitmap must report three and no alpha, with the extra
    // sample left out of its pixels.
    const int spp = colourComponents(l.photometric) + (alpha ? 1 : 0);
    // Reads the same file once by path and once from memory, so both entry points are held to the
    // same geometry and the same samples.
    for (int source = 0; source < 2; ++source) {
      SCOPED_TRACE(source == 0 ? "file" : "data");
      std::optional<BitmapImageRep> rep =
          source == 0 ? BitmapImageRep::imageRepWithContentsOfFile(path) : fromData(fileBytes(path));
      ASSERT_TRUE(rep);
      EXPECT_EQ(rep->pixelsWide(), w);
      EXPECT_EQ(rep->pixelsHigh(), h);
      EXPECT_EQ(rep->bitsPerSample(), l.bps);
      EXPECT_EQ(rep->samplesPerPixel(), spp);
      EXPECT_EQ(rep->hasAlpha(), alpha);
      EXPECT_EQ(rep->isPlanar(), l.planar);
      EXPECT_EQ(rep->colorSpaceName(), spaceFor(l.photometric));
      EXPECT_EQ(rep->bitsPerPixel(), pixelBits(l));
      EXPECT_EQ(rep->bytesPerRow(), rowBytes(l, w));
      EXPECT_EQ(rep->size(), QSizeF(w, h));
      EXPECT_EQ(rep->compression(), l.compression == COMPRESSION_LZW        ? NSTIFFCompressionLZW
                                    : l.compression == COMPRESSION_PACKBITS ? NSTIFFCompressionPackBits
                                                                            : NSTIFFCompressionNone);
      EXPECT_TRUE(holdsWrittenSamples(*rep, l, w, h));
    }
  }
}

// Palette images are not kept as indices: at each index depth the result is packed RGB at 8 bits
// per sample without alpha.
TEST(BitmapImageRepTIFF, ExpandsPalettesToRGB) {
  const std::string dir = testsupport::makeTempDir("palette");
  const int w = 21, h = 5;
  for (int bps : {1, 2, 4, 8}) {
    SCOPED_TRACE(bps);
    const Layout l{"palette", PHOTOMETRIC_PALETTE, bps, 1, kNoExtra, false};
    const std::string path = dir + "/p" + std::to_string(bps) + ".tif";
    ASSERT_TRUE(writeTiff(path, {l}, w, h));
    auto rep = BitmapImageRep::imageRepWithContentsOfFile(path);
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->colorSpaceName(), NSCalibratedRGBColorSpace);
    EXPECT_EQ(rep->bitsPerSample(), 8);
    EXPECT_EQ(rep->samplesPerPixel(), 3);
    EXPECT_FALSE(rep->hasAlpha());
    EXPECT_FALSE(rep->isPlanar());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The index written at this pixel gives the expected colour through the formulas of the
        // fixture's colour map. For index 7 they are 280 % 256 = 24, 255 − 21 = 234 and 49. In the
        // green formula the remainder is taken before the subtraction, so the result stays within
        // 0 to 255.
        const unsigned i = sampleValue(l, x, y, 0);
        const uint8_t* px = rep->bitmapData() + y * rep->bytesPerRow() + 3 * x;
        ASSERT_EQ(px[0], i * 40 % 256) << x << "," << y;
        ASSERT_EQ(px[1], 255 - i * 3 % 256);
        ASSERT_EQ(px[2], i * 7 % 256);
      }
  }
}

// JPEG loses detail, so the samples are compared by their largest difference instead of byte for
// byte. The YCbCr file is compared with the RGB values given to the writer, which also checks the
// conversion back to RGB. The compression reported is the one of the file, although the bitmap
// holds decoded samples.
TEST(BitmapImageRepTIFF, ReadsJPEGCompressedFilesAsRGB) {
  const Layout layouts[] = {
      {"ycbcr jpeg", PHOTOMETRIC_YCBCR, 8, 3, kNoExtra, false, COMPRESSION_JPEG},
      {"rgb jpeg", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false, COMPRESSION_JPEG},
      {"grey jpeg", PHOTOMETRIC_MINISBLACK, 8, 1, kNoExtra, false, COMPRESSION_JPEG},
  };
  const std::string dir = testsupport::makeTempDir("jpeg");
  // Both sides are multiples of 8, so the image is made of whole JPEG blocks.
  const int w = 40, h = 24;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::string path = dir + "/j.tif";
    ASSERT_TRUE(writeTiff(path, {l}, w, h));
    auto rep = BitmapImageRep::imageRepWithContentsOfFile(path);
    ASSERT_TRUE(rep);
    const int comps = colourComponents(l.photometric);
    EXPECT_EQ(rep->samplesPerPixel(), comps);
    EXPECT_EQ(rep->colorSpaceName(), comps == 3 ? NSCalibratedRGBColorSpace : NSCalibratedWhiteColorSpace);
    EXPECT_EQ(rep->compression(), NSTIFFCompressionJPEG);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < comps; ++c)
          worst = std::max(worst, std::abs(int(rep->bitmapData()[y * rep->bytesPerRow() + x * comps + c]) -
                                           int(sampleValue(l, x, y, c))));
    EXPECT_LE(worst, 12);
  }
}

TEST(BitmapImageRepTIFF, ReadsLayoutsItDoesNotKeepThroughRGBA) {
  // Uncompressed YCbCr (no subsampling): neutral chroma gives grey.
  const std::string path = testsupport::makeTempDir("ycbcr") + "/y.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_TRUE(tif);
  const int w = 8, h = 4;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_YCBCR));
  // Without this tag TIFF assumes chroma subsampled 2 × 2, and the scanlines below, with one Y,
  // Cb, Cr triple for each pixel, would not match the layout of the file.
  TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
  std::vector<uint8_t> row(3 * w);
  // Luma runs from 0 to 210 and both chroma samples sit at 128, the neutral value, so each pixel
  // should come back with red, green and blue near its luma. The tolerance of 2 leaves room for
  // rounding in the conversion.
  for (int x = 0; x < w; ++x) row[3 * x] = uint8_t(30 * x), row[3 * x + 1] = 128, row[3 * x + 2] = 128;
  for (int y = 0; y < h; ++y) ASSERT_GE(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 0);
  // Closing writes the directory, so the file can be read only after this call.
  TIFFClose(tif);
  auto rep = BitmapImageRep::imageRepWithContentsOfFile(path);
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->colorSpaceName(), NSCalibratedRGBColorSpace);
  EXPECT_EQ(rep->samplesPerPixel(), 3);
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rep->bitmapData()[2 * rep->bytesPerRow() + 3 * x + c], 30 * x, 2);
}

TEST(BitmapImageRepTIFF, LayoutsReadThroughRGBAKeepEachChannel) {
  // Colourful samples in layouts only libtiff's RGBA reader knows, compared
  // channel for channel with that reader's own decoding of the same file.
  struct Case {
    const char* name;
    uint16_t photometric;
  } cases[] = {{"ycbcr", PHOTOMETRIC_YCBCR}, {"cielab", PHOTOMETRIC_CIELAB}};
  const int w = 12, h = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = testsupport::makeTempDir(c.name) + "/c.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
    if (c.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // Strips of two rows for five rows of image: the last strip is a short one, and reading has to
    // cope with it.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(2));
    for (int y = 0; y < h; ++y) {
      std::vector<uint8_t> row(3 * w);
      for (int x = 0; x < w; ++x) {
        row[3 * x] = uint8_t(40 + 15 * x);         // lightness / luma
        row[3 * x + 1] = uint8_t(60 + 30 * y);     // a / Cb
        row[3 * x + 2] = uint8_t(200 - 12 * x);    // b / Cr
      }
      ASSERT_GE(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 0);
    }
    TIFFClose(tif);

    // The reference decoding holds one 32-bit word for each pixel, which TIFFGetR and its
    // companions take apart. The oriented call is used because libtiff's plain RGBA reader puts
    // the bottom row first.
    std::vector<uint32_t> want(size_t(w * h));
    tif = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(tif);
    ASSERT_TRUE(TIFFReadRGBAImageOriented(tif, w, h, want.data(), ORIENTATION_TOPLEFT, 0));
    TIFFClose(tif);

    auto rep = BitmapImageRep::imageRepWithContentsOfFile(path);
    ASSERT_TRUE(rep);
    ASSERT_EQ(rep->samplesPerPixel(), 3);
    // Rows are stored top first, as the reader orients them.
    bool distinct = false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = want[size_t(y * w + x)];
        const uint8_t* got = rep->bitmapData() + int64_t(y) * rep->bytesPerRow() + 3 * x;
        // Remembers whether red and blue differ in at least one pixel. If they were equal
        // throughout, a reader that swapped the two channels would pass the comparisons below.
        distinct = distinct || TIFFGetR(p) != TIFFGetB(p);
        ASSERT_EQ(got[0], TIFFGetR(p)) << x << "," << y;
        ASSERT_EQ(got[1], TIFFGetG(p)) << x << "," << y;
        ASSERT_EQ(got[2], TIFFGetB(p)) << x << "," << y;
      }
    EXPECT_TRUE(distinct);  // the fixture tells red from blue
  }
}

TEST(BitmapImageRepTIFF, StripsTallerThanTheImageReadEveryRow) {
  // Some writers store RowsPerStrip past the image height, up to the
  // format's default of 2^32 - 1.
  // Compressed, so libtiff keeps the stored value instead of cutting the
  // single strip into pieces of its own.
  const int w = 7, h = 6;
  for (uint16_t compression : {uint16_t(COMPRESSION_NONE), uint16_t(COMPRESSION_PACKBITS)})
  for (uint32_t rows : {uint32_t(h), uint32_t(h + 1), uint32_t(1000), uint32_t(0x7fffffff), uint32_t(0xffffffff)}) {
    SCOPED_TRACE(std::to_string(rows) + " compression " + std::to_string(compression));
    const std::string path = testsupport::makeTempDir("strip") + "/s.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    std::vector<uint8_t> strip(size_t(3 * w * h));
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = uint8_t(1 + i * 5);
    // Writes all 7 × 6 × 3 = 126 bytes as strip 0, whatever the tag says about rows per strip.
    ASSERT_GE(TIFFWriteEncodedStrip(tif, 0, strip.data(), tmsize_t(strip.size())), 0);
    TIFFClose(tif);

    auto rep = BitmapImageRep::imageRepWithContentsOfFile(path);
    ASSERT_TRUE(rep);
    // Compares row by row, because the source rows are packed while the bitmap is stepped through
    // by its own bytesPerRow.
    for (int y = 0; y < h; ++y)
      EXPECT_EQ(std::memcmp(rep->bitmapData() + int64_t(y) * rep->bytesPerRow(), strip.data() + 3 * w * y, 3 * w), 0)
          << "row " << y;
  }
}

TEST(BitmapImageRepTIFF, ReadsEveryImageOfAMultiImageFileInOrder) {
  const std::vector<Layout> layouts = {
      {"grey 8", PHOTOMETRIC_MINISBLACK, 8, 1, kNoExtra, false},
      {"rgb 16 planar", PHOTOMETRIC_RGB, 16, 3, kNoExtra, true, COMPRESSION_LZW},
      {"rgba 8 unassociated", PHOTOMETRIC_RGB, 8, 4, kUnassociated, false, COMPRESSION_PACKBITS},
  };
  const std::string path = testsupport::makeTempDir("multi") + "/m.tif";
  const int w = 9, h = 6;
  ASSERT_TRUE(writeTiff(path, layouts, w, h));
  // The two fileBytes calls make two separate vectors, one lending its bytes and the other its
  // length. Both live until the call has finished, so the pointer stays valid while the images are
  // read.
  for (const auto& reps : {BitmapImageRep::imageRepsWithContentsOfFile(path),
                           BitmapImageRep::imageRepsWithData(fileBytes(path).data(), fileBytes(path).size())}) {
    ASSERT_EQ(reps.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(layouts[i].name);
      EXPECT_EQ(reps[i].bitsPerSample(), layouts[i].bps);
      EXPECT_EQ(reps[i].isPlanar(), layouts[i].planar);
      EXPECT_TRUE(holdsWrittenSamples(reps[i], layouts[i], w, h));
    }
  }
  // The single-image reader must answer with the first directory: one sample per pixel marks the
  // grey image.
  auto first = BitmapImageRep::imageRepWithContentsOfFile(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->samplesPerPixel(), 1);
}

// A point is 1/72 inch, so at 144 dots per inch 300 × 150 pixels measure 150 × 75 points. The
// pixel count itself is not changed by the resolution.
TEST(BitmapImageRepTIFF, TakesItsSizeInPointsFromTheResolution) {
  const std::string path = testsupport::makeTempDir("dpi") + "/r.tif";
  ASSERT_TRUE(writeTiff(path, {{"rgb", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false}}, 300, 150, 144.0f));
  auto rep = BitmapImageRep::imageRepWithContentsOfFile(path);
  ASSERT_TRUE(rep);
  EXPECT_DOUBLE_EQ(rep->size().width(), 150.0);
  EXPECT_DOUBLE_EQ(rep->size().height(), 75.0);
}

// --- TIFF written by us ------------------------------------------------------

namespace {

using RepLayout = testsupport::BitmapLayout;

// Any bytes do for TIFF; JPEG gets smooth ones so its loss stays small.
BitmapImageRep filledRep(const RepLayout& l, int w, int h, bool smooth) {
  // Fills a bitmap with a pattern that depends on byte, row and plane, so a swapped row or plane
  // changes the bytes. The size in points is set to half the pixels, which makes the TIFF carry a
  // resolution of 144 dots per inch to be read back.
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, l.bps, l.spp, l.alpha, l.planar, l.space);
  EXPECT_TRUE(rep);
  for (int p = 0; p < rep->numberOfPlanes(); ++p)
    for (int y = 0; y < h; ++y) {
      unsigned char* row = rep->planes()[p] + y * rep->bytesPerRow();
      const int bytes = (w * rep->bitsPerPixel() + 7) / 8;
      for (int i = 0; i < bytes; ++i)
        row[i] = smooth ? uint8_t(60 + (l.planar ? i : i / rep->samplesPerPixel()) * 2 + y * 3 + p * 20)
                        : uint8_t(i * 29 + y * 71 + p * 13);
      // Clears the bits behind the last pixel, so the later byte comparison does not hinge on bits
      // without meaning. For 33 pixels of 12 bits the row has 396 bits in 50 bytes; the tail is 4
      // and the mask 0xf0.
      const int tail = (w * rep->bitsPerPixel()) % 8;
      if (tail) row[bytes - 1] &= uint8_t(0xff << (8 - tail));
    }
  rep->setSize(QSizeF(w / 2.0, h / 2.0));
  return std::move(*rep);
}

// Reads one 16-bit tag back through libtiff, independently of the reader under test. The answer is
// the fallback when the file does not open or the tag is absent, so callers should pass a value
// the tag cannot have.
uint16_t tagOf(const std::vector<uint8_t>& tiff, uint32_t tag, uint16_t fallback) {
  const std::string path = testsupport::makeTempDir("tag") + "/t.tif";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before libtiff opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), std::streamsize(tiff.size()));
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return fallback;
  uint16_t v = fallback;
  if (tag == TIFFTAG_EXTRASAMPLES) {
    uint16_t n = 0;
    uint16_t* kinds = nullptr;
    // This tag comes back as a count and a pointer to an array that belongs to libtiff, so the
    // first entry is copied out before the file is closed.
    if (TIFFGetField(tif, tag, &n, &kinds) && n > 0) v = kinds[0];
  } else {
    TIFFGetField(tif, tag, &v);
  }
  TIFFClose(tif);
  return v;
}

}  // namespace

TEST(BitmapImageRepTIFF, WritesEveryLayoutWithEachCompressionAndReadsItBack) {
  const RepLayout layouts[] = {
      testsupport::layoutOf(NSCalibratedWhiteColorSpace, 1, false, false, 0, "white 1"),
      testsupport::layoutOf(NSDeviceBlackColorSpace, 2, false, false, 0, "black 2"),
      testsupport::layoutOf(NSDeviceWhiteColorSpace, 4, false, false, 0, "white 4"),
      testsupport::layoutOf(NSCalibratedWhiteColorSpace, 8, false, false, 0, "grey 8"),
      testsupport::layoutOf(NSCalibratedWhiteColorSpace, 8, true, false, 0, "grey+alpha 8"),
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 8, false, false, 0, "rgb 8"),
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 8, true, false, 0, "rgba 8"),
      testsupport::layoutOf(NSDeviceRGBColorSpace, 8, false, true, 0, "rgb 8 planar"),
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 16, true, true, 0, "rgba 16 planar"),
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 4, false, false, 0, "rgb 4"),
      testsupport::layoutOf(NSDeviceCMYKColorSpace, 8, false, false, 0, "cmyk 8"),
      testsupport::layoutOf(NSDeviceCMYKColorSpace, 8, true, true, 0, "cmyka 8 planar"),
  };
  const int compressions[] = {NSTIFFCompressionNone, NSTIFFCompressionLZW, NSTIFFCompressionPackBits,
                              NSTIFFCompressionJPEG};
  // With 33 pixels across, rows of the sub-byte layouts end inside a byte.
  const int w = 33, h = 17;
  for (const RepLayout& l : layouts) {
    for (int compression : compressions) {
      SCOPED_TRACE(std::string(l.name) + " compression " + std::to_string(compression));
      const bool jpeg = compression == NSTIFFCompressionJPEG;
      // JPEG is expected to be used for 8-bit samples alone. For the other depths the writer falls
      // back to LZW, so those cases must report LZW and come back without a single changed byte.
      const bool lossy = jpeg && l.bps == 8;
      const BitmapImageRep rep = filledRep(l, w, h, lossy);
      const std::vector<uint8_t> tiff = rep.TIFFRepresentationUsingCompression(compression, 10);
      ASSERT_FALSE(tiff.empty());
      auto back = fromData(tiff);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->bitsPerSample(), l.bps);
      EXPECT_EQ(back->samplesPerPixel(), l.spp);
      EXPECT_EQ(back->hasAlpha(), l.alpha);
      EXPECT_EQ(back->isPlanar(), l.planar);
      const bool black = l.space == NSDeviceBlackColorSpace;
      const bool white = l.space == NSDeviceWhiteColorSpace;
      // The file records the kind of samples but not whether the space was a device or a
      // calibrated one. Device white, black and RGB therefore return under their calibrated names,
      // while device CMYK keeps its name.
      EXPECT_EQ(back->colorSpaceName(), black   ? NSCalibratedBlackColorSpace
                                        : white ? NSCalibratedWhiteColorSpace
                                        : l.space == NSDeviceRGBColorSpace ? NSCalibratedRGBColorSpace
                                                                           : l.space);
      EXPECT_EQ(back->compression(), jpeg && !lossy ? NSTIFFCompressionLZW : compression);
      EXPECT_EQ(back->size(), rep.size());
      if (l.alpha) {
        // Alpha is written as associated, meaning the colours are already multiplied by it. The
        // fallback 99 is no valid kind, so a missing tag fails the check too.
        EXPECT_EQ(tagOf(tiff, TIFFTAG_EXTRASAMPLES, 99), EXTRASAMPLE_ASSOCALPHA);
      }
      int worst = 0;
      for (int p = 0; p < rep.numberOfPlanes(); ++p)
        for (int y = 0; y < h; ++y)
          for (int i = 0; i < (w * rep.bitsPerPixel() + 7) / 8; ++i) {
            // Each side is indexed with its own row length. Lossless cases must match exactly;
            // lossy ones may differ by up to 12.
            const int a = rep.planes()[p][y * rep.bytesPerRow() + i], b = back->planes()[p][y * back->bytesPerRow() + i];
            worst = std::max(worst, std::abs(a - b));
          }
      EXPECT_LE(worst, lossy ? 12 : 0);
    }
  }
}

// Pixels of 32 bits with three 8-bit samples carry one unused byte each. Writing drops it, so
// source bytes 3, 7 and 11 are missing from the first row read back, and the second row starts
// with source byte 12.
TEST(BitmapImageRepTIFF, WritesPaddedPixelsPackedAndRefusesUnknownCompressions) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 3, 2, 8, 3, false, false, NSCalibratedRGBColorSpace, 0,
                                                      32);
  ASSERT_TRUE(rep);
  for (int i = 0; i < 24; ++i) rep->bitmapData()[i] = uint8_t(i);
  auto back = fromData(rep->TIFFRepresentation());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bitsPerPixel(), 24);
  const uint8_t want[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  EXPECT_EQ(std::memcmp(back->bitmapData(), want, 9), 0);
  EXPECT_EQ(back->bitmapData()[back->bytesPerRow()], 12);

  // An unsupported compression is answered with an empty vector, and so is a bitmap without
  // contents. Callers have to check for emptiness before they use the result.
  EXPECT_TRUE(rep->TIFFRepresentationUsingCompression(NSTIFFCompressionCCITTFAX4, 0).empty());
  EXPECT_TRUE(rep->TIFFRepresentationUsingCompression(12345, 0).empty());
  EXPECT_TRUE(BitmapImageRep().TIFFRepresentation().empty());
}

namespace {

// Every plane's bytes, to see that writing left them alone.
std::vector<uint8_t> planeBytes(const BitmapImageRep& rep) {
  // Takes whole rows, padding included, so a write into the unused bytes of the bitmap would be
  // noticed as well.
  std::vector<uint8_t> out;
  for (int p = 0; p < rep.numberOfPlanes(); ++p)
    out.insert(out.end(), rep.planes()[p], rep.planes()[p] + size_t(rep.bytesPerRow()) * size_t(rep.pixelsHigh()));
  return out;
}

}  // namespace

// The file writer streams what the in-memory writer builds: the same bytes
// for every layout and compression, one image or several (linking a second
// directory reads the first back, also through a write-only descriptor),
// several strips, padded rows, and the bitmap itself untouched.
TEST(BitmapImageRepTIFF, WritingToAFileGivesTheBytesOfTheInMemoryWriter) {
  const std::string dir = testsupport::makeTempDir("tiff-file");
  const int compressions[] = {NSTIFFCompressionNone, NSTIFFCompressionLZW, NSTIFFCompressionPackBits,
                              NSTIFFCompressionJPEG};
  const int w = 301, h = 60;
  for (const RepLayout& l : testsupport::everyLayout()) {
    auto made = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, l.bps, l.spp, l.alpha, l.planar, l.space, 0,
                                                         l.bpp);
    ASSERT_TRUE(made) << l.describe();
    BitmapImageRep& rep = *made;
    // A fixed seed makes the bytes the same on each run. The unsigned product wraps by definition,
    // and the top byte is taken because the low bits of such a generator repeat after short
    // periods. Padding is filled too, so both writers meet nonzero bytes there.
    uint32_t seed = 7;
    for (int p = 0; p < rep.numberOfPlanes(); ++p)
      for (size_t i = 0; i < size_t(rep.bytesPerRow()) * h; ++i)
        rep.planes()[p][i] = uint8_t((seed = seed * 69069 + 1) >> 24);
    rep.setSize(QSizeF(w * 0.75, h / 3.0));
    const std::vector<uint8_t> before = planeBytes(rep);
    for (int compression : compressions) {
      for (size_t images : {size_t(1), size_t(2)}) {
        for (int access : {O_RDWR, O_WRONLY}) {
          SCOPED_TRACE(l.describe() + " compression " + std::to_string(compression) + " images " + std::to_string(images) +
                       (access == O_WRONLY ? " write-only" : ""));
          // The two-image case lists the same bitmap twice; the list holds plain pointers, so rep
          // has to stay alive while the writers use it.
          const std::vector<const BitmapImageRep*> reps(images, &rep);
          const std::vector<uint8_t> memory = TIFFImageCodec::writeImages(reps, compression, 10);
          const std::string path = dir + "/out.tif";
          // O_TRUNC matters because all combinations reuse one path: without it a shorter result
          // would keep the tail of the one before, and the comparison would fail. Descriptors that
          // can and cannot be read are both tried, since linking directories involves reading.
          const int fd = ::open(path.c_str(), access | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
          ASSERT_GE(fd, 0);
          // The descriptor stays with the caller, which closes it after the writer has returned.
          const bool written = TIFFImageCodec::writeImagesToFile(fd, reps, compression, 10);
          ::close(fd);
          // Where the in-memory writer gives nothing, the file writer has to report failure. The
          // two must agree on what they refuse as well as on the bytes.
          EXPECT_EQ(written, !memory.empty());
          if (written) {
            EXPECT_TRUE(fileBytes(path) == memory);
          }
        }
      }
    }
    EXPECT_TRUE(planeBytes(rep) == before) << l.describe();
  }
}

// Linux's /dev/full opens normally and fails each write for lack of space, which exercises errors
// that show up after a good start. The bitmap has 500 × 400 × 3 = 600000 bytes of pixels. The last
// check passes an invalid descriptor, where not even the first write can work.
TEST(BitmapImageRepTIFF, AFileThatRefusesTheBytesIsAFailedWrite) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 500, 400, 8, 3, false, false, NSCalibratedRGBColorSpace);
  ASSERT_TRUE(rep);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  for (int compression : {NSTIFFCompressionNone, NSTIFFCompressionLZW}) {
    EXPECT_FALSE(TIFFImageCodec::writeImagesToFile(full, {&*rep}, compression, 0)) << compression;
  }
  ::close(full);
  EXPECT_FALSE(TIFFImageCodec::writeImagesToFile(-1, {&*rep}, NSTIFFCompressionNone, 0));
}

// --- Qt's image types --------------------------------------------------------

TEST(BitmapImageRepQt, ReadsEachTypeIntoTheNearestLayout) {
  const int w = 19, h = 7;
  QImage rgb(w, h, QImage::Format_RGB32), argb(w, h, QImage::Format_ARGB32), grey(w, h, QImage::Format_Grayscale8),
      grey16(w, h, QImage::Format_Grayscale16), mono(w, h, QImage::Format_Mono);
  // States the table outright: index 0 is black and 1 is white, so a set bit in the expected
  // bitmap means white.
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rgb.setPixel(x, y, qRgb(x * 13, y * 30, (x * y) % 256));
      argb.setPixel(x, y, qRgba(x * 13, 200, 255 - x * 5, (x * 40 + y) % 256));
      grey.setPixel(x, y, qRgb(x * 11, x * 11, x * 11));
      // setPixel takes colours of 8 bits per channel, so the 16-bit samples are written straight
      // into the scan line in host byte order. The largest, 18 × 3000 + 6 = 54006, fits.
      reinterpret_cast<uint16_t*>(grey16.scanLine(y))[x] = uint16_t(x * 3000 + y);
      mono.setPixel(x, y, (x + y) % 3 == 0 ? 1 : 0);
    }
  struct Case {
    const char* name;
    const QImage* image;
    const char* format;
    std::string space;
    int bps, spp;
    bool alpha;
  };
  const Case cases[] = {
      {"png rgb", &rgb, "png", NSCalibratedRGBColorSpace, 8, 3, false},
      {"bmp rgb", &rgb, "bmp", NSCalibratedRGBColorSpace, 8, 3, false},
      {"ppm", &rgb, "ppm", NSCalibratedRGBColorSpace, 8, 3, false},
      {"png argb", &argb, "png", NSCalibratedRGBColorSpace, 8, 4, true},
      {"png grey", &grey, "png", NSCalibratedWhiteColorSpace, 8, 1, false},
      {"pgm", &grey, "pgm", NSCalibratedWhiteColorSpace, 8, 1, false},
      {"png grey 16", &grey16, "png", NSCalibratedWhiteColorSpace, 16, 1, false},
      {"png mono", &mono, "png", NSCalibratedWhiteColorSpace, 1, 1, false},
      {"bmp mono", &mono, "bmp", NSCalibratedWhiteColorSpace, 1, 1, false},
      {"pbm", &mono, "pbm", NSCalibratedWhiteColorSpace, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Encodes with Qt's own writer and reads the result back. The table pins down which layout is
    // the nearest: grey stays at one sample, black and white at one bit, and a colour image gets a
    // fourth sample only when it has alpha.
    auto rep = fromData(encodeWithQt(*c.image, c.format));
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->colorSpaceName(), c.space);
    EXPECT_EQ(rep->bitsPerSample(), c.bps);
    EXPECT_EQ(rep->samplesPerPixel(), c.spp);
    EXPECT_EQ(rep->hasAlpha(), c.alpha);
    EXPECT_FALSE(rep->isPlanar());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* row = rep->bitmapData() + y * rep->bytesPerRow();
        const QRgb px = c.image->pixel(x, y);
        if (c.bps == 1) {
          // Pixels are packed with the leftmost in the highest bit: pixel 10 is bit 5 of byte 1.
          ASSERT_EQ((row[x / 8] >> (7 - x % 8)) & 1, qRed(px) == 255 ? 1 : 0) << x << "," << y;
        } else if (c.bps == 16) {
          const uint16_t v = reinterpret_cast<const uint16_t*>(c.image->constScanLine(y))[x];
          // The host word is split by value, so the check for the high byte first holds on a
          // machine of either byte order.
          ASSERT_EQ(row[2 * x], v >> 8);
          ASSERT_EQ(row[2 * x + 1], v & 0xff);
        } else if (c.spp == 1) {
          ASSERT_EQ(row[x], qRed(px));
        } else if (!c.alpha) {
          ASSERT_EQ(row[3 * x], qRed(px));
          ASSERT_EQ(row[3 * x + 1], qGreen(px));
          ASSERT_EQ(row[3 * x + 2], qBlue(px));
        } else {
          const int a = qAlpha(px);
          ASSERT_EQ(row[4 * x + 3], a);
          // The bitmap keeps colours multiplied by alpha. At x = 5, y = 0 red is 65 and alpha 200,
          // and (65 × 200 + 127) / 255 gives 51. A difference of one is allowed for another way of
          // rounding.
          ASSERT_NEAR(row[4 * x], (qRed(px) * a + 127) / 255, 1) << x << "," << y;
          ASSERT_NEAR(row[4 * x + 1], (qGreen(px) * a + 127) / 255, 1);
          ASSERT_NEAR(row[4 * x + 2], (qBlue(px) * a + 127) / 255, 1);
        }
      }
  }
}

TEST(BitmapImageRepQt, ReadsSixteenBitColourAndJPEG) {
  const int w = 16, h = 8;
  QImage rgba64(w, h, QImage::Format_RGBA64);
  // The factors keep each channel within 16 bits: at most 60000 for red, 56000 for green, and
  // alpha falls to 65535 − 45000 = 20535.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgba64.setPixelColor(x, y, QColor::fromRgba64(x * 4000, y * 8000, 1000, 65535 - x * 3000));
  auto rep = fromData(encodeWithQt(rgba64, "png"));
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->bitsPerSample(), 16);
  EXPECT_EQ(rep->samplesPerPixel(), 4);
  EXPECT_TRUE(rep->hasAlpha());
  for (int x = 0; x < w; ++x) {
    // Looks at row 3, where a pixel takes eight bytes: four samples, each with the high byte
    // first, alpha last.
    const uint8_t* px = rep->bitmapData() + 3 * rep->bytesPerRow() + 8 * x;
    const int a = px[6] << 8 | px[7];
    EXPECT_EQ(a, 65535 - x * 3000);
    // Red is expected multiplied by alpha with rounding: for x = 2, 8000 × 59535 + 32767 divided
    // by 65535 is 7268. The product fits in int, since its peak is at x = 11 with 44000 × 32535 =
    // 1431540000.
    EXPECT_EQ(px[0] << 8 | px[1], (x * 4000 * a + 32767) / 65535);
  }

  QImage smooth(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) smooth.setPixel(x, y, qRgb(50 + x * 4, 80 + y * 4, 120));
  auto jpeg = fromData(encodeWithQt(smooth, "jpeg"));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->samplesPerPixel(), 3);
  // Red at column 5 was written as 50 + 5 × 4 = 70; the margin of 8 covers the loss of JPEG.
  EXPECT_NEAR(jpeg->bitmapData()[4 * jpeg->bytesPerRow() + 3 * 5], 70, 8);
}

TEST(BitmapImageRepQt, ReadsGIFPalettesAndEveryFrame) {
  std::vector<uint8_t> palette(768), greys(768);
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = uint8_t(i), palette[3 * i + 1] = uint8_t(255 - i), palette[3 * i + 2] = uint8_t(i * 7);
    greys[3 * i] = greys[3 * i + 1] = greys[3 * i + 2] = uint8_t(i);
  }
  giffixture::Frame a{23, 9, {}}, b{23, 9, {}};
  // The first frame uses indices 0 to 206 and the second 56 to 255, so together they touch each
  // palette entry. The frames also differ from each other, which shows whether they arrive in
  // order.
  for (int i = 0; i < 23 * 9; ++i) a.indices.push_back(uint8_t(i % 256)), b.indices.push_back(uint8_t(255 - i % 200));
  const std::vector<uint8_t> colour = giffixture::write(palette, {a, b});

  const std::vector<BitmapImageRep> frames = BitmapImageRep::imageRepsWithData(colour.data(), colour.size());
  ASSERT_EQ(frames.size(), 2u);
  for (size_t f = 0; f < 2; ++f) {
    const giffixture::Frame& want = f == 0 ? a : b;
    const BitmapImageRep& rep = frames[f];
    EXPECT_EQ(rep.colorSpaceName(), NSCalibratedRGBColorSpace);
    ASSERT_EQ(rep.samplesPerPixel(), 3);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 23; ++x) {
        const uint8_t i = want.indices[size_t(y * 23 + x)];
        const uint8_t* px = rep.bitmapData() + y * rep.bytesPerRow() + 3 * x;
        ASSERT_EQ(px[0], palette[3 * i]);
        ASSERT_EQ(px[1], palette[3 * i + 1]);
        ASSERT_EQ(px[2], palette[3 * i + 2]);
      }
  }
  auto first = BitmapImageRep::imageRepWithData(colour.data(), colour.size());
  ASSERT_TRUE(first);

  // Qt hands GIF frames over as RGB whatever the palette.
  auto grey = fromData(giffixture::write(greys, {a}));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->colorSpaceName(), NSCalibratedRGBColorSpace);
}

// The same indices are encoded under two palettes. With a table of greys the image comes back as
// one sample per pixel, with a coloured table as three, so the choice rests on the colours in the
// table and not on the image being indexed.
TEST(BitmapImageRepQt, ReadsIndexedImagesWithAGreyPaletteAsGrey) {
  QImage indexed(10, 3, QImage::Format_Indexed8);
  QList<QRgb> greys, colours;
  for (int i = 0; i < 256; ++i) greys.push_back(qRgb(i, i, i)), colours.push_back(qRgb(i, 0, 255 - i));
  indexed.setColorTable(greys);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) indexed.setPixel(x, y, uint(x * 20 + y));
  auto grey = fromData(encodeWithQt(indexed, "png"));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->colorSpaceName(), NSCalibratedWhiteColorSpace);
  EXPECT_EQ(grey->samplesPerPixel(), 1);
  // Column 7 of row 2 has index 7 × 20 + 2 = 142. The grey table maps it to 142, and the coloured
  // one gives 255 − 142 = 113 as blue.
  EXPECT_EQ(grey->bitmapData()[2 * grey->bytesPerRow() + 7], 7 * 20 + 2);
  indexed.setColorTable(colours);
  auto colour = fromData(encodeWithQt(indexed, "png"));
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->samplesPerPixel(), 3);
  EXPECT_EQ(colour->bitmapData()[2 * colour->bytesPerRow() + 3 * 7 + 2], 255 - (7 * 20 + 2));
}

TEST(BitmapImageRepQt, TakesItsSizeFromTheResolutionOr72Dpi) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  auto plain = fromData(encodeWithQt(image, "bmp"));
  ASSERT_TRUE(plain);
  // Qt stores whole dots per metre, so 144 dpi is approximated: 5669 × 0.0254 is 143.99, and 40
  // pixels come to about 20.001 points. The tolerance below absorbs that.
  image.setDotsPerMeterX(5669);  // 144 dpi
  image.setDotsPerMeterY(5669);
  auto fine = fromData(encodeWithQt(image, "png"));
  ASSERT_TRUE(fine);
  EXPECT_NEAR(fine->size().width(), 20.0, 0.01);
  EXPECT_NEAR(fine->size().height(), 10.0, 0.01);
}

// --- damaged and hostile input -----------------------------------------------

TEST(BitmapImageRepDamage, TruncatedTIFFAnswersNothing) {
  const Layout layouts[] = {
      {"rgb 8", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false},
      {"rgba 8 lzw", PHOTOMETRIC_RGB, 8, 4, kUnassociated, false, COMPRESSION_LZW},
      {"cmyk planar tiled", PHOTOMETRIC_SEPARATED, 8, 4, kNoExtra, true, COMPRESSION_PACKBITS, true},
      {"ycbcr jpeg", PHOTOMETRIC_YCBCR, 8, 3, kNoExtra, false, COMPRESSION_JPEG},
  };
  const std::string dir = testsupport::makeTempDir("cut");
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::string path = dir + "/c.tif";
    ASSERT_TRUE(writeTiff(path, {l}, 40, 30));
    const std::vector<uint8_t> whole = fileBytes(path);
    // The uncut file must read first; otherwise the refusals that follow would prove nothing about
    // the cuts.
    ASSERT_TRUE(fromData(whole));
    // libtiff puts the directory after the data: every cut before its end loses something.
    const uint32_t ifd = uint32_t(whole[4]) | uint32_t(whole[5]) << 8 | uint32_t(whole[6]) << 16 | uint32_t(whole[7]) << 24;
    ASSERT_LT(ifd + 2, whole.size());
    // Finds the end of the directory in the raw bytes: a 16-bit entry count at its start, then 12
    // bytes for each entry. The link after the entries is left out of the range, because a file
    // cut there has lost neither pixels nor tags.
    const size_t entries = size_t(whole[ifd]) | size_t(whole[ifd + 1]) << 8;
    const size_t end = ifd + 2 + 12 * entries;
    // Tries each length up to 64, where the header lies, then every 37th, which samples the rest
    // without a read for each byte.
    for (size_t cut = 0; cut < end; cut += (cut < 64 ? 1 : 37)) {
      std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
      EXPECT_FALSE(fromData(part)) << "cut at " << cut;
      EXPECT_FALSE(BitmapImageRep::imageRepWithTIFFData(part.data(), part.size()));
    }
  }
}

TEST(BitmapImageRepDamage, TruncatedQtTypesAnswerNothing) {
  // A width of 41 gives one-bit rows that end inside a byte and are padded by BMP to a multiple of
  // four bytes: 41 bits take 6 bytes and are stored in 8.
  QImage image(40, 30, QImage::Format_RGB32), mono(41, 9, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, x * y % 256));
  mono.fill(1);
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(i * 3);
  giffixture::Frame frame{40, 30, {}};
  for (int i = 0; i < 1200; ++i) frame.indices.push_back(uint8_t(i % 256));
  // The GIF has two frames, so a cut inside the second leaves the first one complete. Even then
  // both the single and the multi-image reader must give nothing instead of the part that
  // survived.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"png", encodeWithQt(image, "png")}, {"bmp", encodeWithQt(image, "bmp")},
      {"bmp mono", encodeWithQt(mono, "bmp")}, {"jpeg", encodeWithQt(image, "jpeg")},
      {"ppm", encodeWithQt(image, "ppm")}, {"gif", giffixture::write(palette, {frame, frame})},
  };
  for (const auto& [name, whole] : files) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fromData(whole));
    for (size_t cut = 0; cut < whole.size(); cut += (cut < 64 ? 1 : 7)) {
      std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
      EXPECT_FALSE(fromData(part)) << "cut at " << cut;
      EXPECT_TRUE(BitmapImageRep::imageRepsWithData(part.data(), part.size()).empty()) << "cut at " << cut;
    }
  }
}

TEST(BitmapImageRepDamage, HeadersClaimingHugeImagesAnswerNothing) {
  ASSERT_TRUE(fromData(claimedTiff(1, 1)));  // the hand-made file itself is sound
  // All of these claims come with three bytes of pixel data. The extreme ones also strain the
  // arithmetic: 0x7fffffff × 2 × 3 exceeds 32 bits, and 0xffffffff squared times 3 exceeds 64, so
  // a size computed without care could wrap to something small and pass.
  for (uint32_t side : {100000u, 20000u, 65535u}) EXPECT_FALSE(fromData(claimedTiff(side, side))) << side;
  EXPECT_FALSE(fromData(claimedTiff(0x7fffffff, 2)));
  EXPECT_FALSE(fromData(claimedTiff(0xffffffff, 0xffffffff)));

  QImage tiny(1, 1, QImage::Format_RGB32);
  tiny.fill(Qt::blue);
  std::vector<uint8_t> png = encodeWithQt(tiny, "png");
  ASSERT_TRUE(fromData(png));
  put32be(png, 16, 100000);  // IHDR width and height, then its CRC
  put32be(png, 20, 100000);
  // The checksum covers the chunk type and its 13 bytes of data, 17 bytes from offset 12. It has
  // to be renewed after the edits, or the file could be refused for a bad checksum and the size
  // would go untested.
  put32be(png, 29, crc32(png.data() + 12, 17));
  EXPECT_FALSE(fromData(png));

  std::vector<uint8_t> bmp = encodeWithQt(tiny, "bmp");
  for (size_t at : {18u, 22u}) {
    // BMP keeps its sides in little-endian order, the width at byte 18 and the height at 22, so
    // 0x000186A0 is written as A0 86 01 00.
    bmp[at] = 0xa0, bmp[at + 1] = 0x86, bmp[at + 2] = 0x01, bmp[at + 3] = 0;  // 100000
  }
  EXPECT_FALSE(fromData(bmp));

  std::vector<uint8_t> palette(768, 0);
  std::vector<uint8_t> gif = giffixture::write(palette, {{2, 2, {0, 1, 2, 3}}});
  ASSERT_TRUE(fromData(gif));
  gif[6] = gif[7] = gif[8] = gif[9] = 0xff;  // screen 65535 × 65535
  // The image descriptor follows the 13-byte screen header, the 768-byte palette and 8 bytes that
  // the fixture writes before it. The next line checks for the descriptor's mark, so a change in
  // the fixture's layout shows here and not as a misplaced patch.
  const size_t descriptor = 13 + 768 + 8;
  ASSERT_EQ(gif[descriptor], 0x2C);
  // Behind the mark come left and top with two bytes each, then width and height. Offsets 5 to 8
  // thus make the frame as large as the screen that was claimed above.
  for (size_t i = descriptor + 5; i < descriptor + 9; ++i) gif[i] = 0xff;
  EXPECT_FALSE(fromData(gif));

  EXPECT_FALSE(fromData(text("P6\n99999 99999\n255\n")));
}

TEST(BitmapImageRepDamage, GarbageAnswersNothing) {
  // The generator is seeded with a constant and the inputs are built in list order, so each run
  // sees the same bytes and a failing index can be reproduced.
  std::mt19937 random(7);
  // Keeps the given head and appends random bytes up to n. The heads are signatures the readers
  // recognise, so the noise gets past the type check and reaches the decoding behind it.
  auto noise = [&](std::vector<uint8_t> head, size_t n) {
    while (head.size() < n) head.push_back(uint8_t(random()));
    return head;
  };
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {'I', 'I', 42, 0},
      noise({'I', 'I', 42, 0}, 300),
      noise({'M', 'M', 0, 42}, 300),
      noise({'I', 'I', 43, 0, 8, 0, 0, 0}, 300),
      noise({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, 300),
      noise({'G', 'I', 'F', '8', '9', 'a'}, 300),
      noise({'B', 'M'}, 300),
      noise({0xff, 0xd8, 0xff}, 300),
      noise({}, 4096),
      text("%!PS-Adobe-3.0\nnot an image for the bitmap readers\n"),
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_FALSE(fromData(inputs[i])) << "input " << i;
    EXPECT_TRUE(BitmapImageRep::imageRepsWithData(inputs[i].data(), inputs[i].size()).empty()) << "input " << i;
  }
  // A null pointer is refused even when the length claims ten bytes. The next line uses the input
  // at index 2, the little-endian TIFF head with noise, so inserting inputs before it would change
  // what is checked.
  EXPECT_FALSE(BitmapImageRep::imageRepWithData(nullptr, 10));
  EXPECT_FALSE(BitmapImageRep::canInitWithData(inputs[2].data(), inputs[2].size()));
}

TEST(BitmapImageRepDamage, StripsOutsideTheFileAnswerNothing) {
  std::vector<uint8_t> d = claimedTiff(1, 1);
  // The header and entry count take 10 bytes, five entries come before the strip offset, and the
  // value sits 8 bytes into its entry: 10 + 60 + 8 = 78. The bytes stored there read as
  // 0x7ffffff0, far beyond a file of 113 bytes.
  const size_t offsetEntry = 8 + 2 + 5 * 12 + 8;  // value of StripOffsets
  d[offsetEntry] = 0xf0, d[offsetEntry + 1] = 0xff, d[offsetEntry + 2] = 0xff, d[offsetEntry + 3] = 0x7f;
  EXPECT_FALSE(fromData(d));
}

TEST(BitmapImageRepDamage, FilesThatAreNotRegularAnswerNothing) {
  const std::string dir = testsupport::makeTempDir("odd");
  EXPECT_FALSE(BitmapImageRep::imageRepWithContentsOfFile(dir));
  EXPECT_FALSE(BitmapImageRep::imageRepWithContentsOfFile(dir + "/missing.tif"));
  // This device delivers bytes without end, so reading it until the end would not return. It has
  // to be turned down by what it is, before its contents are read.
  EXPECT_TRUE(BitmapImageRep::imageRepsWithContentsOfFile("/dev/zero").empty());
}

// --- PostScript through Ghostscript ------------------------------------------

TEST(BitmapImageRepPostScript, RendersAnEPSCroppedToItsBoundingBox) {
  if (!ghostscriptPresent()) GTEST_SKIP() << "gs is not installed";
  // The box measures 100 × 50 points and does not start at the origin, so the page must be shifted
  // as well as cropped. One point becomes one pixel.
  const std::vector<uint8_t> eps = text(
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 100 200 150\n%%EndComments\n"
      "1 0 0 setrgbcolor 110 110 30 20 rectfill\nshowpage\n");
  auto rep = BitmapImageRep::imageRepWithPostScriptData(eps.data(), eps.size());
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->pixelsWide(), 100);
  EXPECT_EQ(rep->pixelsHigh(), 50);
  EXPECT_EQ(rep->size(), QSizeF(100, 50));
  ASSERT_EQ(rep->samplesPerPixel(), 4);
  ASSERT_TRUE(rep->hasAlpha());
  // The rectangle covers x 10..39 and, from the top, rows 20..39.
  auto px = [&](int x, int row) { return rep->bitmapData() + row * rep->bytesPerRow() + 4 * x; };
  // Two opposite corners and a point in the middle of the rectangle. PostScript counts y upwards:
  // 110 to 130 on the page is 10 to 30 above the lower edge of the box, which in 50 rows counted
  // from the top is 20 to 39.
  for (auto [x, row] : {std::pair{10, 20}, {39, 39}, {25, 30}}) {
    EXPECT_EQ(px(x, row)[0], 255) << x << "," << row;
    EXPECT_EQ(px(x, row)[1], 0);
    EXPECT_EQ(px(x, row)[2], 0);
    EXPECT_EQ(px(x, row)[3], 255);
  }
  // The first four points lie one pixel outside each edge of the rectangle and the last two are
  // corners of the bitmap. Unpainted ground has to be fully transparent, not white.
  for (auto [x, row] : {std::pair{9, 25}, {40, 25}, {25, 19}, {25, 40}, {0, 0}, {99, 49}}) {
    EXPECT_EQ(px(x, row)[3], 0) << x << "," << row;
    EXPECT_EQ(px(x, row)[0], 0);
  }
}

TEST(BitmapImageRepPostScript, ReadsDOSBinaryEPSAndPlainPostScript) {
  if (!ghostscriptPresent()) GTEST_SKIP() << "gs is not installed";
  const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 30 20\n0 setgray 0 0 30 20 rectfill\n";
  // Header: magic, PostScript offset and length, no WMF or TIFF preview, no checksum.
  std::vector<uint8_t> dos = {0xC5, 0xD0, 0xD3, 0xC6, 30, 0, 0, 0};
  // The length goes in little-endian, like the offset 30 before it. Magic, offset and length take
  // 12 bytes, zeros fill up to 28, and two bytes of 0xff bring the header to the 30 that the
  // offset names.
  for (int i = 0; i < 4; ++i) dos.push_back(uint8_t(ps.size() >> (8 * i)));
  dos.resize(28, 0);
  dos.insert(dos.end(), {0xff, 0xff});
  dos.insert(dos.end(), ps.begin(), ps.end());
  auto rep = BitmapImageRep::imageRepWithPostScriptData(dos.data(), dos.size());
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->pixelsWide(), 30);
  EXPECT_EQ(rep->pixelsHigh(), 20);
  // The fourth byte is the alpha of the top left pixel. The drawing fills its whole box, so the
  // pixel has to be opaque. The script has no showpage, yet as an EPS it must still produce its
  // image.
  EXPECT_EQ(rep->bitmapData()[3], 255);

  const std::vector<uint8_t> page = text("%!PS\n0 0 1 setrgbcolor 0 0 72 72 rectfill showpage\n");
  auto whole = BitmapImageRep::imageRepWithPostScriptData(page.data(), page.size());
  ASSERT_TRUE(whole);
  EXPECT_GT(whole->pixelsWide(), 500);  // a page of the default paper
  // The square is drawn at the origin, which in PostScript is the lower left, so it is found in
  // the last row of the bitmap. A plain page without a bounding box is rendered at full size and
  // not cropped to what is painted.
  const uint8_t* corner = whole->bitmapData() + (whole->pixelsHigh() - 1) * whole->bytesPerRow();
  EXPECT_EQ(corner[2], 255);
  EXPECT_EQ(corner[3], 255);
}

TEST(BitmapImageRepPostScript, RefusesWhatItCannotOrMustNotRender) {
  // The cases fall into two groups: boxes that are missing, too small, too large or not numeric,
  // and input that yields no page. A plain program without showpage is refused, in contrast to the
  // EPS without one that is rendered above.
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"no bounding box", "%!PS-Adobe-3.0 EPSF-3.0\n0 0 10 10 rectfill\n"},
      {"box narrower than a point", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0.5 10\n"},
      {"empty box", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 10 10 10\n"},
      {"box of a billion points", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1000000 1000000\n"},
      {"box not numbers", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: a b c d\n"},
      {"not PostScript", "GIF89a"},
      {"PostScript that fails", "%!PS\n/undefinedthing load exec\n"},
      {"PostScript that paints no page", "%!PS\n0 0 10 10 rectfill\n"},
  };
  for (const auto& [name, ps] : inputs) {
    const std::vector<uint8_t> d = text(ps);
    EXPECT_FALSE(BitmapImageRep::imageRepWithPostScriptData(d.data(), d.size())) << name;
  }
  // The header names a PostScript section of 10 bytes at offset 65535, while the data ends at 40.
  // The section must be checked against the length of the data before its bytes are used.
  std::vector<uint8_t> dos = {0xC5, 0xD0, 0xD3, 0xC6, 0xff, 0xff, 0, 0, 10, 0, 0, 0};
  dos.resize(40, 0);
  EXPECT_FALSE(BitmapImageRep::imageRepWithPostScriptData(dos.data(), dos.size())) << "section outside the file";
}

TEST(BitmapImageRepPostScript, AnswersNothingWithoutGhostscript) {
  const std::vector<uint8_t> eps = text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n0 0 10 10 rectfill\n");
  // Declared outside the block so that the changed PATH covers the rendering alone and the result
  // can be checked afterwards. No Ghostscript is needed here, so there is no skip.
  std::optional<BitmapImageRep> rep;
  {
    testsupport::ScopedEnv path("PATH", "/nonexistent");
    rep = BitmapImageRep::imageRepWithPostScriptData(eps.data(), eps.size());
  }
  EXPECT_FALSE(rep);
}

namespace {

// The names and contents of the files in a folder.
std::map<std::string, std::vector<uint8_t>> folderContents(const std::string& dir) {
  // Hidden entries are included, so a leftover with a leading dot counts too. The map sorts by
  // name, which makes two listings comparable whatever order the folder returns them in.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const QString& name : QDir(QString::fromStdString(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    files[name.toStdString()] = fileBytes(dir + "/" + name.toStdString());
  return files;
}

}  // namespace

TEST(BitmapImageRepPostScript, LeavesTheTemporaryFolderAlone) {
  if (!ghostscriptPresent()) GTEST_SKIP() << "gs is not installed";
  const std::string tmp = testsupport::makeTempDir("gstmp");
  for (const char* name : {"victim.txt", "other.txt", "secret.txt"}) {
    QFile f(QString::fromStdString(tmp + "/" + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  const auto before = folderContents(tmp);
  // Each attempt that fails is skipped; reading the secret paints the page red.
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
                          "{ (" + tmp + "/written.txt) (w) file dup (pwned) writestring closefile } stopped pop\n"
                          "{ (" + tmp + "/victim.txt) deletefile } stopped pop\n"
                          "{ (" + tmp + "/other.txt) (" + tmp + "/renamed.txt) renamefile } stopped pop\n"
                          "{ (" + tmp + "/big.bin) (w) file 1000 { dup 65536 string writestring } repeat closefile }"
                          " stopped pop\n"
                          "0 setgray { (" + tmp + "/secret.txt) (r) file closefile 1 0 0 setrgbcolor } stopped pop\n"
                          "0 0 10 10 rectfill showpage\n";
  const std::vector<uint8_t> d = text(eps);
  std::optional<BitmapImageRep> rep;
  {
    // Temporary files of the run itself are led into the watched folder too, so the final
    // comparison also shows whether the rendering cleans up after itself.
    testsupport::ScopedEnv temporaryFolder("TMPDIR", tmp);
    rep = BitmapImageRep::imageRepWithPostScriptData(d.data(), d.size());
  }
  ASSERT_TRUE(rep);
  // Black means the read was refused, as the colour changes to red only after the file has been
  // opened. The alpha check that follows makes sure the square was painted at all, since an empty
  // page would have a zero here as well.
  EXPECT_EQ(rep->bitmapData()[0], 0) << "the secret was read";
  EXPECT_EQ(rep->bitmapData()[3], 255);
  EXPECT_EQ(folderContents(tmp), before);
}

TEST(BitmapImageRepPostScript, EndsRunsAtTheirLimits) {
  if (!ghostscriptPresent()) GTEST_SKIP() << "gs is not installed";
  // The limits are shared by the whole process, so the standard ones are kept here and put back at
  // the end; otherwise later renderings would run under the last case's values.
  const BitmapImageRep::PostScriptLimits standard = BitmapImageRep::postScriptLimits();
  const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n";
  const std::string loop = head + "{ } loop\n";
  // Random grey squares: a PNG of several kilobytes.
  const std::string noise = head + "0 1 49 { /y exch def 0 1 49 { /x exch def rand 255 mod 255 div setgray "
                                   "x 4 mul y 4 mul 4 4 rectfill } for } for showpage\n";
  struct Case {
    const char* name;
    const std::string& ps;
    BitmapImageRep::PostScriptLimits limits;
    bool renders;
    double atMostSeconds;
  };
  // Strings of 650 MB in all, held: past the address-space limit gs fails
  // to allocate and ends.
  const std::string hog = head + "/held 10000 array def 0 1 9999 { held exch 65000 string put } for\n"
                                 "0 0 10 10 rectfill showpage\n";
  // The limits are wall-clock milliseconds, CPU seconds and bytes of output. Each limited case
  // makes one of them tight and leaves the other times generous, so the loop with one CPU second
  // has a minute on the clock, and the one with 1500 ms has 60 CPU seconds. The last case repeats
  // the drawing under the standard limits to show that it is valid.
  const Case cases[] = {
      {"memory beyond the address-space limit", hog, standard, false, 20},
      {"endless loop, CPU limit", loop, {60000, 1, standard.fileBytes}, false, 10},
      {"endless loop, wall-clock limit", loop, {1500, 60, standard.fileBytes}, false, 5},
      {"output over the file limit", noise, {60000, 30, 1000}, false, 30},
      {"output within the limits", noise, standard, true, 30},
  };
  for (const Case& c : cases) {
    BitmapImageRep::setPostScriptLimits(c.limits);
    const std::vector<uint8_t> d = text(c.ps);
    QElapsedTimer clock;
    clock.start();
    auto rep = BitmapImageRep::imageRepWithPostScriptData(d.data(), d.size());
    EXPECT_EQ(bool(rep), c.renders) << c.name;
    EXPECT_LT(clock.elapsed(), c.atMostSeconds * 1000) << c.name;
  }
  BitmapImageRep::setPostScriptLimits(standard);
}

// A box whose page cannot pass the reader's cap (RGBA, a third of the
// bitmap cap: at most 9459 points square) is refused before gs runs; a `gs`
// that only notes it was started stands in for the real one.
TEST(BitmapImageRepPostScript, RefusesABoxPastTheCapBeforeGhostscriptRuns) {
  const std::string bin = testsupport::makeTempDir("fakegs");
  const std::string mark = bin + "/started";
  {
    QFile gs(QString::fromStdString(bin + "/gs"));
    ASSERT_TRUE(gs.open(QIODevice::WriteOnly));
    gs.write(("#!/bin/sh\ntouch '" + mark + "'\nexit 1\n").c_str());
    // Closed before it is made executable, so the script is completely on disk by the time it is
    // run.
    gs.close();
    gs.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const struct {
    const char* box;
    // With four bytes a pixel and the factor of three, 9400 squared comes to 1060320000 bytes and
    // 9500 squared to 1083000000, on either side of 2^30. The box from −8000 to 8000 shows that
    // the span counts and not the upper corner, and 1e300 that a number beyond any integer type is
    // handled before conversion.
    bool runs;
  } cases[] = {{"0 0 9400 9400", true}, {"0 0 9500 9500", false}, {"0 0 16000 16000", false},
               {"-8000 -8000 8000 8000", false}, {"0 0 100 89000000", false}, {"0 0 1e300 10", false}};
  testsupport::ScopedEnv path("PATH", bin + ":/usr/bin:/bin");
  for (const auto& c : cases) {
    // Removes the mark of the case before; left in place, it would make a refused box look as if
    // the program had run.
    QFile::remove(QString::fromStdString(mark));
    const std::vector<uint8_t> d = text(std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: ") + c.box + "\nshowpage\n");
    EXPECT_FALSE(BitmapImageRep::imageRepWithPostScriptData(d.data(), d.size())) << c.box;
    EXPECT_EQ(QFile::exists(QString::fromStdString(mark)), c.runs) << c.box;
  }
}

// On the main thread an installed wait runs while gs renders elsewhere: it
// sees the run end, or stops it.
TEST(BitmapImageRepPostScript, TheMainThreadWaitSeesTheRunEndOrStopsIt) {
  if (!ghostscriptPresent()) GTEST_SKIP() << "gs is not installed";
  struct Case {
    const char* name;
    std::string ps;
    bool stops;
    bool renders;
  };
  const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n";
  const Case cases[] = {{"a page", head + "0 0 20 10 rectfill showpage\n", false, true},
                        {"an endless loop, stopped", head + "{ } loop\n", true, false}};
  for (const Case& c : cases) {
    int waits = 0;
    bool endedInTheWait = false;
    std::thread::id waitThread;
    // The function receives two callbacks, one that tells whether the run has ended and one that
    // stops it. It captures local variables of this loop by reference, so it must be uninstalled
    // before they go out of scope.
    BitmapImageRep::setPostScriptWait([&](const std::function<bool()>& ended, const std::function<void()>& stop) {
      ++waits;
      waitThread = std::this_thread::get_id();
      QElapsedTimer clock;
      clock.start();
      // Polls every 10 ms and gives up after 20 seconds, so a run that does not end fails the test
      // instead of hanging it. In the stopping case stop is called again on each turn after 300 ms
      // until the run has ended, so repeated calls have to be harmless.
      while (!ended() && clock.elapsed() < 20000) {
        if (c.stops && clock.elapsed() > 300) stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      endedInTheWait = ended();
    });
    const std::vector<uint8_t> d = text(c.ps);
    QElapsedTimer clock;
    clock.start();
    const auto rep = BitmapImageRep::imageRepWithPostScriptData(d.data(), d.size());
    // Removed right after the rendering, before any check, because the captured variables live
    // only for this iteration.
    BitmapImageRep::setPostScriptWait(nullptr);
    // One rendering must call the wait once, on the calling thread. The time limit below applies
    // to the endless loop as well: it has to end soon after the stop, not at the limits of the
    // run.
    EXPECT_EQ(waits, 1) << c.name;
    EXPECT_EQ(waitThread, std::this_thread::get_id()) << c.name;
    EXPECT_TRUE(endedInTheWait) << c.name;
    EXPECT_EQ(bool(rep), c.renders) << c.name;
    EXPECT_LT(clock.elapsed(), 5000) << c.name;
  }
}

// --- files that change while they are read -----------------------------------

TEST(BitmapImageRepDamage, FilesChangedWhileReadGiveNothingOrAWholeImage) {
  const std::string dir = testsupport::makeTempDir("shrink");
  const std::string path = dir + "/image.tif", otherPath = dir + "/other.tif";
  const Layout rgb{"rgb 8", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false};
  ASSERT_TRUE(writeTiff(path, {rgb}, 256, 256));  // strips of several pages, directory at the end
  ASSERT_TRUE(writeTiff(otherPath, {rgb}, 16, 16));
  const std::vector<uint8_t> whole = fileBytes(path), other = fileBytes(otherPath);
  const auto original = fromData(whole), replacement = fromData(other);
  ASSERT_TRUE(original && replacement);
  auto writeFile = [](const std::string& to, const std::vector<uint8_t>& bytes) {
    QFile f(QString::fromStdString(to));  // truncates in place, as cp does
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  };
  // Compares the dimensions first; a difference ends the expression there, so the byte comparison
  // does not run over the smaller image. Both images come from the same RGB layout, so equal sizes
  // mean equal row lengths.
  auto sameImage = [](const BitmapImageRep& a, const BitmapImageRep& b) {
    return a.pixelsWide() == b.pixelsWide() && a.pixelsHigh() == b.pixelsHigh() &&
           std::memcmp(a.bitmapData(), b.bitmapData(), size_t(a.bytesPerRow()) * size_t(a.pixelsHigh())) == 0;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> contents;
    bool replaced;  // then the old or the new image may come back, never a mix
  };
  const Case cases[] = {
      {"emptied", {}, false},
      {"cut to its header", {whole.begin(), whole.begin() + 8}, false},
      {"cut in half", {whole.begin(), whole.begin() + long(whole.size() / 2)}, false},
      {"replaced by another image", other, true},
  };
  // Clears the hook when the test is left by any path, including a failed assertion. The hook
  // refers to locals of this test and would otherwise outlive them.
  struct Unhook {
    ~Unhook() { FileStamp::setOpenedHook(nullptr); }
  } unhook;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the full image for each case, since the case before left the file cut or replaced.
    writeFile(path, whole);
    FileStamp::setOpenedHook([&](const std::string& opened) {
      // The hook reports the path that was opened, and the contents are swapped at that moment,
      // between opening and reading. This puts the change at a fixed point instead of leaving it
      // to a race between threads.
      if (opened == path) writeFile(path, c.contents);
    });
    const auto read = BitmapImageRep::imageRepWithContentsOfFile(path);
    FileStamp::setOpenedHook(nullptr);
    // Cut files must give nothing. For the replaced file three outcomes are accepted: nothing, the
    // old image or the new one, since each of them is consistent in itself.
    if (!c.replaced) {
      EXPECT_FALSE(read);
    } else if (read) {
      EXPECT_TRUE(sameImage(*read, *original) || sameImage(*read, *replacement));
    }
  }
}

namespace {

// The process's peak resident memory in kilobytes since the last reset.
long peakResidentKB() {
  // Takes the high-water mark from Linux's process status, in a line such as "VmHWM: 1234 kB". The
  // name is cut off, the blanks are trimmed and the first word is the number. The answer is −1
  // when the file or the line is missing.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

bool resetPeakResident() {
  // Writing 5 to this Linux file sets the peak back to the current resident size. Without that the
  // peak of earlier tests would hide the growth to be measured. False means the file could not be
  // written, and the caller then skips the measurement.
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A complete, valid PNG of black RGB pixels, deflated row by row: a few
// hundred kilobytes for any size.
std::vector<uint8_t> blackPNG(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Appends one chunk: length, type, body and checksum. The length counts the body alone, while
  // the checksum covers type and body, hence the start at + 4 and the 4 extra bytes. Space for the
  // first two fields is reserved first and filled in afterwards.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
    const size_t at = png.size();
    png.resize(at + 8);
    put32be(png, at, uint32_t(body.size()));
    std::memcpy(png.data() + at + 4, type, 4);
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = crc32(png.data() + at + 4, body.size() + 4);
    png.resize(png.size() + 4);
    put32be(png, png.size() - 4, crc);
  };
  // The 13 bytes of IHDR. Those not set below stay zero, which selects the standard compression
  // and filtering and no interlacing.
  std::vector<uint8_t> header(13, 0);
  put32be(header, 0, width);
  put32be(header, 4, height);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  chunk("IHDR", header);
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);  // runs of zeros: quick and small
  // One row is a filter byte and three bytes for each pixel, all zero: no filter, black. The same
  // buffer is fed for each row, so even a huge image needs no more memory here than a row and its
  // compressed output.
  std::vector<uint8_t> row(1 + size_t(width) * 3, 0), out(1 << 16), idat;
  // Runs one turn more than there are rows. The last turn supplies no input and asks zlib to
  // finish, which writes out what it still holds and the end of the stream.
  for (uint32_t y = 0; y <= height; ++y) {
    z.next_in = row.data();
    z.avail_in = y < height ? uInt(row.size()) : 0;
    const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", idat);
  chunk("IEND", {});
  return png;
}

}  // namespace

TEST(BitmapImageRepDamage, ClaimedSizesBeyondTheCapAreRefusedBeforeDecoding) {
  const std::vector<uint8_t> small = blackPNG(300, 200);
  const auto read = fromData(small);
  ASSERT_TRUE(read);  // the hand-made file itself is sound
  EXPECT_EQ(read->pixelsWide(), 300);

  // Decoded, converted and copied into a bitmap, it would hold three times the cap at once.
  const std::vector<uint8_t> huge = blackPNG(16000, 16000);
  EXPECT_LT(huge.size(), size_t(4) << 20);
  if (!resetPeakResident()) GTEST_SKIP() << "the peak memory cannot be reset here";
  const long before = peakResidentKB();
  EXPECT_FALSE(fromData(huge));
  // Growth of less than 256 MB, against 768 MB for the pixels alone, shows that the image was
  // refused from its header and not after decoding.
  EXPECT_LT(peakResidentKB() - before, 256 * 1024) << "kilobytes at the peak";
  // Qt states its limit in megabytes, so the cap in bytes is shifted by 20 before the two are
  // compared.
  EXPECT_LE(QImageReader::allocationLimit(), int(BitmapImageRep::kMaxBytes >> 20));

  // A GIF announces an indexed screen a quarter of the size it decodes into.
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0x0a, 0x80, 0, 0,
                              0, 0, 0, 0xff, 0xff, 0xff,                                   // two colours
                              ',', 0, 0, 0, 0, 3, 0, 2, 0, 0,                              // a 3 x 2 image on a huge screen
                              2, 1, 0x2c, 0, ';'};                                         // clear, end
  // Resets the peak again, so what the PNG needed is not counted for the GIF.
  resetPeakResident();
  const long beforeGIF = peakResidentKB();
  EXPECT_FALSE(fromData(gif));
  EXPECT_LT(peakResidentKB() - beforeGIF, 400 * 1024) << "kilobytes at the peak";
}
