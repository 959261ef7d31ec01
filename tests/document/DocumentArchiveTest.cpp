// The archive form of the native document: a whole document written and read
// back, opening such a file, and damaged streams.
#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <sstream>

#include "SelectionFixtures.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GOUndoEntry.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/TextMarquee.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"
#include "support/Bitmaps.h"
#include "support/TestSupport.h"

namespace {

using testsupport::patternBitmap;

// Takes bytesPerRow times pixelsHigh bytes, so whole rows enter, any padding at their ends
// included.
std::string bytesOf(const OBitmap& b) {
  return std::string(reinterpret_cast<const char*>(b.bitmapData()), size_t(b.bytesPerRow()) * b.pixelsHigh());
}

// The stream keeps its default precision of six significant digits, so matrices that differ only
// beyond that give the same text.
std::string matrixText(const HVAffineTransform& t) {
  double m[6];
  t.getMatrix(m);
  std::ostringstream out;
  for (double v : m) out << v << ' ';
  return out.str();
}

// Everything a tree keeps, one line per object, in tree order.
void describe(const GroupObject& object, std::vector<std::string>& out, int depth = 0) {
  // The depth in front tells trees of the same objects apart when they nest differently: "Line"
  // stands at 3, under "Inner" at 2 and "Outer" at 1. The typeid name depends on the compiler, but
  // both sides of a comparison come from the same run.
  std::ostringstream line;
  line << depth << ' ' << typeid(object).name() << " '" << object.name() << "' ";
  if (auto* layer = dynamic_cast<const Layer*>(&object)) {
    const OBitmap& b = *layer->bitmap();
    // The pixels enter as one hash at the end: a difference shows that they changed, not where.
    line << matrixText(layer->transform()) << b.pixelsWide() << 'x' << b.pixelsHigh() << ' ' << b.bitsPerSample()
         << '/' << b.samplesPerPixel() << ' ' << b.hasAlpha() << ' ' << b.colorSpaceName() << ' '
         << b.size().width() << 'x' << b.size().height() << ' ' << layer->compression() << ' ' << layer->qFactor()
         << ' ' << std::hash<std::string>()(bytesOf(b));
  } else if (auto* m = dynamic_cast<const Marquee*>(&object)) {
    line << matrixText(m->transform()) << m->marqueeType() << ' ' << m->intensity() << ' ' << m->outline() << ' '
         << m->smoothstep() << ' ' << m->isOutline();
    if (auto* t = dynamic_cast<const TextMarquee*>(m)) line << ' ' << t->stringValue() << ' ' << t->fontName();
  } else if (auto* g = dynamic_cast<const MarqueeGroup*>(&object)) {
    line << g->marqueeType();
  }
  out.push_back(line.str());
  if (auto* group = dynamic_cast<const GroupRoot*>(&object))
    for (const auto& child : group->layers()) describe(*child, out, depth + 1);
}

std::vector<std::string> describe(const Document& d) {
  std::vector<std::string> out{d.documentName()};
  describe(*d.rootLayer(), out);
  describe(*d.rootMarquee(), out);
  return out;
}

std::shared_ptr<Layer> layer(const std::string& name, std::shared_ptr<OBitmap> bitmap, Document* d, double x,
                             double y) {
  auto l = Layer::initWithBitmap(std::move(bitmap), d, QPointF(0, 0));
  l->setLowerLeftPoint(QPointF(x, y));
  l->setName(name);
  return l;
}

class DocumentArchive : public testing::Test {
 protected:
  // Three layouts of layers in nested groups, several kinds of selections
  // with their settings, and two undo steps of which one is undone.
  void SetUp() override {
    doc = allocWithDedicatedZone<Document>();
    doc->setDocumentName("/x/a.ovdoc");
    auto rgba = layer("Sky", patternBitmap(NSDeviceRGBColorSpace, 8, true, 7, 5, 1), doc.get(), 3, 4);
    rgba->setAngle(25);
    rgba->setCompression(NSTIFFCompressionJPEG);
    rgba->setQFactor(40.5f);
    auto cmyka = layer("Ink", patternBitmap(NSDeviceCMYKColorSpace, 8, true, 6, 4, 2), doc.get(), -2, 9);
    auto bit = layer("Line", patternBitmap(NSDeviceWhiteColorSpace, 1, false, 13, 3, 3), doc.get(), 1, 1);
    gone = layer("Gone", patternBitmap(NSDeviceRGBColorSpace, 8, true, 2, 2, 4), doc.get(), 0, 0);
    auto outer = std::make_shared<LayerGroup>();
    outer->setName("Outer");
    auto inner = std::make_shared<LayerGroup>();
    inner->setName("Inner");
    inner->addLayer(bit);
    outer->addLayer(inner);
    outer->addLayer(cmyka);
    doc->addLayer(outer);
    doc->addLayer(gone);
    doc->addLayer(rgba);
    ASSERT_TRUE(rgba && cmyka && bit && gone);

    auto rect = selfix::rectangle(QPointF(5, 5), 2, 3);
    rect->setMarqueeType(Marquee::kIntersect);
    rect->setIntensity(0.625);
    rect->setOutline(3.5);
    rect->setSmoothstep(1.25);
    rect->setIsOutline(true);
    auto text = std::make_shared<TextMarquee>(QPointF(3, 4));
    text->setFont("Helvetica-Bold", 30);
    text->setStringValue("Abc");
    auto subtract = std::make_shared<MarqueeGroup>();
    subtract->setMarqueeType(Marquee::kSubtract);
    subtract->addLayer(selfix::ellipse(QPointF(9, 9), 3, 2));
    subtract->addLayer(selfix::star(QPointF(20, 10), 8, 0.4, 12));
    doc->addMarquee(subtract);
    doc->addMarquee(text);
    doc->addMarquee(rect);

    // The removal has to happen between the two snapshots: the first is taken with "Gone" still in
    // the root, the second without it.
    auto removal = std::make_shared<GOUndoEntry>(doc.get());
    removal->setTitle("Delete");
    removal->preActionSnapshotWithObjects({gone});
    doc->rootLayer()->removeLayer(gone.get(), false);
    removal->postActionSnapshot();  // adds itself to the history
    // Made while the layer still has its 7x5 bitmap, before the 4x4 one is assigned. This kind of
    // entry does not add itself, so it is handed to the history here.
    auto replace = std::make_shared<FullBitmapUndoEntry>(rgba);
    rgba->assignNewBitmap(patternBitmap(NSDeviceRGBColorSpace, 8, true, 4, 4, 5));
    doc->undoHistory().addUndoEntry(replace);
    ASSERT_EQ(doc->undoHistory().undoLevels().size(), 2u);
    // Undoing one of the two steps leaves the history in the middle: "Sky" is 7x5 again and can be
    // redone, while "Gone" is still deleted. The root now holds "Outer" and "Sky".
    doc->quietUndo();
  }

  std::shared_ptr<Document> doc;
  std::shared_ptr<Layer> gone;
};

}  // namespace

TEST_F(DocumentArchive, EverythingReadsBackAndUndoesAlike) {
  const auto data = doc->archivedRepresentation();
  ASSERT_FALSE(data.empty());
  auto copy = allocWithDedicatedZone<Document>();
  ASSERT_TRUE(copy->setupFromArchivedRepresentationInData(data));
  EXPECT_EQ(describe(*copy), describe(*doc));
  for (const auto& l : copy->pureLayerSet()) EXPECT_EQ(l->document(), copy.get()) << l->name();

  const auto& a = doc->undoHistory();
  const auto& b = copy->undoHistory();
  EXPECT_EQ(b.currentLevel(), a.currentLevel());
  ASSERT_EQ(b.undoLevels().size(), a.undoLevels().size());
  for (size_t i = 0; i < a.undoLevels().size(); ++i) {
    EXPECT_EQ(b.undoLevels()[i]->title(), a.undoLevels()[i]->title());
    EXPECT_EQ(typeid(*b.undoLevels()[i]), typeid(*a.undoLevels()[i]));
  }
  // The steps act on the trees read with them.
  for (auto step : {&Document::quietRedo, &Document::quietUndo, &Document::quietUndo}) {
    (doc.get()->*step)();
    (copy.get()->*step)();
    // Checked after every step: the redo puts the 4x4 bitmap into "Sky", the first undo takes it
    // out again, and the second undo reaches the deletion and reverses it.
    EXPECT_EQ(describe(*copy), describe(*doc));
  }
  EXPECT_EQ(copy->rootLayer()->count(), 3u);  // "Gone" is back
}

TEST_F(DocumentArchive, OpeningAFileNamesTheDocumentAfterThePath) {
  const std::string dir = testsupport::makeTempDir();
  const std::string path = dir + "/b.ovdoc";
  ASSERT_TRUE(doc->writeArchivedRepresentationToFile(path, true));
  auto opened = Document::initFromFile(path);
  ASSERT_TRUE(opened);
  // The stream carries "/x/a.ovdoc" as the name, but a document opened from a file goes by the
  // path it was opened under.
  EXPECT_EQ(opened->documentName(), path);
  EXPECT_EQ(opened->originalName(), path);
  EXPECT_FALSE(opened->isEdited());
  EXPECT_TRUE(opened->isRevertable());
  auto expected = describe(*doc);
  auto got = describe(*opened);
  expected[0] = got[0] = "";
  EXPECT_EQ(got, expected);

  // Saving again over the file replaces it whole.
  doc->rootLayer()->removeLayer(doc->rootLayer()->layers()[0].get(), false);
  ASSERT_TRUE(doc->writeArchivedRepresentationToFile(path, true));
  auto reopened = Document::initFromFile(path);
  ASSERT_TRUE(reopened);
  // The root held two objects after the fixture's deletion; one was removed before this save, so a
  // count of 2 would mean the old content was read.
  EXPECT_EQ(reopened->rootLayer()->count(), 1u);
  EXPECT_EQ(std::filesystem::directory_iterator(dir)->path(), path);  // no temporary left beside it
}

TEST_F(DocumentArchive, DamagedStreamsAnswerNilAndChangeNothing) {
  const auto data = doc->archivedRepresentation();
  auto target = allocWithDedicatedZone<Document>();
  target->setDocumentName("kept");
  const auto before = describe(*target);
  std::vector<std::vector<uint8_t>> damaged = {{}, {1, 2, 3}};
  // Prefixes of one byte, a third, a half, and all but the last byte, so that the stream breaks
  // off at different places.
  for (size_t cut : {size_t(1), data.size() / 3, data.size() / 2, data.size() - 1})
    damaged.emplace_back(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
  // One byte too many is damage as well, even though everything before it reads whole.
  auto extra = data;
  extra.push_back(0);
  damaged.push_back(extra);
  for (const auto& d : damaged) {
    EXPECT_FALSE(target->setupFromArchivedRepresentationInData(d)) << d.size();
    // The same target goes through all the streams, so a change left by one of them would show in
    // the later rounds too.
    EXPECT_EQ(describe(*target), before);
    EXPECT_EQ(target->undoHistory().undoLevels().size(), 0u);
  }

  const std::string dir = testsupport::makeTempDir();
  const std::string truncated = dir + "/t.ovdoc";
  {
    // The block closes the stream, which writes its buffer out, before the file is opened as a
    // document.
    std::ofstream out(truncated, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() / 2));
  }
  EXPECT_FALSE(Document::initFromFile(truncated));
  std::ofstream(dir + "/empty.ovdoc").close();
  EXPECT_FALSE(Document::initFromFile(dir + "/empty.ovdoc"));
  EXPECT_FALSE(Document::initFromFile(dir + "/missing.ovdoc"));
}

TEST_F(DocumentArchive, AnyVersionReadsAlike) {
  // Writes by hand the sequence the reader takes: a number, the name, the layer tree, the
  // selection tree and the history. A leading 7 must not keep the rest from being read.
  Archiver coder;
  coder.encodeInt(7);
  coder.encodeString(doc->documentName());
  coder.encodeObject(doc->rootLayer());
  coder.encodeObject(doc->rootMarquee());
  // An aliasing pointer: it shares ownership of the document but points at the document's history,
  // so the history is neither copied nor deleted on its own.
  coder.encodeObject(std::shared_ptr<const UndoHistory>(doc, &doc->undoHistory()));
  auto copy = allocWithDedicatedZone<Document>();
  ASSERT_TRUE(copy->setupFromArchivedRepresentationInData(coder.archivedData()));
  EXPECT_EQ(describe(*copy), describe(*doc));
}
