// One cap for the bitmaps of a document being read: its layers, the extra
// images of its folder and the pages of a multi-image file together, the
// same cap one multi-image file has. Lowered for the test, so that a few
// megabytes stand for the gigabytes a hostile folder would reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "kit/MemoryManagement.h"
#include "platform/BitmapImageRep.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"
#include "support/TestSupport.h"

namespace {

constexpr int kSide = 1024;                  // a grey image of one mebibyte
constexpr int64_t kMiB = int64_t(1) << 20;

struct ReadCap {
  explicit ReadCap(int64_t bytes) { Document::setMaxReadBytes(bytes); }
  ~ReadCap() { Document::setMaxReadBytes(0); }
};

std::shared_ptr<OBitmap> mebibyte(int seed) {
  return testsupport::patternBitmap(NSDeviceWhiteColorSpace, 8, false, kSide, kSide, seed);
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::shared_ptr<Document> documentOfLayers(int count) {
  auto document = allocWithDedicatedZone<Document>();
  for (int i = 0; i < count; ++i) document->addLayer(Layer::initWithBitmap(mebibyte(i + 1), document.get()));
  return document;
}

bool opens(const std::string& path) { return allocWithDedicatedZone<Document>()->setupFromFile(path); }

TEST(DocumentReadCap, LayersExtraImagesAndPagesTogetherStayWithinOneCap) {
  const ReadCap cap(int64_t(3.5 * double(kMiB)));
  const std::string dir = testsupport::makeTempDir("readcap");
  struct Case {
    const char* what;
    int images;  // one mebibyte each
    bool opens;
  };
  const Case cases[] = {{"three fit", 3, true}, {"four pass the cap", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder form: one layer of its own and extra images put into the folder.
    const std::string folder = dir + "/" + std::to_string(c.images) + ".ovdoc";
    ASSERT_TRUE(documentOfLayers(1)->archiveToFileNamed(folder, true));
    for (int i = 1; i < c.images; ++i)
      writeBytes(folder + "/extra" + std::to_string(i) + ".tiff", mebibyte(10 + i)->TIFFRepresentation());
    EXPECT_EQ(opens(folder), c.opens) << "folder form";

    // The archive form: every layer in one stream.
    const std::string archive = dir + "/" + std::to_string(c.images) + "-archive.ovdoc";
    ASSERT_TRUE(documentOfLayers(c.images)->writeArchivedRepresentationToFile(archive, true));
    EXPECT_EQ(opens(archive), c.opens) << "archive form";

    // A multi-image TIFF: its pages.
    std::vector<std::shared_ptr<OBitmap>> pages;
    std::vector<const BitmapImageRep*> reps;
    for (int i = 0; i < c.images; ++i) {
      pages.push_back(mebibyte(20 + i));
      reps.push_back(pages.back().get());
    }
    const std::string tiff = dir + "/" + std::to_string(c.images) + "-pages.tiff";
    writeBytes(tiff, BitmapImageRep::TIFFRepresentationOfImageRepsInArray(reps, NSTIFFCompressionLZW, 0));
    EXPECT_EQ(opens(tiff), c.opens) << "pages";
  }
}

TEST(DocumentReadCap, TheDefaultIsTheCapOfOneBitmapAndBudgetsNest) {
  EXPECT_EQ(Document::maxReadBytes(), BitmapImageRep::kMaxBytes);
  {
    const BitmapImageRep::ReadBudget outer(10);
    EXPECT_TRUE(BitmapImageRep::ReadBudget::charge(6));
    {
      const BitmapImageRep::ReadBudget inner(100);
      EXPECT_FALSE(BitmapImageRep::ReadBudget::charge(5));  // the outer one has 4 left
      EXPECT_EQ(inner.used(), 0);
      EXPECT_TRUE(BitmapImageRep::ReadBudget::charge(4));
      EXPECT_EQ(inner.used(), 4);
    }
    EXPECT_EQ(outer.used(), 10);
    EXPECT_FALSE(BitmapImageRep::initWithBitmapDataPlanes(nullptr, 1, 1, 8, 1, false, false, NSDeviceWhiteColorSpace));
  }
  // With no budget open, only the cap of one bitmap holds.
  EXPECT_TRUE(BitmapImageRep::initWithBitmapDataPlanes(nullptr, 1, 1, 8, 1, false, false, NSDeviceWhiteColorSpace));
}

}  // namespace
