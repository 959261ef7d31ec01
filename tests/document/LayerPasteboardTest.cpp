// One layer copied to a pasteboard: TIFF, position and document written
// lazily, before the document changes, or before the layer goes.
#include <gtest/gtest.h>

#include <clocale>

#include "LayerFixtures.h"
#include "platform/NotificationCenter.h"

using namespace layertest;

namespace {

// A layer promises its data itself here: Layer::pbOwner() names the one layer whose promise is
// still open and turns null once the data is written or the promise is void.
class LayerCopy : public LayerTestBase {
 protected:
  void mayChange(FakeDocument& d) { NotificationCenter::defaultCenter().postNotificationName("MayChange", d.document()); }

  // The layer as another reader would paste it: the TIFF's pixels, centred
  // on the position.
  std::shared_ptr<Layer> paste(Pasteboard& pb) {
    // These requests fulfil a promise still open, so calling paste can itself end it. Tests that
    // look at the owner do so before pasting.
    auto tiff = pb.dataForType(NSTIFFPboardType);
    auto position = pb.stringForType(LayerPositionType);
    if (!tiff || !position) return nullptr;
    const size_t slash = position->find('/');
    if (slash == std::string::npos) return nullptr;
    // The text is "x/y" in points, so "12.5/7.25" gives (12.5, 7.25). std::stod follows the C
    // locale in force, so paste needs one with a decimal point.
    const QPointF center(std::stod(position->substr(0, slash)), std::stod(position->substr(slash + 1)));
    return Layer::initWithBitmap(OBitmap::imageRepWithData(*tiff), nullptr, center);
  }

  FakeDocument doc{"/p/photo.tiff", 0, QRectF(0, 0, 200, 200), 42};
  FakeDocument other{"/p/other.tiff", 0, QRectF(0, 0, 200, 200), 43};
};

// Overwrites the layer's own bitmap in place and announces nothing; a test that wants the warning
// posts it with mayChange.
void paint(Layer& layer, RGBAPixel colour) {
  std::vector<RGBAPixel> row(static_cast<size_t>(layer.bitmap()->pixelsWide()), colour);
  for (int y = 0; y < layer.bitmap()->pixelsHigh(); ++y) layer.bitmap()->putRGBAPixel(row.data(), 0, y, row.size());
}

}  // namespace

TEST_F(LayerCopy, PastedBackKeepsPixelsAndPlace) {
  Pasteboard pb;
  // At 144 dpi, 6 by 4 pixels are 3 by 2 points, so the box runs from (11, 6.25) to (14, 8.25).
  // Comparing the boxes below fails if the TIFF drops the resolution.
  auto layer = Layer::initWithBitmap(patternBitmap(6, 4, 144), doc.document(), QPointF(12.5, 7.25));
  layer->copyTo(pb);
  EXPECT_EQ(Layer::pbOwner(), layer.get());
  EXPECT_EQ(pb.types(), (std::vector<std::string>{NSTIFFPboardType, LayerPositionType, LayerDocumentType}));
  EXPECT_EQ(pb.stringForType(LayerPositionType), "12.5/7.25");
  EXPECT_EQ(pb.stringForType(LayerDocumentType), "42");
  // Only the two strings have been read so far, yet the promise is over: a single request writes
  // the remaining types too, and the TIFF that paste reads is already there.
  EXPECT_EQ(Layer::pbOwner(), nullptr);  // the promise is kept

  auto pasted = paste(pb);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pixelsOf(*pasted->bitmap()), pixelsOf(*layer->bitmap()));
  EXPECT_EQ(pasted->boundingBox(), layer->boundingBox());
  EXPECT_EQ(pasted->bitmap()->compression(), NSTIFFCompressionNone);
}

TEST_F(LayerCopy, PositionIsWrittenWithAPointInAnyLocale) {
  // Copied into a string because later setlocale calls may overwrite the buffer the pointer refers
  // to.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  bool comma = false;
  // Locale names differ between systems, and setlocale returns null for one that is not installed;
  // the decimal point is checked as well before the search stops.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
      comma = true;
      break;
    }
  Pasteboard pb;
  // Covers a sign and a value small enough to be written with an exponent.
  auto layer = Layer::initWithBitmap(patternBitmap(2, 2), doc.document(), QPointF(-0.5, 1e-5));
  layer->copyTo(pb);
  // The position is formatted on request, so it has to be read before the old locale returns;
  // otherwise the comma would never be put to the test.
  const auto position = pb.stringForType(LayerPositionType);
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(position, "-0.5/1e-05");
  // The text has been checked by now; skipping just reports that no decimal comma took part.
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

TEST_F(LayerCopy, DataIsTheStateOfTheMomentOfCopying) {
  Pasteboard pb;
  auto layer = Layer::initWithBitmap(patternBitmap(4, 4), doc.document(), QPointF(10, 10));
  const auto copied = pixelsOf(*layer->bitmap());
  layer->copyTo(pb);

  mayChange(other);  // another document: nothing written
  EXPECT_EQ(Layer::pbOwner(), layer.get());
  mayChange(doc);    // a job starts on the layer's document
  EXPECT_EQ(Layer::pbOwner(), nullptr);
  // Pixels and position both change after the flush, so a late read of either would show.
  paint(*layer, RGBAPixel{9, 9, 9, 255});
  layer->setCenterPoint(QPointF(90, 90));

  auto pasted = paste(pb);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pixelsOf(*pasted->bitmap()), copied);
  EXPECT_EQ(pasted->centerPoint(), QPointF(10, 10));

  // A new copy watches the document again.
  Pasteboard second;
  layer->copyTo(second);
  // Painted before the announcement, so this colour is what gets written; the 200 grey painted
  // afterwards is not. The state kept is that of the announcement, not of copyTo.
  paint(*layer, RGBAPixel{1, 2, 3, 255});
  EXPECT_EQ(Layer::pbOwner(), layer.get());
  mayChange(doc);
  paint(*layer, RGBAPixel{200, 200, 200, 255});
  auto again = paste(second);
  ASSERT_TRUE(again);
  EXPECT_EQ(pixelsOf(*again->bitmap())[0], (1u << 24) | (2u << 16) | (3u << 8) | 255u);
}

TEST_F(LayerCopy, WithoutAChangeTheReaderGetsThePixelsOfReading) {
  Pasteboard pb;
  auto layer = Layer::initWithBitmap(patternBitmap(3, 3), doc.document(), QPointF(0, 0));
  layer->copyTo(pb);
  // No notification is posted, so the promise stays open and the TIFF is made from the bitmap as
  // it is when paste asks.
  paint(*layer, RGBAPixel{5, 6, 7, 255});
  auto pasted = paste(pb);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pixelsOf(*pasted->bitmap()), pixelsOf(*layer->bitmap()));
}

TEST_F(LayerCopy, ALayerThatGoesWritesItsPromiseFirst) {
  Pasteboard pb;
  auto layer = Layer::initWithBitmap(patternBitmap(5, 2), doc.document(), QPointF(3, 4));
  const auto copied = pixelsOf(*layer->bitmap());
  layer->copyTo(pb);
  // This is the last reference, so the layer is destroyed here and has to write its data while its
  // bitmap still exists.
  layer.reset();
  EXPECT_EQ(Layer::pbOwner(), nullptr);
  auto pasted = paste(pb);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pixelsOf(*pasted->bitmap()), copied);
  EXPECT_EQ(pb.stringForType(LayerDocumentType), "42");
  // There is no result to compare: a registration left behind would send this notification to a
  // destroyed layer.
  mayChange(doc);  // nobody is left to observe it
}

TEST_F(LayerCopy, APromiseEndsWithItsPasteboard) {
  auto a = Layer::initWithBitmap(patternBitmap(2, 2), doc.document(), QPointF(0, 0));
  // Uses the other document, so that a notification about doc has no reason to flush b's promise.
  auto b = Layer::initWithBitmap(patternBitmap(3, 3), other.document(), QPointF(0, 0));
  Pasteboard first;
  a->copyTo(first);
  {
    // Lives in an inner block so that it is destroyed while b still exists; the promise then ends
    // through the pasteboard and not through the layer.
    Pasteboard second;
    b->copyTo(second);
    EXPECT_EQ(Layer::pbOwner(), b.get());
    // The first pasteboard still lists a's types, but its promise ended with b's copy.
    EXPECT_EQ(first.dataForType(NSTIFFPboardType), std::nullopt);
    EXPECT_EQ(Layer::pbOwner(), b.get());
    mayChange(doc);  // a's document: a is no longer the promise
    EXPECT_EQ(Layer::pbOwner(), b.get());
  }
  EXPECT_EQ(Layer::pbOwner(), nullptr);  // the pasteboard went away

  Pasteboard pb;
  a->copyTo(pb);
  pb.declareTypes({"Other"}, nullptr);  // somebody else took the pasteboard
  EXPECT_EQ(Layer::pbOwner(), nullptr);
}

TEST_F(LayerCopy, TheGeneralPasteboardOffersTheLayerToEveryone) {
  // This pasteboard is shared by the whole process and outlives the layer; the paste below settles
  // the promise before the layer goes.
  Pasteboard& general = Pasteboard::generalPasteboard();
  auto layer = Layer::initWithBitmap(patternBitmap(4, 3), doc.document(), QPointF(2, 1.5));
  layer->copyTo(general);
  auto pasted = paste(general);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pixelsOf(*pasted->bitmap()), pixelsOf(*layer->bitmap()));
}
