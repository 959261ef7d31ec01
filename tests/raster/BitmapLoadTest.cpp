// HVBitmap: its geometry cache, compaction of padded pixels, and the
// loaders (files, data, pasteboard, EPS), read back through the row
// functions and made as a subclass when asked.
#include "platform/Color.h"
#include "platform/GifFixture.h"
#include "platform/Pasteboard.h"
#include "platform/TiffFixtures.h"
#include "raster/HVBitmap.h"
#include "raster/PixelRow.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

using namespace tifffixtures;

namespace {

// A subclass as OBitmap is one: loaders, copies and compacted copies make it.
class TestBitmap : public HVBitmap {
 public:
  using HVBitmap::HVBitmap;

 protected:
  // The rep is moved into the new object, so the caller must not use it afterwards. A plain
  // HVBitmap returned here would make the casts to TestBitmap below fail.
  std::shared_ptr<HVBitmap> bitmapOfSameClass(BitmapImageRep&& rep) const override {
    return std::make_shared<TestBitmap>(std::move(rep));
  }
};

// Tests that render PostScript ask this first and skip themselves where no gs is found on the
// search path.
bool ghostscriptPresent() { return !QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty(); }

// The temporary stream is closed at the end of the statement, so the file is complete before a
// loader opens it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Draws one blue rectangle, 30 × 20 points with its corner at (10, 10), on a page of 100 × 50
// points. Nothing paints the background, so it should load as transparent.
const char* kEPS =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n%%EndComments\n"
    "0 0 1 setrgbcolor 10 10 30 20 rectfill\nshowpage\n";

// A meshed 8-bit RGB bitmap of 32 bits per pixel: R, G, B and a pad byte.
std::shared_ptr<HVBitmap> paddedRGB(int w, int h) {
  // A bytesPerRow of 0 leaves the row length to be derived: 5 pixels of 32 bits take 20 bytes.
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, w, h, 8, 3, false, false, NSCalibratedRGBColorSpace, 0, 32);
  // The pad bytes get values from the pattern too, so a compaction that picked one up as a colour
  // would be noticed.
  for (int i = 0; i < b->bytesPerRow() * h; ++i) b->bitmapData()[i] = uint8_t(i * 7);
  return b;
}

}  // namespace

TEST(HVBitmap, OverAlphaTableHoldsWhatRemainsUnderACoveringAlpha) {
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(overAlphaTable[255 * 256 + v], 0);
    EXPECT_EQ(overAlphaTable[0 * 256 + v], v);
  }
  EXPECT_EQ(overAlphaTable[128 * 256 + 255], 127);
  // An entry at alpha · 256 + v is v · (255 - alpha) / 255, cut to a whole number: 200 · 155 / 255
  // gives 121.
  EXPECT_EQ(overAlphaTable[100 * 256 + 200], 200 * 155 / 255);
}

TEST(HVBitmap, SetupCachesTheGeometryWithRowsCountedFromTheBottom) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 5, 4, 8, 4, true, true, NSDeviceRGBColorSpace, 8);
  ASSERT_TRUE(b);
  // Creating the bitmap does not fill the cache; setupBitmap has to run before the cached values
  // are read.
  EXPECT_FALSE(b->initialized());
  b->setupBitmap();
  const HVBitmap::Cache& c = b->cache();
  EXPECT_TRUE(c.initialized);
  // The row length is the 8 bytes asked for, not the 5 that the pixels of one plane need.
  EXPECT_EQ(c.bpr, 8);
  EXPECT_EQ(c.bps, 8);
  EXPECT_EQ(c.spp, 4);
  // In a planar bitmap a pixel takes one sample in a plane, so this is 8 although there are four
  // samples.
  EXPECT_EQ(c.bpp, 8);
  EXPECT_EQ(c.pixelsWide, 5);
  EXPECT_EQ(c.pixelsHigh, 4);
  EXPECT_TRUE(c.alpha);
  EXPECT_TRUE(c.planar);
  EXPECT_EQ(c.space, NSDeviceRGBColorSpace);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(c.data[p], b->planes()[p]);
  // The cache has room for five planes, and the one not used is null.
  EXPECT_EQ(c.data[4], nullptr);
  // Entry y is the byte offset of the row y steps above the bottom, (4 - 1 - y) · 8, so the bottom
  // row starts at byte 24.
  EXPECT_EQ(c.scanline, (std::vector<int>{24, 16, 8, 0}));
}

TEST(HVBitmap, ACopyOwnsItsPixelsAndBuildsItsOwnCache) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 3, 2, 8, 3, false, false, NSCalibratedRGBColorSpace);
  b->bitmapData()[0] = 42;
  b->setupBitmap();
  std::shared_ptr<HVBitmap> copy = b->copy();
  ASSERT_TRUE(copy);
  // The cache holds pointers to the pixels, so a copied cache would lead back into the original's
  // memory; the copy starts without one.
  EXPECT_FALSE(copy->initialized());
  EXPECT_NE(copy->bitmapData(), b->bitmapData());
  EXPECT_EQ(copy->bitmapData()[0], 42);
  copy->setupBitmap();
  EXPECT_EQ(copy->cache().data[0], copy->bitmapData());
  // Changing the original after the copy shows that the two share no pixels.
  b->bitmapData()[0] = 1;
  EXPECT_EQ(copy->bitmapData()[0], 42);
}

TEST(HVBitmap, KeepsTheReferenceObjectAsLongAsItLives) {
  auto owner = std::make_shared<std::vector<unsigned char>>(4 * 4 * 2, 0);
  std::weak_ptr<std::vector<unsigned char>> watch = owner;
  // The remaining four pointers are null, as a meshed bitmap needs only the first.
  unsigned char* planes[5] = {owner->data()};
  auto b = HVBitmap::initWithBitmapDataPlanes(planes, 4, 2, 8, 4, true, false, NSCalibratedRGBColorSpace, 16, 32,
                                              owner);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bitmapData(), owner->data());
  // The bitmap works directly on the vector's memory, so from here on its reference is what keeps
  // the pixels alive.
  owner.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_FALSE(b->copy()->referenceObject());  // the copy has pixels of its own
  b.reset();
  // The vector goes away together with the bitmap, so nothing else may hold a reference to it.
  EXPECT_TRUE(watch.expired());

  // RGB with alpha makes four samples, so asking for five gives a null pointer and no bitmap.
  EXPECT_FALSE(HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 2, 8, 5, true, false, NSCalibratedRGBColorSpace));
}

TEST(HVBitmap, CompactsPaddedPixels) {
  auto padded = paddedRGB(5, 3);
  ASSERT_TRUE(padded->canCompact());
  std::shared_ptr<HVBitmap> packed = HVBitmap::compactedBitmap(padded);
  ASSERT_TRUE(packed);
  // Compaction answers a new object here and leaves the padded bitmap as it was, which the pixel
  // comparison below depends on.
  EXPECT_NE(packed, padded);
  EXPECT_FALSE(packed->canCompact());
  EXPECT_EQ(packed->bitsPerPixel(), 24);
  // Five pixels of three bytes make 15 bytes, so the row itself has no padding either.
  EXPECT_EQ(packed->bytesPerRow(), 15);
  EXPECT_EQ(packed->samplesPerPixel(), 3);
  EXPECT_FALSE(packed->hasAlpha());
  EXPECT_EQ(packed->size(), padded->size());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(packed->bitmapData()[y * 15 + 3 * x + c], padded->bitmapData()[y * 20 + 4 * x + c]);

  // A packed bitmap is answered itself.
  EXPECT_EQ(HVBitmap::compactedBitmap(packed), packed);

  // 4-bit grey + alpha in 16 bits: the first 8 bits of each pixel are kept.
  auto wide = HVBitmap::initWithBitmapDataPlanes(nullptr, 3, 1, 4, 2, true, false, NSCalibratedWhiteColorSpace, 0, 16);
  // Each pixel is two bytes, and the 0xFF is the padding half that has to disappear.
  const unsigned char src[] = {0xA5, 0xFF, 0x3C, 0xFF, 0x71, 0xFF};
  std::memcpy(wide->bitmapData(), src, 6);
  auto narrow = HVBitmap::compactedBitmap(wide);
  EXPECT_EQ(narrow->bitsPerPixel(), 8);
  EXPECT_EQ(std::vector<unsigned char>(narrow->bitmapData(), narrow->bitmapData() + 3),
            (std::vector<unsigned char>{0xA5, 0x3C, 0x71}));

  // 72 bits a pixel at 8 bits a sample: the rows are taken as packed already.
  auto odd = HVBitmap::initWithBitmapDataPlanes(nullptr, 2, 2, 8, 4, true, false, NSCalibratedRGBColorSpace, 18, 72);
  // The bytes count up from 0, so a value in the result tells which source byte it came from.
  for (int i = 0; i < 36; ++i) odd->bitmapData()[i] = uint8_t(i);
  auto fixed = HVBitmap::compactedBitmap(odd);
  EXPECT_EQ(fixed->bitsPerPixel(), 32);
  EXPECT_EQ(fixed->bytesPerRow(), 8);
  // Byte 7 ends the second packed pixel. Stepping by the stated 9 bytes a pixel would have put 12
  // here.
  EXPECT_EQ(fixed->bitmapData()[7], 7);
  // The second row starts at source byte 18, because the row length of the source is still
  // respected.
  EXPECT_EQ(fixed->bitmapData()[8], 18);
}

TEST(HVBitmap, LoadersCopiesAndCompactedCopiesKeepTheSubclass) {
  const std::string path = testsupport::makeTempDir("sub") + "/rgb.tif";
  ASSERT_TRUE(writeTiff(path, {{"rgb", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false}}, 4, 3));
  std::shared_ptr<TestBitmap> b = HVBitmap::imageRepWithContentsOfFile<TestBitmap>(path);
  ASSERT_TRUE(b);
  EXPECT_TRUE(std::dynamic_pointer_cast<TestBitmap>(b->copy()));
  std::vector<std::shared_ptr<TestBitmap>> all = HVBitmap::imageRepsWithContentsOfFile<TestBitmap>(path);
  // The count is asserted first because a list of another length would mean the file was not read
  // as one image.
  ASSERT_EQ(all.size(), 1u);
  const std::vector<uint8_t> bytes = fileBytes(path);
  EXPECT_TRUE((HVBitmap::imageRepWithData<TestBitmap>(bytes)));
  EXPECT_EQ(HVBitmap::imageRepsWithData<TestBitmap>(bytes).size(), 1u);

  auto padded = HVBitmap::initWithBitmapDataPlanes<TestBitmap>(nullptr, 2, 2, 8, 3, false, false,
                                                               NSCalibratedRGBColorSpace, 0, 32);
  std::shared_ptr<TestBitmap> packed = HVBitmap::compactedBitmap(padded);
  ASSERT_TRUE(packed);
  // The static type is already TestBitmap; copying once more checks that the packed object passes
  // its class on.
  EXPECT_TRUE(std::dynamic_pointer_cast<TestBitmap>(packed->copy()));
  EXPECT_TRUE(std::dynamic_pointer_cast<TestBitmap>(padded->compactedBitmap()));
}

TEST(HVBitmap, LoadsAnRGBFileWithAPadSampleAsPacked24Bit) {
  const Layout l{"rgb + pad", PHOTOMETRIC_RGB, 8, 4, kUnspecified, false};
  const std::string path = testsupport::makeTempDir("pad") + "/p.tif";
  const int w = 7, h = 3;
  // The file holds the same image twice, so the loaders that answer lists must give two bitmaps.
  ASSERT_TRUE(writeTiff(path, {l, l}, w, h));
  const std::vector<uint8_t> bytes = fileBytes(path);
  std::vector<std::shared_ptr<HVBitmap>> all = HVBitmap::imageRepsWithContentsOfFile(path);
  std::vector<std::shared_ptr<HVBitmap>> fromData = HVBitmap::imageRepsWithData(bytes);
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(fromData.size(), 2u);
  // Single, list, file and data loaders must agree, and the second image of each list is checked
  // along with the first.
  for (const auto& b : {HVBitmap::imageRepWithContentsOfFile(path), HVBitmap::imageRepWithData(bytes),
                        HVBitmap::initWithData(bytes), HVBitmap::imageRepWithTIFFData(bytes.data(), bytes.size()),
                        all[1], fromData[1]}) {
    ASSERT_TRUE(b);
    // The file stores four samples of 8 bits, so 24 bits show that the loader has already dropped
    // the pad sample.
    EXPECT_EQ(b->bitsPerPixel(), 24);
    EXPECT_EQ(b->samplesPerPixel(), 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(b->bitmapData()[y * b->bytesPerRow() + 3 * x + c], sampleValue(l, x, y, c));
  }
}

TEST(HVBitmap, PathsThatAreNoImageFileAnswerNothing) {
  const std::string dir = testsupport::makeTempDir("paths");
  EXPECT_FALSE(HVBitmap::imageRepWithContentsOfFile(dir + "/none.tif"));
  EXPECT_TRUE(HVBitmap::imageRepsWithContentsOfFile(dir + "/none.tif").empty());
  EXPECT_FALSE(HVBitmap::imageRepWithContentsOfFile(dir));
  EXPECT_FALSE(HVBitmap::imageRepWithContentsOfFile(""));
  const std::string fifo = dir + "/fifo";
  // Nothing writes to this pipe, so an ordinary open for reading would wait for ever and hang the
  // test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(HVBitmap::imageRepWithContentsOfFile(fifo));  // and does not block
  EXPECT_TRUE(HVBitmap::imageRepsWithContentsOfFile(fifo).empty());
  writeFile(dir + "/text.tif", "just some words, no image at all");
  EXPECT_FALSE(HVBitmap::imageRepWithContentsOfFile(dir + "/text.tif"));
  const std::string locked = dir + "/locked.tif";
  ASSERT_TRUE(writeTiff(locked, {{"grey", PHOTOMETRIC_MINISBLACK, 8, 1, kNoExtra, false}}, 2, 2));
  ::chmod(locked.c_str(), 0);
  if (::access(locked.c_str(), R_OK) != 0) {  // not when running as root
    EXPECT_FALSE(HVBitmap::imageRepWithContentsOfFile(locked));
  }
}

TEST(HVBitmap, ExpandsALeadingTilde) {
  const std::string home = QDir::homePath().toStdString();
  // The file is written to the directory Qt reports as home, and the tilde path has to lead to the
  // same place.
  ASSERT_TRUE(writeTiff(home + "/tilde.tif", {{"grey", PHOTOMETRIC_MINISBLACK, 8, 1, kNoExtra, false}}, 3, 2));
  auto b = HVBitmap::imageRepWithContentsOfFile("~/tilde.tif");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->pixelsWide(), 3);
}

TEST(HVBitmap, LoadsEPSFilesRenderedAtOnePixelPerPoint) {
  if (!ghostscriptPresent()) GTEST_SKIP() << "gs is not installed";
  const std::string path = testsupport::makeTempDir("eps") + "/box.eps";
  writeFile(path, kEPS);
  // The general loader must recognise the EPS file by itself and give the same result as the
  // dedicated one.
  for (const auto& b : {HVBitmap::imageRepWithContentsOfFile(path), HVBitmap::bitmapFromEPSFile(path)}) {
    ASSERT_TRUE(b);
    EXPECT_EQ(b->pixelsWide(), 100);
    EXPECT_EQ(b->pixelsHigh(), 50);
    EXPECT_EQ(b->size(), QSizeF(100, 50));
    b->setupBitmap();
    const HVBitmap::Cache& c = b->cache();
    // The row function counts from the top, so y = 15 becomes row 50 - 1 - 15 = 34.
    RGBAPixel row[100];
    // y = 15 from the bottom lies inside the rectangle (x 10..39, y 10..29).
    HVGetRowRGBA(c.data, row, 0, c.pixelsHigh - 1 - 15, 100, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
    // The rectangle's edges fall on pixel borders: columns 10 to 39 are fully covered and their
    // neighbours 9 and 40 stay empty, with no partial alpha.
    EXPECT_EQ(row[9].a, 0);
    EXPECT_EQ(row[10].b, 255);
    EXPECT_EQ(row[10].r, 0);
    EXPECT_EQ(row[10].a, 255);
    EXPECT_EQ(row[39].a, 255);
    EXPECT_EQ(row[40].a, 0);
  }
  std::vector<std::shared_ptr<HVBitmap>> all = HVBitmap::imageRepsWithContentsOfFile(path);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->pixelsWide(), 100);
}

TEST(HVBitmap, ReadsThePasteboardsTIFFElseItsPostScript) {
  const std::string path = testsupport::makeTempDir("pb") + "/g.tif";
  ASSERT_TRUE(writeTiff(path, {{"grey", PHOTOMETRIC_MINISBLACK, 8, 1, kNoExtra, false}}, 6, 4));
  const std::vector<uint8_t> tiff = fileBytes(path);
  QMimeData both;
  both.setData(QStringLiteral("image/tiff"), QByteArray(reinterpret_cast<const char*>(tiff.data()), qsizetype(tiff.size())));
  both.setData(QStringLiteral("application/postscript"), QByteArray(kEPS));
  auto b = HVBitmap::imageRepWithPasteboard(&both);
  ASSERT_TRUE(b);
  // A width of 6 shows that the TIFF was chosen, since the PostScript would have come out 100
  // pixels wide.
  EXPECT_EQ(b->pixelsWide(), 6);

  QMimeData text;
  text.setText(QStringLiteral("hello"));
  EXPECT_FALSE(HVBitmap::imageRepWithPasteboard(&text));
  EXPECT_FALSE(HVBitmap::imageRepWithPasteboard(nullptr));
  QMimeData badTIFF;
  // The explicit length of 11 is needed because the text contains a zero byte, at which the array
  // would otherwise end.
  badTIFF.setData(QStringLiteral("image/tiff"), QByteArray("II*\0garbage", 11));
  EXPECT_FALSE(HVBitmap::imageRepWithPasteboard(&badTIFF));

  // The skip comes this late so that the checks above, which need no gs, run on machines without
  // it.
  if (!ghostscriptPresent()) GTEST_SKIP() << "gs is not installed";
  QMimeData ps;
  ps.setData(QStringLiteral("application/postscript"), QByteArray(kEPS));
  auto rendered = HVBitmap::imageRepWithPasteboard<TestBitmap>(&ps);
  ASSERT_TRUE(rendered);
  EXPECT_EQ(rendered->pixelsWide(), 100);
}

TEST(HVBitmap, ReadsEveryImageThePlatformReadsFromAPasteboardThroughTheCappedReaders) {
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 255));
  auto encoded = [&](const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return buffer.data();
  };
  std::vector<uint8_t> palette(768, 0);
  palette[2] = 255;  // index 0 is blue
  // The frame needs 5 · 3 = 15 indices, all 0, so the whole image has the first palette colour.
  const std::vector<uint8_t> gif = giffixture::write(palette, {{5, 3, std::vector<uint8_t>(15, 0)}});
  const struct {
    const char* type;
    QByteArray bytes;
  } cases[] = {
      {"image/png", encoded("png")},
      {"image/jpeg", encoded("jpeg")},
      {"image/bmp", encoded("bmp")},
      {"image/gif", QByteArray(reinterpret_cast<const char*>(gif.data()), qsizetype(gif.size()))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_TRUE(HVBitmap::canInitWithPasteboardTypes({c.type}));
    // Dropped: the drag's contents as Qt has them.
    QMimeData dropped;
    dropped.setData(QString::fromLatin1(c.type), c.bytes);
    // Pasted: the process's own pasteboard, read as the clipboard is.
    Pasteboard pasted;
    // The type is declared before its data is stored under it.
    pasted.declareTypes({c.type}, nullptr);
    pasted.setData(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), c.type);
    for (const std::shared_ptr<HVBitmap>& b :
         {HVBitmap::imageRepWithPasteboard(&dropped), HVBitmap::imageRepWithPasteboard(pasted)}) {
      ASSERT_TRUE(b);
      EXPECT_EQ(b->pixelsWide(), 5);
      EXPECT_EQ(b->pixelsHigh(), 3);
      RGBAPixel row[5];
      HVGetRowRGBA(b->planes(), row, 0, 1, 5, b->bytesPerRow(), b->bitsPerSample(), b->samplesPerPixel(),
                   b->colorSpaceName(), b->isPlanar(), b->hasAlpha());
      // Limits replace exact values because JPEG is lossy and may shift the pure blue a little.
      EXPECT_GT(row[2].b, 230);
      EXPECT_LT(row[2].r, 25);
    }
  }
  // Qt's own decoded image data.
  QMimeData qtImage;
  // No encoded bytes are offered here, so the bitmap has to be made from the decoded image itself.
  qtImage.setImageData(image);
  EXPECT_TRUE(HVBitmap::canInitWithPasteboardTypes({QtImagePboardType}));
  auto fromImage = HVBitmap::imageRepWithPasteboard(&qtImage);
  ASSERT_TRUE(fromImage);
  EXPECT_EQ(fromImage->pixelsWide(), 5);

  // A GIF whose screen announces 60000 × 60000 is refused by the same cap as a file.
  std::vector<uint8_t> bomb = gif;
  // A GIF keeps its screen width and height in bytes 6 to 9, low byte first: 60000 is 0xEA60,
  // stored as 0x60, 0xEA. The frame stays 5 × 3, so only the announced size can cause the refusal.
  bomb[6] = bomb[8] = uint8_t(60000 & 0xff);
  bomb[7] = bomb[9] = uint8_t(60000 >> 8);
  QMimeData hostile;
  hostile.setData(QStringLiteral("image/gif"), QByteArray(reinterpret_cast<const char*>(bomb.data()), qsizetype(bomb.size())));
  EXPECT_FALSE(HVBitmap::imageRepWithPasteboard(&hostile));

  for (const char* type : {"text/plain", "text/uri-list", "application/octet-stream"})
    EXPECT_FALSE(HVBitmap::canInitWithPasteboardTypes({type})) << type;
}

TEST(HVBitmap, MakesBitmapsFromImagesAndImageData) {
  QImage image(4, 2, QImage::Format_ARGB32);
  image.fill(qRgba(200, 100, 50, 128));
  auto b = HVBitmap::bitmapFromImage(image);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->samplesPerPixel(), 4);
  b->setupBitmap();
  const HVBitmap::Cache& c = b->cache();
  RGBAPixel px[4];
  HVGetRowRGBA(c.data, px, 0, 1, 4, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
  // Premultiplying loses a little: 200 · 128 / 255 gives 100, and 100 · 255 / 128 comes back as
  // 199. Alpha is not scaled and must match exactly.
  EXPECT_NEAR(px[3].r, 200, 2);
  EXPECT_NEAR(px[3].g, 100, 2);
  EXPECT_EQ(px[3].a, 128);

  const std::vector<uint8_t> png = testsupport::encodeWithQt(image, "png");
  EXPECT_TRUE(HVBitmap::imageRepWithData(png));
  EXPECT_TRUE(HVBitmap::canInitWithData(png.data(), png.size()));
  // The first four bytes are a valid little-endian TIFF signature, but the directory offset after
  // them, 0x04030201, points far beyond the nine bytes. A matching signature alone must not be
  // accepted.
  const std::vector<uint8_t> junk = {'I', 'I', 42, 0, 1, 2, 3, 4, 5};
  EXPECT_FALSE(HVBitmap::canInitWithData(junk.data(), junk.size()));
  EXPECT_FALSE(HVBitmap::imageRepWithData(junk));
  EXPECT_TRUE(HVBitmap::imageRepsWithData(junk).empty());
}

TEST(HVBitmap, ListsItsFileTypesEndingWithTheKodakAndUpperCaseTypes) {
  const std::vector<std::string> types = HVBitmap::imageUnfilteredFileTypes();
  // At least five entries are required before the test steps back five from the end.
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(types.end() - 5, types.end()),
            (std::vector<std::string>{"kif", "KIF", "kiff", "KIFF", "TIF"}));
  for (const char* t : {"tiff", "tif", "png", "jpg", "gif", "bmp", "eps"})
    EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t;
  EXPECT_EQ(HVBitmap::imageFileTypes(), types);
}

// The row functions over loaded bitmaps answer the straight colours written.
TEST(HVBitmapRows, LoadedBitmapsReadBackTheWrittenColours) {
  // The table varies sample width, byte order, planes, compression, tiling, alpha and colour
  // model, so that the row functions meet many storage forms.
  const Layout layouts[] = {
      {"grey 1", PHOTOMETRIC_MINISBLACK, 1, 1, kNoExtra, false},
      {"grey 4", PHOTOMETRIC_MINISBLACK, 4, 1, kNoExtra, false},
      {"grey 16 big-endian", PHOTOMETRIC_MINISBLACK, 16, 1, kNoExtra, false, COMPRESSION_NONE, false, true},
      {"min-is-white 1", PHOTOMETRIC_MINISWHITE, 1, 1, kNoExtra, false},
      {"min-is-white 8", PHOTOMETRIC_MINISWHITE, 8, 1, kNoExtra, false},
      {"grey+alpha 8 unassociated planar", PHOTOMETRIC_MINISBLACK, 8, 2, kUnassociated, true},
      {"rgb 8", PHOTOMETRIC_RGB, 8, 3, kNoExtra, false, COMPRESSION_LZW},
      {"rgb 2 planar", PHOTOMETRIC_RGB, 2, 3, kNoExtra, true},
      {"rgb 16", PHOTOMETRIC_RGB, 16, 3, kNoExtra, false},
      {"rgba 8 unassociated", PHOTOMETRIC_RGB, 8, 4, kUnassociated, false},
      {"rgba 8 unassociated tiled", PHOTOMETRIC_RGB, 8, 4, kUnassociated, false, COMPRESSION_PACKBITS, true},
      {"rgba 16 unassociated planar", PHOTOMETRIC_RGB, 16, 4, kUnassociated, true},
      {"cmyk 8", PHOTOMETRIC_SEPARATED, 8, 4, kNoExtra, false},
      {"cmyka 8 unassociated planar", PHOTOMETRIC_SEPARATED, 8, 5, kUnassociated, true},
  };
  const std::string dir = testsupport::makeTempDir("rows");
  // A width of 23 leaves the last byte of a row partly used at 1, 2 and 4 bits a sample, where an
  // error in the row length would show.
  const int w = 23, h = 5;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    // The same path is written anew for each layout, so a loaded bitmap must not depend on the
    // file afterwards.
    const std::string path = dir + "/r.tif";
    ASSERT_TRUE(writeTiff(path, {l}, w, h));
    std::shared_ptr<HVBitmap> b = HVBitmap::imageRepWithContentsOfFile(path);
    ASSERT_TRUE(b);
    b->setupBitmap();
    const HVBitmap::Cache& c = b->cache();
    const int comps = colourComponents(l.photometric);
    const bool alpha = l.extra == kUnassociated || l.extra == kAssociated;
    // This is the largest sample value, 15 at 4 bits. A sample of 9 then widens to 9 · 255 / 15 =
    // 153.
    const unsigned max = (1u << l.bps) - 1;
    // 16-bit samples read through their high byte; narrower ones widen.
    auto eight = [&](unsigned v) { return l.bps == 16 ? int(v >> 8) : int(v * 255 / max); };
    for (int y = 0; y < h; ++y) {
      // Five places are kept for a pixel so that CMYK with alpha fits; RGB leaves the fifth
      // unused.
      std::vector<int> got(size_t(w) * 5);
      if (comps == 4) {
        std::vector<CMYKAPixel> px(static_cast<size_t>(w));
        HVGetRowCMYKA(c.data, px.data(), 0, y, w, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
        // The pixel is read as an array starting at its member c, so its five members have to lie
        // side by side in this order.
        for (int x = 0; x < w; ++x)
          for (int k = 0; k < 5; ++k) got[size_t(5 * x + k)] = (&px[size_t(x)].c)[k];
      } else {
        std::vector<RGBAPixel> px(static_cast<size_t>(w));
        HVGetRowRGBA(c.data, px.data(), 0, y, w, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
        for (int x = 0; x < w; ++x)
          for (int k = 0; k < 4; ++k) got[size_t(5 * x + k)] = (&px[size_t(x)].r)[k];
      }
      for (int x = 0; x < w; ++x) {
        // The alpha sample follows the colours, so its index equals their number; a layout without
        // alpha counts as opaque.
        const int a = alpha ? eight(sampleValue(l, x, y, comps)) : 255;
        const int outputs = comps == 4 ? 4 : 3;
        for (int k = 0; k < outputs; ++k) {
          // Grey has one component, which must appear in all three colour outputs.
          int want = eight(sampleValue(l, x, y, comps == 1 ? 0 : k));
          // Where 0 means white the loader has to invert: a widened sample of 0 is expected as
          // 255.
          if (l.photometric == PHOTOMETRIC_MINISWHITE) want = 255 - want;
          // Under alpha 0 the premultiplied colour is 0, so the written colour cannot be
          // recovered.
          if (a == 0) want = 0;
          // Premultiplied storage loses up to 255 / (2a) in each colour.
          const int slack = a == 255 || a == 0 ? 0 : 255 / a + 1;
          ASSERT_NEAR(got[size_t(5 * x + k)], want, slack) << "pixel " << x << " row " << y << " component " << k;
        }
        // Alpha has no slack, and it sits in place 4 after CMYK but in place 3 after RGB.
        ASSERT_EQ(got[size_t(5 * x + (comps == 4 ? 4 : 3))], a) << "alpha of pixel " << x << " row " << y;
      }
    }
  }
}
