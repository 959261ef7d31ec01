// The native and TIFF writers: what lands in the file for each save mode,
// layer setup and compression, read back with libtiff, and what a write
// must never do (change the document's bitmaps, replace a locked file).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "app/WriterFixtures.h"
#include "app/io/DocumentWriter.h"
#include "app/io/EPSWriter.h"
#include "app/io/JPGWriter.h"
#include "app/io/OVWriter.h"
#include "app/io/SaveParameters.h"
#include "app/io/SimpleTiffWriter.h"
#include "document/layers/LayerGroup.h"
#include "support/TestSupport.h"

using namespace writertest;

namespace {

// Checks the document writers by building small documents from patterned bitmaps, saving them with
// a parameter dictionary made here, and reading the result back as TIFF images, as a Document or
// as raw contents. The save mode, compression and backup choices travel as strings in that
// dictionary, beside the output path. Refused and failed saves are judged by what remains on disk:
// the old contents must be intact, and where folder entries are counted, no extra file may be left
// over.
PlistValue options(const std::string& path, std::initializer_list<std::pair<const char*, const char*>> entries) {
  PlistValue p = PlistValue::Dictionary{};
  p.setObjectForKey("OutputFileName", path);
  for (const auto& [key, value] : entries) p.setObjectForKey(key, value);
  return p;
}

class DocumentWritersTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so a new folder, which the tests that count its entries rely
  // on.
  std::string folder = testsupport::makeTempDir("writers");
};

TEST_F(DocumentWritersTest, TiffImagesFollowTheSaveModeAndTheLayers) {
  struct Case {
    const char* what;
    const char* saveMode;
    std::vector<std::shared_ptr<Layer>> layers;
    std::vector<TiffImage> expected;  // width, height, samples and dpi matter
  };
  // With save mode 0 the last layer is written first, so the expected images run in the reverse
  // order of the layers. With mode 1 the first flattened case works out as follows: 4 x 4 pixels
  // at half scale cover 2 x 2 points at 144 dpi, the other layer covers 8 x 2 points at 72 dpi,
  // and the 8 x 2 points at 144 dpi give 16 x 4 pixels. A fourth sample appears where layers are
  // really composed; a single unflipped layer keeps its three. The 0 in third place is not
  // compared.
  const Case cases[] = {
      {"three layers, one image each",
       "0",
       {layerOf(rgbBitmap(4, 3), "a"), layerOf(rgbBitmap(6, 2), "b"), layerOf(rgbBitmap(2, 8), "c")},
       {{2, 8, 0, 3, 72, 72}, {6, 2, 0, 3, 72, 72}, {4, 3, 0, 3, 72, 72}}},
      {"three layers flattened at the largest resolution",
       "1",
       {layerOf(rgbBitmap(4, 4), "a", HVAffineTransform::scaleTransform(0.5)), layerOf(rgbBitmap(8, 2), "b")},
       {{16, 4, 0, 4, 144, 144}}},
      {"one half-scale layer keeps its own pixels at 144 dpi",
       "1",
       {layerOf(rgbBitmap(10, 6), "a", HVAffineTransform::scaleTransform(0.5))},
       {{10, 6, 0, 3, 144, 144}}},
      {"one flipped layer is flattened", "1", {layerOf(rgbBitmap(5, 3), "a", HVAffineTransform::scaleTransform(-1, 1))},
       {{5, 3, 0, 4, 72, 72}}},
      // Wider than high, so that crossed width and height show.
      {"one 16 x 8 layer flattened", "1", {layerOf(rgbBitmap(16, 8), "a")}, {{16, 8, 0, 3, 72, 72}}},
      {"a 16 x 8 and a 4 x 2 layer flattened", "1", {layerOf(rgbBitmap(4, 2), "a"), layerOf(rgbBitmap(16, 8), "b")},
       {{16, 8, 0, 4, 72, 72}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = documentOf(c.layers);
    const std::string path = folder + "/out.tiff";
    ASSERT_TRUE(SimpleTiffWriter().writeDocument(*document, options(path, {{"SaveMode", c.saveMode}})));
    const auto images = readTiff(path);
    // Must stop the test on a mismatch, since the loop indexes the expected images by the same
    // number.
    ASSERT_EQ(images.size(), c.expected.size());
    for (size_t i = 0; i < images.size(); ++i) {
      EXPECT_EQ(images[i].width, c.expected[i].width) << i;
      EXPECT_EQ(images[i].height, c.expected[i].height) << i;
      EXPECT_EQ(images[i].samples, c.expected[i].samples) << i;
      // TIFF stores resolutions as fractions, so they are compared with a small tolerance.
      EXPECT_NEAR(images[i].xdpi, c.expected[i].xdpi, 0.01) << i;
      EXPECT_NEAR(images[i].ydpi, c.expected[i].ydpi, 0.01) << i;
      EXPECT_EQ(images[i].compression, COMPRESSION_NONE) << "no Compression entry";
    }
  }
}

TEST_F(DocumentWritersTest, EachCompressionIndexGivesItsTiffCode) {
  // Index 9 stands for a number outside the known ones, which falls back to no compression.
  const std::pair<const char*, uint16_t> cases[] = {
      {"0", COMPRESSION_NONE}, {"1", COMPRESSION_LZW}, {"2", COMPRESSION_PACKBITS}, {"3", COMPRESSION_JPEG},
      {"9", COMPRESSION_NONE}};
  // Both modes are tried because one writes an image per layer and the other a single composed
  // image; the code must be right in all of them.
  for (const char* mode : {"0", "1"}) {
    for (const auto& [index, code] : cases) {
      SCOPED_TRACE(std::string("mode ") + mode + " index " + index);
      auto document = documentOf({layerOf(rgbBitmap(16, 16), "a"), layerOf(rgbBitmap(8, 8), "b")});
      const std::string path = folder + "/c.tiff";
      ASSERT_TRUE(SimpleTiffWriter().writeDocument(*document, options(path, {{"SaveMode", mode}, {"Compression", index}})));
      const auto images = readTiff(path);
      ASSERT_FALSE(images.empty());
      for (const auto& image : images) EXPECT_EQ(image.compression, code);
    }
  }
}

TEST_F(DocumentWritersTest, JpegWithoutAFactorUsesTen) {
  auto document = documentOf({layerOf(rgbBitmap(32, 32), "a")});
  SimpleTiffWriter writer;
  // The data is asked for directly, so the empty path is never written to.
  const auto implicit = writer.dataForDocument(*document, options("", {{"Compression", "3"}}));
  const auto ten = writer.dataForDocument(*document, options("", {{"Compression", "3"}, {"JPEGQ", "10"}}));
  // A different factor must change the bytes; otherwise the equality with ten would also hold if
  // JPEGQ were ignored.
  const auto coarse = writer.dataForDocument(*document, options("", {{"Compression", "3"}, {"JPEGQ", "200"}}));
  ASSERT_FALSE(implicit.empty());
  EXPECT_EQ(implicit, ten);
  EXPECT_NE(implicit, coarse);
}

TEST_F(DocumentWritersTest, LayersComeBackInTheirStackingOrderAndTheirBitmapsAreUntouched) {
  // At half scale this layer's resolution in the file differs from that of its bitmap, so a writer
  // that resized the bitmap to record it would be caught by the size check after the save.
  auto top = layerOf(rgbBitmap(3, 3), "top", HVAffineTransform::scaleTransform(0.5));
  auto bottom = layerOf(rgbBitmap(7, 5), "bottom");
  auto document = documentOf({top, bottom});
  const QSizeF before = top->bitmap()->size();
  const std::string path = folder + "/order.tif";
  ASSERT_TRUE(SimpleTiffWriter().writeDocument(*document, options(path, {})));
  EXPECT_EQ(top->bitmap()->size(), before);

  auto back = allocWithDedicatedZone<Document>();
  ASSERT_TRUE(back->setupFromFile(path));
  const auto layers = back->pureLayerSet();
  ASSERT_EQ(layers.size(), 2u);
  // The widths 3 and 7 tell the layers apart: the file holds the bottom layer first, and loading
  // has to turn the order round again.
  EXPECT_EQ(layers[0]->bitmap()->pixelsWide(), 3);
  EXPECT_EQ(layers[1]->bitmap()->pixelsWide(), 7);
  EXPECT_EQ(layertest::pixelsOf(*layers[1]->bitmap()), layertest::pixelsOf(*bottom->bitmap()));
}

TEST_F(DocumentWritersTest, FlatteningComposesEveryVisibleLayerAtTheLargestResolution) {
  auto zero = layerOf(rgbBitmap(4, 4), "a");
  zero->bitmap()->setSize(QSizeF(0, 0));  // a layer at no resolution counts as 72 dpi
  auto document = documentOf({zero, layerOf(rgbBitmap(8, 8), "b")});
  // Both layers count as 72 dpi here, so the result is as large as the bigger one: 8 x 8 pixels
  // covering 8 x 8 points.
  auto flat = DocumentWriter::compositeDocument(*document, PlistValue());
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->pixelsWide(), 8);
  EXPECT_EQ(flat->size(), QSizeF(8, 8));
  // Without layers there is nothing to compose and the answer is null.
  EXPECT_FALSE(DocumentWriter::compositeDocument(*documentOf({}), PlistValue()));
}

TEST_F(DocumentWritersTest, NothingIsWrittenForAnEmptyDocumentOrOverALockedFile) {
  const std::string path = folder + "/none.tiff";
  EXPECT_FALSE(SimpleTiffWriter().writeDocument(*documentOf({}), options(path, {})));
  EXPECT_FALSE(std::filesystem::exists(path));

  const std::string locked = folder + "/locked.tiff";
  // A single word, so that one >> below reads the whole file back.
  std::ofstream(locked) << "previous";
  // Takes away the owner's write permission, which is what makes the file locked.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  EXPECT_FALSE(SimpleTiffWriter().writeDocument(*document, options(locked, {})));
  EXPECT_FALSE(OVWriter().writeDocument(*document, options(locked, {{"WithUndo", "1"}})));
  std::ifstream in(locked);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "previous");
  // Replacing a file by renaming another over it needs write permission on the folder, not on the
  // file, so the helper has to refuse a locked file by itself.
  EXPECT_FALSE(DocumentWriter::writeFileAtomically(locked, {1, 2, 3}));
}

// A save that cannot finish (here the file outgrows the size the process
// may write, as on a full disk) answers false and leaves the previous file
// as it was, with nothing beside it.
TEST_F(DocumentWritersTest, ATiffSaveThatFailsHalfwayKeepsThePreviousFile) {
  const std::string path = folder + "/kept.tif";
  std::ofstream(path) << "previous";
  // One document gives a single image and the other two, so the failure is tried on both kinds of
  // file. Uncompressed, the large layer alone needs 400 x 300 x 3 = 360000 bytes, well past the
  // limit of 65536 set below.
  const std::shared_ptr<Document> documents[] = {
      documentOf({layerOf(rgbBitmap(400, 300), "a")}),
      documentOf({layerOf(rgbBitmap(400, 300), "a"), layerOf(rgbBitmap(300, 200), "b")})};
  struct sigaction ignore {}, before {};
  // By default SIGXFSZ ends the process; once it is ignored, a write past the limit fails with an
  // error the writer can report.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  for (const auto& document : documents) {
    for (const char* compression : {"0", "1"}) {
      SCOPED_TRACE(std::to_string(document->pureLayerSet().size()) + " layers, compression " + compression);
      rlimit small = saved;
      // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
      // one again without special rights.
      small.rlim_cur = 64 * 1024;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      // The limit holds for every file this process writes, so it is put back right after the save
      // and before any check can return from the test.
      const bool written = SimpleTiffWriter().writeDocument(*document, options(path, {{"Compression", compression}}));
      ::setrlimit(RLIMIT_FSIZE, &saved);
      EXPECT_FALSE(written);
      std::ifstream in(path);
      std::string text;
      in >> text;
      EXPECT_EQ(text, "previous");
      // The previous file is the one entry: no partly written file was left beside it.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    }
  }
  ::sigaction(SIGXFSZ, &before, nullptr);
  // With room, the same save replaces it.
  ASSERT_TRUE(SimpleTiffWriter().writeDocument(*documents[1], options(path, {})));
  EXPECT_EQ(readTiff(path).size(), 2u);
}

TEST_F(DocumentWritersTest, TheNativeWriterWritesTheFolderOrTheSingleFile) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  const std::string folderForm = folder + "/f.ovdoc";
  const std::string fileForm = folder + "/s.ovdoc";
  // WithUndo chooses the form: 0 gives a folder, 1 a single file. The same setupFromFile must read
  // both.
  ASSERT_TRUE(OVWriter().writeDocument(*document, options(folderForm, {{"WithUndo", "0"}, {"Compression", "1"}})));
  ASSERT_TRUE(OVWriter().writeDocument(*document, options(fileForm, {{"WithUndo", "1"}})));
  EXPECT_TRUE(std::filesystem::is_directory(folderForm));
  EXPECT_TRUE(std::filesystem::is_regular_file(fileForm));
  for (const std::string& path : {folderForm, fileForm}) {
    auto back = allocWithDedicatedZone<Document>();
    ASSERT_TRUE(back->setupFromFile(path)) << path;
    ASSERT_EQ(back->pureLayerSet().size(), 1u);
    EXPECT_EQ(layertest::pixelsOf(*back->pureLayerSet()[0]->bitmap()),
              layertest::pixelsOf(*document->pureLayerSet()[0]->bitmap()));
  }
  // Without an output name the save is refused.
  EXPECT_FALSE(OVWriter().writeDocument(*document, options("", {})));
}

// What a path holds, file or folder, as one text.
std::string contentsOf(const std::string& path) {
  namespace fs = std::filesystem;
  // A path that doesn't exist is no folder either, so it ends up in the stream branch and answers
  // "<missing>", which differs from the empty text of an empty file.
  if (!fs::is_directory(path)) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<missing>");
  }
  // The order of a directory_iterator is unspecified; the map sorts by name so that equal folders
  // give equal texts.
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::directory_iterator(path)) entries[e.path().filename().string()] = contentsOf(e.path().string());
  std::string all = "<folder>";
  // Hashes keep the text short. They serve for comparing within one run, not for storing.
  for (const auto& [name, text] : entries) all += name + "=" + std::to_string(std::hash<std::string>{}(text)) + ";";
  return all;
}

TEST_F(DocumentWritersTest, WithIODoBackupEveryFormatKeepsThePreviousFileOnceTheNewOneIsComplete) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* name;
    std::function<std::unique_ptr<DocumentWriter>()> writer;
    std::initializer_list<std::pair<const char*, const char*>> options;
    bool alwaysKeeps;  // the folder form keeps its previous version in any case
  };
  const Case cases[] = {
      {"TIFF", "p.tiff", [] { return std::make_unique<SimpleTiffWriter>(); }, {}, false},
      {"JPEG", "p.jpg", [] { return std::make_unique<JPGWriter>(); }, {{"Compression", "75"}}, false},
      {"EPS", "p.eps", [] { return std::make_unique<EPSWriter>(); }, {}, false},
      {"ovdoc archive", "p.ovdoc", [] { return std::make_unique<OVWriter>(); }, {{"WithUndo", "1"}}, false},
      {"ovdoc folder", "p.ovdoc", [] { return std::make_unique<OVWriter>(); }, {{"WithUndo", "0"}}, true},
  };
  // Three documents of different sizes, so that each saved version can be told from the others by
  // its contents.
  const std::shared_ptr<Document> versions[] = {documentOf({layerOf(rgbBitmap(4, 4), "a")}),
                                                documentOf({layerOf(rgbBitmap(6, 3), "b")}),
                                                documentOf({layerOf(rgbBitmap(2, 5), "c")})};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, because both ovdoc cases use the same file name and the entries
    // are counted below.
    const std::string dir = testsupport::makeTempDir("backup"), path = dir + "/" + c.name;
    const std::string backup = SaveParameters::backupNameFor(path);
    // Saves with a new writer each time. IODoBackup is set after the case's own options; the
    // const_cast is needed because writeDocument takes a non-const Document.
    auto save = [&](const Document& document, const char* doBackup) {
      PlistValue parameters = options(path, c.options);
      parameters.setObjectForKey("IODoBackup", doBackup);
      return c.writer()->writeDocument(const_cast<Document&>(document), parameters);
    };
    ASSERT_TRUE(save(*versions[0], "1"));
    EXPECT_FALSE(fs::exists(backup));  // nothing to keep yet
    const std::string first = contentsOf(path);
    ASSERT_TRUE(save(*versions[1], "1"));
    // The backup must equal the earlier file byte for byte, not merely exist.
    EXPECT_EQ(contentsOf(backup), first);
    const std::string second = contentsOf(path);
    EXPECT_NE(second, first);
    ASSERT_TRUE(save(*versions[2], "1"));  // an older backup gives way
    EXPECT_EQ(contentsOf(backup), second);
    // Kept for the folder form, which must still put this version aside when the next save asks
    // for no backup.
    const std::string third = contentsOf(path);

    // Without the setting nothing is kept, except by the folder form.
    fs::remove_all(backup);
    ASSERT_TRUE(save(*versions[0], "0"));
    EXPECT_EQ(fs::exists(backup), c.alwaysKeeps);
    if (c.alwaysKeeps) {
      EXPECT_EQ(contentsOf(backup), third);
    }
    // The saved document, plus the backup for the folder form; a leftover temporary entry would
    // raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), c.alwaysKeeps ? 2 : 1);

    // A folder at the backup name is nobody's backup: the save is refused, both stay.
    fs::remove_all(backup);
    fs::create_directory(backup);
    // The folder is given a file because a rename can silently replace an empty folder with
    // another folder, whereas one with contents would be a real loss.
    std::ofstream(backup + "/mine.txt") << "mine";
    const std::string before = contentsOf(path);
    EXPECT_FALSE(save(*versions[1], "1"));
    EXPECT_EQ(contentsOf(path), before);
    EXPECT_EQ(contentsOf(backup + "/mine.txt"), "mine");
    // The document and the folder at the backup name, with nothing left behind by the refused
    // save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  }
}

TEST_F(DocumentWritersTest, ARasterFormatNeverReplacesAFolder) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  const std::string path = folder + "/photos.tiff";
  std::filesystem::create_directory(path);
  std::ofstream(path + "/holiday.tiff") << "mine";
  // With backups on, the writer could move the folder aside as if it were a previous version, so
  // the refusal is checked with both settings.
  for (const char* doBackup : {"0", "1"}) {
    PlistValue parameters = options(path, {{"IODoBackup", doBackup}});
    EXPECT_FALSE(SimpleTiffWriter().writeDocument(*document, parameters));
    EXPECT_EQ(contentsOf(path + "/holiday.tiff"), "mine");
    // The folder must still be the one entry, with neither a backup nor a temporary file next to
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

}  // namespace
