// Layers archived and read back, damaged archives, and the per-layer TIFF
// files of the folder form.
#include <QFile>
#include <gtest/gtest.h>

#include <fstream>

#include "LayerFixtures.h"
#include "document/layers/LayerGroup.h"
#include "kit/MemoryManagement.h"
#include "platform/FileStamp.h"
#include "support/TestSupport.h"

using namespace layertest;

namespace {

// Supplies a layer whose settings differ from their defaults, so a value lost in the archive
// cannot pass unnoticed as a default. The fake document is a member so that it stays alive as long
// as the test using such a layer.
class LayerArchive : public LayerTestBase {
 protected:
  // A layer with every archived setting away from its default.
  std::shared_ptr<Layer> richLayer() {
    auto bitmap = patternBitmap(7, 5, 144);
    // The bitmap gets PackBits while the layer below is set to JPEG. They are two separate
    // settings, and different values reveal a reader that mixes them up.
    bitmap->setCompression(NSTIFFCompressionPackBits, 0);
    // At 3 × 2 the original image differs in size and content from the 7 × 5 bitmap, so neither
    // can stand in for the other after reading.
    QImage original(3, 2, QImage::Format_ARGB32);
    original.fill(QColor(10, 200, 30, 255));
    auto layer = Layer::initWithBitmap(bitmap, doc.document(), QPointF(40, 30), original);
    layer->setName("Sky");
    layer->setAngle(25);
    layer->setCompression(NSTIFFCompressionJPEG);
    layer->setQFactor(55.5f);
    // Fade, alpha mask and the inactive state are changed although they are not archived: the
    // round trip can then show that they come back as defaults.
    layer->incFade();
    layer->setAlphaMask(true);
    layer->setIsActive(false);
    return layer;
  }

  FakeDocument doc{"/d/pic.tiff", 0, QRectF(0, 0, 100, 100), 7};
};

std::vector<uint8_t> fileBytes(const std::string& path) {
  // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector,
  // with no error of its own.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(LayerArchive, RoundTripKeepsPixelsPlacementNameAndSettings) {
  auto layer = richLayer();
  const auto data = Archiver::archivedDataWithRootObject(layer);
  ASSERT_FALSE(data.empty());
  auto read = Unarchiver::unarchiveObjectWithData<Layer>(data);
  ASSERT_TRUE(read);
  EXPECT_EQ(pixelsOf(*read->bitmap()), pixelsOf(*layer->bitmap()));
  EXPECT_EQ(read->bitmap()->size(), layer->bitmap()->size());
  // This is the compression of the bitmap itself; the layer's own setting is compared further
  // down.
  EXPECT_EQ(read->bitmap()->compression(), NSTIFFCompressionPackBits);
  EXPECT_EQ(matrixOf(read->transform()), matrixOf(layer->transform()));
  EXPECT_EQ(read->name(), "Sky");
  EXPECT_EQ(read->compression(), NSTIFFCompressionJPEG);
  EXPECT_FLOAT_EQ(read->qFactor(), 55.5f);
  // Both sides are converted to one format first, because images in different pixel formats would
  // not compare equal even with the same colours.
  EXPECT_EQ(read->originalRepresentation().convertToFormat(QImage::Format_ARGB32),
            layer->originalRepresentation().convertToFormat(QImage::Format_ARGB32));
  // Display state and the document are not archived.
  EXPECT_EQ(read->fade(), 0);
  EXPECT_FALSE(read->isAlphaMask());
  EXPECT_TRUE(read->isActive());
  EXPECT_EQ(read->document(), nullptr);
  EXPECT_FALSE(read->isAvoidingCache());
}

TEST_F(LayerArchive, LayersInsideGroupsKeepTheirParents) {
  auto root = std::make_shared<LayerGroup>();
  auto nested = std::make_shared<LayerGroup>();
  auto a = layerAt("a", patternBitmap(3, 3), 0, 0);
  auto b = layerAt("b", patternBitmap(2, 4), 10, 10);
  // The inner group is filled before it joins the root, so the archive has to follow two levels of
  // nesting.
  nested->addLayer(b);
  root->addLayer(a);
  root->addLayer(nested);
  auto read = Unarchiver::unarchiveObjectWithData<LayerGroup>(Archiver::archivedDataWithRootObject(root));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->count(), 2u);
  auto readA = std::dynamic_pointer_cast<Layer>(read->layers()[0]);
  auto readNested = std::dynamic_pointer_cast<LayerGroup>(read->layers()[1]);
  ASSERT_TRUE(readA && readNested);
  auto readB = std::dynamic_pointer_cast<Layer>(readNested->layers()[0]);
  ASSERT_TRUE(readB);
  // The parent must be the group object created by this reading, so addresses are compared, not
  // contents.
  EXPECT_EQ(readA->supergroup(), read.get());
  EXPECT_EQ(readB->supergroup(), readNested.get());
  EXPECT_EQ(readB->boundingBox(), b->boundingBox());
  EXPECT_EQ(pixelsOf(*readB->bitmap()), pixelsOf(*b->bitmap()));
}

TEST_F(LayerArchive, DamagedArchivesReadAsNothing) {
  auto layer = Layer::initWithBitmap(patternBitmap(3, 2), nullptr, QPointF(1, 1));
  const auto data = Archiver::archivedDataWithRootObject(layer);
  // The complete archive must read first; otherwise the cut ones below could fail for an unrelated
  // reason.
  ASSERT_TRUE(Unarchiver::unarchiveObjectWithData<Layer>(data));
  // Tries all lengths from empty to one byte short, so the cut falls inside each field of the
  // small layer once.
  for (size_t n = 0; n < data.size(); ++n) {
    std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<Layer>(cut)) << "cut at " << n;
  }
  // Settings no writer can use.
  struct Case {
    const char* what;
    int compression;
    float factor;
  } cases[] = {
      {"unknown compression", 12345, 1.0f},
      {"no compression code", 0, 1.0f},
      {"factor not a number", NSTIFFCompressionLZW, std::nanf("")},
      {"infinite factor", NSTIFFCompressionLZW, INFINITY},
  };
  // One layer serves all cases, so both settings are written each time; otherwise a bad value from
  // the case before would cause the next refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layer->setCompression(c.compression);
    layer->setQFactor(c.factor);
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<Layer>(Archiver::archivedDataWithRootObject(layer)));
  }
  // A layer without pixels is not written at all.
  EXPECT_TRUE(Archiver::archivedDataWithRootObject(std::make_shared<Layer>()).empty());
}

TEST_F(LayerArchive, FolderFormFilesAreTIFFAtTheAskedCompression) {
  const std::string dir = testsupport::makeTempDir("layerfiles");
  auto layer = Layer::initWithBitmap(patternBitmap(9, 6, 144), nullptr, QPointF(0, 0));
  // Both settings are read back from the file's own TIFF data first, so the check of the
  // compression does not depend on the layer's reader.
  for (bool compressed : {true, false}) {
    SCOPED_TRACE(compressed);
    const std::string path = dir + (compressed ? "/lzw.tiff" : "/none.tiff");
    ASSERT_TRUE(layer->archiveToPath(path, compressed));
    const auto bytes = fileBytes(path);
    auto rep = BitmapImageRep::imageRepWithTIFFData(bytes.data(), bytes.size());
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->compression(), compressed ? NSTIFFCompressionLZW : NSTIFFCompressionNone);

    // Hides the fixture's document of the same name, to provide a path, a number and a frame that
    // the layer's name and position can be checked against.
    FakeDocument doc{"/f/doc.ovdoc", 2, QRectF(0, 0, 50, 50), 3};
    HVZone* zone = HVCreateDedicatedZone(true);
    auto read = Layer::unarchiveFromPath(path, zone, doc.document());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->zone(), zone);
    EXPECT_EQ(read->document(), doc.document());
    // Pixels are all that the file is asked for here: the name is put together from the document's
    // file name and its number 3, and the centre is the middle of its 50 × 50 frame.
    EXPECT_EQ(read->name(), "doc.ovdoc - 3");
    EXPECT_EQ(read->centerPoint(), QPointF(25, 25));
    EXPECT_EQ(pixelsOf(*read->bitmap()), pixelsOf(*layer->bitmap()));
    EXPECT_DOUBLE_EQ(read->dpi(), 144);
    // The layer was created in this zone, so it has to be released before the zone is recycled; in
    // the other order its destructor would run on memory already given back.
    read.reset();
    zone->recycle();
  }
  EXPECT_EQ(OBitmap::allocationZone(), nullptr);  // the class-wide zone is given back

  // Neither a missing folder nor a layer without pixels may count as written; both must report
  // false.
  EXPECT_FALSE(layer->archiveToPath(dir + "/no/such/folder/x.tiff", true));
  EXPECT_FALSE(std::make_shared<Layer>()->archiveToPath(dir + "/empty.tiff", true));
  EXPECT_FALSE(Layer::unarchiveFromPath(dir + "/missing.tiff", nullptr, nullptr));
  {
    // The inner block closes the stream, which puts the bytes on disk before the layer is read
    // from that path.
    std::ofstream garbage(dir + "/garbage.tiff", std::ios::binary);
    garbage << "II*\0 this is no image";
  }
  EXPECT_FALSE(Layer::unarchiveFromPath(dir + "/garbage.tiff", nullptr, nullptr));
  { std::ofstream empty(dir + "/empty-file.tiff"); }
  EXPECT_FALSE(Layer::unarchiveFromPath(dir + "/empty-file.tiff", nullptr, nullptr));
}

TEST_F(LayerArchive, FolderFormFilesChangedWhileReadGiveNothingOrAWholeLayer) {
  const std::string dir = testsupport::makeTempDir("layershrink");
  const std::string path = dir + "/layer.tiff";
  auto big = Layer::initWithBitmap(patternBitmap(256, 256, 72), nullptr, QPointF(0, 0));
  auto small = Layer::initWithBitmap(patternBitmap(16, 16, 72), nullptr, QPointF(0, 0));
  ASSERT_TRUE(small->archiveToPath(dir + "/small.tiff", false));
  ASSERT_TRUE(big->archiveToPath(path, false));
  // The full contents are read before anything is changed, because the loop overwrites the file
  // and needs them to restore it.
  const std::vector<uint8_t> whole = fileBytes(path), other = fileBytes(dir + "/small.tiff");
  // Truncating keeps the same file on disk, so a reader that already has it open sees the new
  // contents. Writing a new file and renaming it would leave that reader with the old ones.
  auto writeFile = [](const std::string& to, const std::vector<uint8_t>& bytes) {
    QFile f(QString::fromStdString(to));  // truncates in place, as cp does
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> contents;
    bool replaced;  // then the old or the new layer may come back, never a mix
  };
  // Eight bytes are the length of a TIFF header, so that case keeps a valid start with nothing
  // behind it. The half file may still look plausible at first but lacks part of its data.
  const Case cases[] = {
      {"emptied", {}, false},
      {"cut to its header", {whole.begin(), whole.begin() + 8}, false},
      {"cut in half", {whole.begin(), whole.begin() + long(whole.size() / 2)}, false},
      {"replaced by another layer", other, true},
  };
  // Clears the hook however the test is left. The hook refers to local variables, so keeping it
  // past the end of the test would leave it with dangling references.
  struct Unhook {
    ~Unhook() { FileStamp::setOpenedHook(nullptr); }
  } unhook;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from the whole file again, since the previous one left it damaged or
    // replaced.
    writeFile(path, whole);
    // The change happens from within the call to unarchiveFromPath, once it reports this path as
    // opened, so the timing is the same in each run. Other files opened meanwhile are left alone.
    FileStamp::setOpenedHook([&](const std::string& opened) {
      if (opened == path) writeFile(path, c.contents);
    });
    auto read = Layer::unarchiveFromPath(path, nullptr, nullptr);
    FileStamp::setOpenedHook(nullptr);
    // A shortened file must give no layer. After a replacement, null is accepted as well, so
    // pixels are compared only if something was read.
    if (!c.replaced) {
      EXPECT_FALSE(read);
    } else if (read) {
      const auto pixels = pixelsOf(*read->bitmap());
      // The two layers differ in size, 256 and 16 pixels a side, so a mix of old and new data
      // would equal neither.
      EXPECT_TRUE(pixels == pixelsOf(*big->bitmap()) || pixels == pixelsOf(*small->bitmap()));
    }
  }
}
