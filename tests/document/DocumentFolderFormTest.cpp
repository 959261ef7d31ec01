// Both forms of the native document written to disk and opened again, the
// folder form's contents and how it replaces a previous version, and folders
// that are damaged or tampered with.
#include <gtest/gtest.h>

#include <stdio.h>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "SelectionFixtures.h"
#include "document/documents/Document.h"
#include "document/documents/NativeDocumentFiles.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GOUndoEntry.h"
#include "document/selections/BitmapMarquee.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/PathMarquee.h"
#include "document/selections/TextMarquee.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "platform/PropertyList.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"
#include "support/Bitmaps.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::patternBitmap;

// Whole rows, any padding at their ends included. The tree descriptions hash this string, and the
// test of extra images compares it directly.
std::string bytesOf(const OBitmap& b) {
  return std::string(reinterpret_cast<const char*>(b.bitmapData()), size_t(b.bytesPerRow()) * b.pixelsHigh());
}

// Archive is the single file made by writeArchivedRepresentationToFile, Folder the directory made
// by archiveToFileNamed. The value also decides what a description may contain, since the folder
// form does not keep everything.
enum class Form { Archive, Folder };

// A TIFF file tells no device space from a calibrated one: read back, the
// grey and RGB layers answer the calibrated names.
std::string spaceName(const OBitmap& b, Form form) {
  // Both sides of a comparison pass through here, so a device name from the document in memory and
  // a calibrated one from its TIFF file come out as the same text. Other spaces, such as CMYK,
  // keep their own name.
  const std::string& space = b.colorSpaceName();
  if (form == Form::Folder && space == NSDeviceRGBColorSpace) return NSCalibratedRGBColorSpace;
  if (form == Form::Folder && space == NSDeviceWhiteColorSpace) return NSCalibratedWhiteColorSpace;
  return space;
}

// What a tree keeps, one line per object in tree order, and the objects'
// matrices apart: the folder form stores them as text of ten decimals.
struct TreeState {
  // Compared exactly, as text.
  std::vector<std::string> lines;
  // Compared number by number with a tolerance. Only a TransformObject adds one, so an index here
  // is not an index into the lines.
  std::vector<std::array<double, 6>> matrices;
};

// Appends to what is already in the state, a parent before its children, so that two trees can be
// written one after the other. The depth that starts each line makes a change of nesting visible
// even when names and order stay the same.
void describe(const GroupObject& object, Form form, TreeState& out, int depth = 0) {
  std::ostringstream line;
  line << depth << ' ' << typeid(object).name() << " '" << object.name() << "' " << object.isActive();
  if (auto* t = dynamic_cast<const TransformObject*>(&object)) {
    std::array<double, 6> m;
    t->transform().getMatrix(m.data());
    out.matrices.push_back(m);
  }
  if (auto* layer = dynamic_cast<const Layer*>(&object)) {
    const OBitmap& b = *layer->bitmap();
    line << ' ' << b.pixelsWide() << 'x' << b.pixelsHigh() << ' ' << b.bitsPerSample() << '/' << b.samplesPerPixel()
         << ' ' << b.hasAlpha() << ' ' << b.isPlanar() << ' ' << spaceName(b, form) << ' ' << b.size().width() << 'x'
         << b.size().height() << ' ' << std::hash<std::string>()(bytesOf(b));
    // The folder form takes a layer's compression from its TIFF file.
    if (form == Form::Archive) line << ' ' << layer->compression() << ' ' << layer->qFactor();
  } else if (auto* m = dynamic_cast<const Marquee*>(&object)) {
    line << ' ' << m->marqueeType() << ' ' << m->intensity() << ' ' << m->outline() << ' ' << m->smoothstep() << ' '
         << m->isOutline() << ' ' << m->untransformedBoundingBox().width() << 'x'
         << m->untransformedBoundingBox().height();
    if (auto* t = dynamic_cast<const TextMarquee*>(m)) line << ' ' << t->stringValue() << ' ' << t->fontName();
    if (auto* p = dynamic_cast<const PathMarquee*>(m)) line << ' ' << p->userPath().operators().size();
  } else if (auto* g = dynamic_cast<const MarqueeGroup*>(&object)) {
    // A nested group's combine type is not part of the folder form.
    if (form == Form::Archive) line << ' ' << g->marqueeType();
  }
  out.lines.push_back(line.str());
  if (auto* group = dynamic_cast<const GroupRoot*>(&object))
    for (const auto& child : group->layers()) describe(*child, form, out, depth + 1);
}

// The layer tree comes first and the selection tree after it, in the same two lists; the matrices
// of both are therefore compared in one run.
TreeState describe(const Document& d, Form form) {
  TreeState state;
  describe(*d.rootLayer(), form, state);
  describe(*d.rootMarquee(), form, state);
  return state;
}

// Compares structure and settings first, then the matrices, then what the selections render. The
// last step covers what the lines leave out, such as the points of a path, of which only the
// number of operators is written.
void expectSameTrees(const Document& got, const Document& expected, Form form) {
  const TreeState a = describe(got, form);
  const TreeState b = describe(expected, form);
  EXPECT_EQ(a.lines, b.lines);
  // With different counts the loop below would read past the end of the shorter list. The
  // assertion leaves only this helper; the calling test goes on.
  ASSERT_EQ(a.matrices.size(), b.matrices.size());
  // With a tolerance of 0 only equal numbers pass, as the archive must give back the very same
  // doubles. Rounding to ten decimals shifts a number by at most 0.00000000005, which is well
  // within the 0.000000001 allowed for the folder form.
  const double tolerance = form == Form::Archive ? 0 : 1e-9;
  for (size_t i = 0; i < a.matrices.size(); ++i)
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.matrices[i][k], b.matrices[i][k], tolerance) << i << ' ' << k;
  // Every kind of selection renders the same combined mask.
  const auto layer = selfix::layer72(40, 40);
  EXPECT_EQ(selfix::weights(got.rootMarquee()->maskForLayer(layer), 40, 40),
            selfix::weights(expected.rootMarquee()->maskForLayer(layer), 40, 40));
}

std::shared_ptr<Layer> layer(const std::string& name, std::shared_ptr<OBitmap> bitmap, Document* d, double x,
                             double y) {
  // Made at the origin first and then moved by its lower left corner, so the coordinates given to
  // this helper mean that corner whatever the size of the bitmap.
  auto l = Layer::initWithBitmap(std::move(bitmap), d, QPointF(0, 0));
  l->setLowerLeftPoint(QPointF(x, y));
  l->setName(name);
  return l;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so
// an equality between two results says little unless one of them is known to have content.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content of an existing file. The stream closes on return, so the text is on
// its way to the reader before the next statement runs.
void spit(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Sorted, because a directory is listed in no particular order. Hidden names are included, which
// is how the tests notice temporaries left behind; the contents of subfolders are not.
std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a new temporary directory and a new document. The saves take their path as an
// argument, so the name given to the document here plays no part in where they write.
class FolderForm : public testing::Test {
 protected:
  // Layers of three layouts in nested groups, selections of five kinds with
  // their settings, and an undo history of three steps, the last undone.
  void SetUp() override {
    dir = testsupport::makeTempDir();
    doc = allocWithDedicatedZone<Document>();
    doc->setDocumentName("/x/a.ovdoc");
    rgba = layer("Sky", patternBitmap(NSDeviceRGBColorSpace, 8, true, 7, 5, 1), doc.get(), 3, 4);
    rgba->setAngle(25);
    cmyka = layer("Ink", patternBitmap(NSDeviceCMYKColorSpace, 8, true, 6, 4, 2), doc.get(), -2, 9);
    cmyka->setSize(QSizeF(12, 6), true);
    auto bit = layer("Line", patternBitmap(NSDeviceWhiteColorSpace, 1, false, 13, 3, 3), doc.get(), 1, 1);
    gone = layer("Gone", patternBitmap(NSDeviceRGBColorSpace, 8, true, 2, 2, 4), doc.get(), 0, 0);
    auto outer = std::make_shared<LayerGroup>();
    outer->setName("Outer");
    auto inner = std::make_shared<LayerGroup>();
    inner->setName("Inner");
    inner->addLayer(bit);
    outer->addLayer(inner);
    outer->addLayer(cmyka);
    // The document's addLayer puts a new object at the front of the root, while a group's addLayer
    // appends. Tree order is therefore "Sky", then "Outer" with "Line" inside "Inner", then "Ink";
    // the folder form numbers them 1, 2 and 3.
    doc->addLayer(outer);
    doc->addLayer(gone);
    doc->addLayer(rgba);

    auto rect = selfix::rectangle(QPointF(5, 5), 2, 3);
    rect->setMarqueeType(Marquee::kIntersect);
    rect->setIntensity(0.625);
    rect->setSmoothstep(1.25);
    rect->setName("Box");
    auto text = std::make_shared<TextMarquee>(QPointF(3, 4));
    text->setFont("Helvetica-Bold", 30);
    text->setStringValue("Abc");
    auto path = std::make_shared<PathMarquee>(QPointF(2, 2));
    path->userPath().moveTo(QPointF(0, 0));
    path->userPath().lineTo(QPointF(20, 3));
    path->userPath().curveTo(QPointF(25, 10), QPointF(15, 20), QPointF(4, 18));
    path->userPath().closePath();
    // The points were put straight into the user path, so its frame is brought up to date once
    // they are all there.
    path->userPath().recalculateFrame();
    path->setIsOutline(true);
    path->setOutline(2.5);
    auto stamp = patternBitmap(NSDeviceWhiteColorSpace, 8, true, 9, 7, 9);
    auto bitmapMarquee = BitmapMarquee::initWithBitmap(*stamp, HVAffineTransform::translationTransform(20, 20));
    ASSERT_TRUE(bitmapMarquee);
    bitmapMarquee->setMarqueeType(Marquee::kSubtract);
    // Despite the variable's name the group keeps its default combine type. The folder form does
    // not store that of a nested group, so a type set here could make the masks differ after
    // reading.
    auto subtract = std::make_shared<MarqueeGroup>();
    subtract->setName("Holes");
    subtract->addLayer(selfix::ellipse(QPointF(9, 9), 3, 2));
    subtract->addLayer(selfix::star(QPointF(20, 10), 8, 0.4, 12));
    // Selections are added at the front too, so the order is reversed: the rectangle becomes 4,
    // the text 5, the path 6, the bitmap 7, and the two shapes in "Holes" 8 and 9. The damage
    // cases below rely on these numbers.
    doc->addMarquee(subtract);
    doc->addMarquee(bitmapMarquee);
    doc->addMarquee(path);
    doc->addMarquee(text);
    doc->addMarquee(rect);

    // The first snapshot has to be taken while "Gone" is in the root and the second after it has
    // left.
    auto removal = std::make_shared<GOUndoEntry>(doc.get());
    removal->setTitle("Delete");
    removal->preActionSnapshotWithObjects({gone});
    doc->rootLayer()->removeLayer(gone.get(), false);
    removal->postActionSnapshot();  // adds itself to the history
    // Each bitmap entry is made before its layer gets the new bitmap, and is then added by hand.
    // The new "Ink" has the same 6x4 layout as the old one, so only the pixel hash can tell
    // whether this step was undone.
    auto ink = std::make_shared<FullBitmapUndoEntry>(cmyka);
    cmyka->assignNewBitmap(patternBitmap(NSDeviceCMYKColorSpace, 8, true, 6, 4, 7));
    doc->undoHistory().addUndoEntry(ink);
    auto sky = std::make_shared<FullBitmapUndoEntry>(rgba);
    rgba->assignNewBitmap(patternBitmap(NSDeviceRGBColorSpace, 8, true, 4, 4, 5));
    doc->undoHistory().addUndoEntry(sky);
    ASSERT_EQ(doc->undoHistory().undoLevels().size(), 3u);
    // Takes back the change to "Sky" only. What the tests save therefore has the 7x5 "Sky", the
    // new pixels of "Ink" and no "Gone": three layers in all, with one step left to redo and two
    // to undo.
    doc->quietUndo();
  }

  std::string dir;
  std::shared_ptr<Document> doc;
  std::shared_ptr<Layer> rgba, cmyka, gone;
};

}  // namespace

TEST_F(FolderForm, BothFormsOpenWithEveryObjectAndTheArchiveWithItsUndoSteps) {
  for (Form form : {Form::Archive, Form::Folder}) {
    SCOPED_TRACE(form == Form::Archive ? "archive" : "folder");
    const std::string path = dir + (form == Form::Archive ? "/archive.ovdoc" : "/folder.ovdoc");
    ASSERT_TRUE(form == Form::Archive ? doc->writeArchivedRepresentationToFile(path, true)
                                      : doc->archiveToFileNamed(path, true));
    // The two forms are told apart on disk by whether the path is a directory.
    EXPECT_EQ(fs::is_directory(path), form == Form::Folder);
    auto opened = Document::initFromFile(path);
    ASSERT_TRUE(opened);
    expectSameTrees(*opened, *doc, form);
    // A layer must belong to the document that was opened, not to the one that was saved.
    for (const auto& l : opened->pureLayerSet()) EXPECT_EQ(l->document(), opened.get()) << l->name();
    EXPECT_EQ(opened->documentName(), path);
    EXPECT_FALSE(opened->isEdited());
    if (form == Form::Folder) {
      // No undo history in this form; clean but not revertable until saved.
      EXPECT_TRUE(opened->undoHistory().undoLevels().empty());
      EXPECT_FALSE(opened->isRevertable());
      EXPECT_EQ(opened->originalName(), "");
      continue;
    }
    EXPECT_TRUE(opened->isRevertable());
    ASSERT_EQ(opened->undoHistory().undoLevels().size(), 3u);
    EXPECT_EQ(opened->undoHistory().currentLevel(), doc->undoHistory().currentLevel());
    // Undo and redo act alike on both, pixels included.
    auto copy = allocWithDedicatedZone<Document>();
    // The steps are played on a second document read from the same state, not on the fixture's
    // own, which has to stay unchanged for the folder pass of this loop.
    ASSERT_TRUE(copy->setupFromArchivedRepresentationInData(doc->archivedRepresentation()));
    for (auto step : {&Document::quietRedo, &Document::quietUndo, &Document::quietUndo, &Document::quietUndo}) {
      (copy.get()->*step)();
      (opened.get()->*step)();
      // After the redo "Sky" is 4x4 on both sides. The three undos then take back "Sky", "Ink" and
      // the deletion in turn, and the trees must agree exactly after each of them.
      expectSameTrees(*opened, *copy, form);
    }
    EXPECT_EQ(opened->rootLayer()->count(), 3u);  // "Gone" is back
  }
}

TEST_F(FolderForm, FolderHoldsTextPropertyListsAndTiffFilesNamedBySequentialIds) {
  const std::string path = dir + "/b.ovdoc";
  ASSERT_TRUE(doc->archiveToFileNamed(path, false));
  // Layers 1 to 3 in tree order, then the selections 4 to 9.
  EXPECT_EQ(entriesOf(path),
            (std::vector<std::string>{"1.ovlayer1", "2.ovlayer1", "3.ovlayer1", "4.ovmarquee1", "5.ovmarquee1",
                                      "6.ovmarquee1", "7.ovmarquee1", "8.ovmarquee1", "9.ovmarquee1",
                                      "LayerInfo.plist", "LayerTransform.plist", "MarqueeInfo.plist"}));
  // In the hierarchy an array is a group: its first element is the group's name and the others are
  // its children in order. A string child is the id of an object file, an array child is a nested
  // group. The groups themselves use up no id.
  const auto layerInfo = PropertyList::fromText(slurp(path + "/LayerInfo.plist"));
  ASSERT_TRUE(layerInfo);
  using A = PlistValue::Array;
  EXPECT_EQ(*layerInfo, PlistValue(A{doc->rootLayer()->name(), "1",
                                     PlistValue(A{"Outer", PlistValue(A{"Inner", "2"}), "3"})}));
  const auto marqueeInfo = PropertyList::fromText(slurp(path + "/MarqueeInfo.plist"));
  ASSERT_TRUE(marqueeInfo);
  EXPECT_EQ(*marqueeInfo,
            PlistValue(A{doc->rootMarquee()->name(), "4", "5", "6", "7", PlistValue(A{"Holes", "8", "9"})}));
  const auto entries = PropertyList::fromText(slurp(path + "/LayerTransform.plist"));
  ASSERT_TRUE(entries && entries->isDictionary());
  // One entry for each layer file, keyed by its id; "Outer" and "Inner" have none.
  EXPECT_EQ(entries->count(), 3u);
  const PlistValue sky = entries->objectForKey("1");
  EXPECT_EQ(sky.objectForKey("Name").asString(), "Sky");
  EXPECT_EQ(sky.objectForKey("Transform").asString(), rgba->transform().description());
  int code = 0;
  float factor = 0;
  rgba->bitmap()->getCompression(&code, &factor);
  EXPECT_EQ(sky.objectForKey("Compression").asString(), std::to_string(code));

  // Saved without compression: the TIFFs are uncompressed, and libtiff's own
  // tools read every one.
  for (const char* file : {"1.ovlayer1", "2.ovlayer1", "3.ovlayer1"}) {
    auto back = OBitmap::imageRepWithContentsOfFile(path + "/" + file);
    ASSERT_TRUE(back) << file;
    back->getCompression(&code, &factor);
    EXPECT_EQ(code, NSTIFFCompressionNone) << file;
  }
  // A layer's file is its bitmap's TIFF, as the platform encodes it.
  const std::vector<uint8_t> skyTIFF = rgba->bitmap()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0);
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two whole binary files.
  EXPECT_TRUE(slurp(path + "/1.ovlayer1") == std::string(skyTIFF.begin(), skyTIFF.end()));
  // The second argument is what selects compression: the same document saved again over the same
  // path now has LZW in its files.
  ASSERT_TRUE(doc->archiveToFileNamed(path, true));
  const std::vector<uint8_t> skyLZW = rgba->bitmap()->TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 0);
  EXPECT_TRUE(slurp(path + "/1.ovlayer1") == std::string(skyLZW.begin(), skyLZW.end()));
  for (const char* tool : {"tiffinfo", "tiffdump"}) {
    const std::string program = std::string("/usr/bin/") + tool;
    // Skipping ends the test here, but all the checks above have already run by then.
    if (!fs::exists(program)) {
      GTEST_SKIP() << program << " is missing";
    }
    for (const char* file : {"1.ovlayer1", "2.ovlayer1", "3.ovlayer1"}) {
      QProcess process;
      process.start(QString::fromStdString(program), QStringList{QString::fromStdString(path + "/" + file)});
      // Waits at most 30000 milliseconds. The answer is false for a program that could not be
      // started as well.
      ASSERT_TRUE(process.waitForFinished(30000)) << tool;
      const std::string output = process.readAllStandardOutput().toStdString();
      EXPECT_EQ(process.exitCode(), 0) << tool << ' ' << file << process.readAllStandardError().toStdString();
      if (std::string(tool) == "tiffinfo") {
        EXPECT_NE(output.find("LZW"), std::string::npos) << output;
      }
    }
  }
}

TEST_F(FolderForm, SavingOverAPreviousVersionKeepsItAsBackupAndNeverLosesIt) {
  const std::string path = dir + "/b.ovdoc";
  const std::string backup = dir + "/b~.ovdoc";
  ASSERT_TRUE(doc->archiveToFileNamed(path, true));
  EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"b.ovdoc"}));
  // The hierarchy text serves as the mark of a version: later it shows which version lies under
  // the name and which under the backup name.
  const std::string firstLayers = slurp(path + "/LayerInfo.plist");

  // Without "Sky" the ids are given out anew: "Line" becomes 1, "Ink" 2, and the selections start
  // at 3. The hierarchy text differs from the first version's, and no layer file numbered 3 may
  // remain.
  doc->rootLayer()->removeLayer(rgba.get(), false);
  ASSERT_TRUE(doc->archiveToFileNamed(path, true));
  EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"b.ovdoc", "b~.ovdoc"}));
  EXPECT_EQ(slurp(backup + "/LayerInfo.plist"), firstLayers);
  const std::string secondLayers = slurp(path + "/LayerInfo.plist");
  EXPECT_NE(secondLayers, firstLayers);
  EXPECT_FALSE(fs::exists(path + "/3.ovlayer1"));  // no stale object file of the first version

  // A second save replaces the backup.
  ASSERT_TRUE(doc->archiveToFileNamed(path, true));
  // Nothing changed between the last two saves, so the text alone looks the same at both places.
  // What counts is that the backup no longer has the first version's.
  EXPECT_EQ(slurp(backup + "/LayerInfo.plist"), secondLayers);

  // A save that cannot be completed leaves both versions as they were and
  // nothing beside them: a leaf of no kind has no object file.
  doc->rootLayer()->addLayer(std::make_shared<GroupObject>());
  // The plain object added above is neither a group nor something with an object file of its own,
  // so the save gives up while the earlier folders must stay as they are.
  EXPECT_FALSE(doc->archiveToFileNamed(path, true));
  EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"b.ovdoc", "b~.ovdoc"}));
  EXPECT_EQ(slurp(path + "/LayerInfo.plist"), secondLayers);
  EXPECT_TRUE(Document::initFromFile(path));
}

TEST_F(FolderForm, EitherFormReplacesTheOtherAndKeepsItAsTheBackup) {
  const std::string path = dir + "/c.ovdoc", backup = dir + "/c~.ovdoc";
  ASSERT_TRUE(doc->archiveToFileNamed(path, true));
  const std::string folderLayers = slurp(path + "/LayerInfo.plist");
  // The folder the archive replaces was not made by this save: it stays, as the backup.
  ASSERT_TRUE(doc->writeArchivedRepresentationToFile(path, true));
  // Replacing a folder by an archive turns the directory at this path into a regular file, and no
  // third argument was needed to keep the folder as the backup.
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"c.ovdoc", "c~.ovdoc"}));
  EXPECT_EQ(slurp(backup + "/LayerInfo.plist"), folderLayers);
  auto opened = Document::initFromFile(path);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->undoHistory().undoLevels().size(), 3u);

  // Holds the archive's bytes, so that the backup can be checked for being that same file after
  // the folder has taken its place.
  const std::string archive = slurp(path);
  ASSERT_TRUE(doc->archiveToFileNamed(path, true));
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(slurp(backup), archive);  // the archive is the backup now, the older backup folder gone
  ASSERT_TRUE(Document::initFromFile(path));

  // Archive over archive keeps a backup only when asked.
  ASSERT_TRUE(doc->writeArchivedRepresentationToFile(path, true));
  // The archive above replaced a folder, which became the backup. The next save replaces an
  // archive without asking for a backup, so the folder stays there. The one after it passes true
  // as third argument, and the archive it replaces pushes the folder out.
  ASSERT_TRUE(fs::is_directory(backup));
  const std::string second = slurp(path);
  ASSERT_TRUE(doc->writeArchivedRepresentationToFile(path, true));
  EXPECT_TRUE(fs::is_directory(backup));
  ASSERT_TRUE(doc->writeArchivedRepresentationToFile(path, true, true));
  EXPECT_EQ(slurp(backup), second);
  EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"c.ovdoc", "c~.ovdoc"}));
}

TEST_F(FolderForm, AFolderThatIsNoDocumentOfOursIsNeverReplacedOrRemoved) {
  struct Case {
    // Not only a label: the cases whose text contains "user's file" get a letter.txt, so the
    // wording decides what is set up and what is checked afterwards.
    const char* what;
    const char* folder;  // the folder in the way, relative to dir
    bool backup;         // it sits at the backup name
  };
  const Case cases[] = {
      {"a folder holding a user's file at the name", "t.ovdoc", false},
      {"an empty folder at the name", "t.ovdoc", false},
      {"a folder holding a user's file at the backup name", "t~.ovdoc", true},
  };
  for (const Case& c : cases) {
    for (Form form : {Form::Folder, Form::Archive}) {
      SCOPED_TRACE(testing::Message() << c.what << (form == Form::Folder ? ", folder form" : ", archive form"));
      // A fresh directory for every pair of case and form, so that the count of entries at the end
      // sees only what this save left.
      const std::string folder = testsupport::makeTempDir("notours"), path = folder + "/t.ovdoc";
      // For the backup case a proper document must be at the name already. Saving over it would
      // have to move it to the backup name, and that is where the user's folder stands.
      if (c.backup) {
        ASSERT_TRUE(doc->writeArchivedRepresentationToFile(path, true));
      }
      const std::string previous = c.backup ? slurp(path) : "";
      fs::create_directory(folder + "/" + c.folder);
      if (std::string(c.what).find("user's file") != std::string::npos)
        spit(folder + "/" + c.folder + "/letter.txt", "Dear ...");
      const bool saved = form == Form::Folder ? doc->archiveToFileNamed(path, true)
                                              : doc->writeArchivedRepresentationToFile(path, true, true);
      // Refusing is the required result even for the empty folder: nothing in it shows that it is
      // a document.
      EXPECT_FALSE(saved);
      EXPECT_TRUE(fs::is_directory(folder + "/" + c.folder));
      if (std::string(c.what).find("user's file") != std::string::npos) {
        EXPECT_EQ(slurp(folder + "/" + c.folder + "/letter.txt"), "Dear ...");
      }
      // The refused save must leave the document at the name byte for byte as it was. Two entries
      // are expected in this case, the document and the folder; in the others only the folder.
      if (c.backup) {
        EXPECT_EQ(slurp(path), previous);
      }
      // Nothing left beside them either.
      EXPECT_EQ(entriesOf(folder).size(), c.backup ? 2u : 1u);
    }
  }
}

TEST_F(FolderForm, DamagedOrTamperedFoldersAnswerNil) {
  using A = PlistValue::Array;
  using D = PlistValue::Dictionary;
  // Goes through the parser and back, so the file stays well-formed text and the reader has to
  // notice the wrong content instead of a syntax error. A failed assertion leaves only this
  // lambda.
  auto editPlist = [](const std::string& file, const std::function<void(PlistValue&)>& edit) {
    auto value = PropertyList::fromText(slurp(file));
    ASSERT_TRUE(value) << file;
    edit(*value);
    spit(file, PropertyList::toText(*value));
  };
  // Works on a copy of the items and then replaces the whole value, which for the hierarchy files
  // adds one more child at the end of the root group.
  auto appendTo = [](PlistValue& v, PlistValue item) {
    A items = v.asArray();
    items.push_back(std::move(item));
    v = PlistValue(std::move(items));
  };
  // In a hierarchy index 0 is the group's name and index 1 its first child. An index past the end
  // throws.
  auto replaceAt = [](PlistValue& v, size_t i, PlistValue item) {
    A items = v.asArray();
    items.at(i) = std::move(item);
    v = PlistValue(std::move(items));
  };
  // A readable TIFF outside the document folder. The case that links to it can then fail only
  // because it is a link, not because of the image.
  const std::string outside = dir + "/outside.tiff";
  ASSERT_TRUE(rgba->archiveToPath(outside, true));

  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> damage;
  };
  // Each case spoils one thing in a folder that was readable before. Ids must be plain, in range
  // and unique: "../1" would lead out of the folder, and 4294967297 is 2^32 + 1, which cut to 32
  // bits would pass for 1. The cases about MarqueeTransform.plist create that file, as the save
  // does not write it for this document.
  const std::vector<Case> cases = {
      {"missing layer file", [](const std::string& f) { fs::remove(f + "/2.ovlayer1"); }},
      {"truncated layer file",
       [](const std::string& f) { spit(f + "/1.ovlayer1", slurp(f + "/1.ovlayer1").substr(0, 200)); }},
      {"empty layer file", [](const std::string& f) { spit(f + "/3.ovlayer1", ""); }},
      {"layer file not a TIFF", [](const std::string& f) { spit(f + "/3.ovlayer1", "not an image at all"); }},
      {"layer file a link out of the folder",
       [&](const std::string& f) {
         fs::remove(f + "/1.ovlayer1");
         fs::create_symlink(outside, f + "/1.ovlayer1");
       }},
      {"layer file a folder",
       [](const std::string& f) {
         fs::remove(f + "/1.ovlayer1");
         fs::create_directory(f + "/1.ovlayer1");
       }},
      {"missing selection file", [](const std::string& f) { fs::remove(f + "/6.ovmarquee1"); }},
      {"truncated selection file",
       [](const std::string& f) {
         const std::string s = slurp(f + "/7.ovmarquee1");
         spit(f + "/7.ovmarquee1", s.substr(0, s.size() / 2));
       }},
      {"selection file holding a layer",
       [](const std::string& f) { fs::copy_file(f + "/1.ovlayer1", f + "/4.ovmarquee1", fs::copy_options::overwrite_existing); }},
      {"hierarchy not property-list text", [](const std::string& f) { spit(f + "/LayerInfo.plist", "( \"x\", ("); }},
      {"hierarchy a dictionary", [](const std::string& f) { spit(f + "/LayerInfo.plist", "{ a = b; }"); }},
      {"hierarchy a folder",
       [](const std::string& f) {
         fs::remove(f + "/LayerInfo.plist");
         fs::create_directory(f + "/LayerInfo.plist");
       }},
      {"hierarchy a link",
       [&](const std::string& f) {
         // The file linked to is an exact copy of the hierarchy, so again the link itself is the
         // only thing wrong.
         spit(dir + "/elsewhere.plist", slurp(f + "/LayerInfo.plist"));
         fs::remove(f + "/LayerInfo.plist");
         fs::create_symlink(dir + "/elsewhere.plist", f + "/LayerInfo.plist");
       }},
      {"group name not a string",
       [&](const std::string& f) { editPlist(f + "/LayerInfo.plist", [&](PlistValue& v) { replaceAt(v, 0, A{"x"}); }); }},
      {"child a dictionary",
       [&](const std::string& f) {
         editPlist(f + "/LayerInfo.plist", [&](PlistValue& v) { appendTo(v, PlistValue(D{{"a", "b"}})); });
       }},
      {"id climbing out", [&](const std::string& f) {
         editPlist(f + "/LayerInfo.plist", [&](PlistValue& v) { replaceAt(v, 1, "../1"); });
       }},
      {"id naming nothing",
       [&](const std::string& f) { editPlist(f + "/LayerInfo.plist", [&](PlistValue& v) { appendTo(v, "99"); }); }},
      {"id too large",
       [&](const std::string& f) { editPlist(f + "/LayerInfo.plist", [&](PlistValue& v) { appendTo(v, "4294967297"); }); }},
      {"duplicate id",
       [&](const std::string& f) { editPlist(f + "/LayerInfo.plist", [&](PlistValue& v) { appendTo(v, "1"); }); }},
      {"duplicate id in a nested group",
       [&](const std::string& f) {
         // Id 8 is already used inside "Holes". Putting it into another group shows that ids must
         // be unique in the whole tree and not just among the children of one group.
         editPlist(f + "/MarqueeInfo.plist", [&](PlistValue& v) { appendTo(v, A{"Again", "8"}); });
       }},
      {"entries an array", [](const std::string& f) { spit(f + "/LayerTransform.plist", "( a )"); }},
      {"entry not a dictionary",
       [&](const std::string& f) {
         editPlist(f + "/LayerTransform.plist", [](PlistValue& v) { v.setObjectForKey("2", "x"); });
       }},
      {"transform not a string",
       [&](const std::string& f) {
         // The entry is taken out, changed and set back under its key, so the other entries stay
         // as they were saved. Id 2 is "Line".
         editPlist(f + "/LayerTransform.plist", [](PlistValue& v) {
           PlistValue e = v.objectForKey("2");
           e.setObjectForKey("Transform", A{"1"});
           v.setObjectForKey("2", e);
         });
       }},
      {"transform cut short",
       [&](const std::string& f) {
         editPlist(f + "/LayerTransform.plist", [](PlistValue& v) {
           PlistValue e = v.objectForKey("2");
           // An affine transform needs six numbers and only three are given here. The reader must
           // not fill in the rest.
           e.setObjectForKey("Transform", "Affine\n1.0 0.0   3.0\n");
           v.setObjectForKey("2", e);
         });
       }},
      {"name not a string",
       [&](const std::string& f) {
         editPlist(f + "/LayerTransform.plist", [](PlistValue& v) {
           PlistValue e = v.objectForKey("1");
           e.setObjectForKey("Name", D{{"a", "b"}});
           v.setObjectForKey("1", e);
         });
       }},
      {"selection entries damaged", [](const std::string& f) { spit(f + "/MarqueeTransform.plist", "{ 4 = "); }},
      {"selection hierarchy damaged", [](const std::string& f) { spit(f + "/MarqueeInfo.plist", "\"text\""); }},
      {"extra image damaged", [](const std::string& f) { spit(f + "/extra.png", "\x89PNG but not really"); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case damages its own newly saved folder, so no damage carries over to the next one.
    const std::string folder = dir + "/case" + std::to_string(n++) + ".ovdoc";
    ASSERT_TRUE(doc->archiveToFileNamed(folder, true));
    ASSERT_TRUE(Document::initFromFile(folder));  // whole before the damage
    c.damage(folder);
    EXPECT_FALSE(Document::initFromFile(folder));

    // Reading into a document leaves it as it was.
    auto target = allocWithDedicatedZone<Document>();
    // One layer in the target gives a failed read something to lose.
    auto kept = Layer::initWithBitmap(patternBitmap(NSDeviceRGBColorSpace, 8, true, 2, 2, 0), target.get());
    target->addLayer(kept);
    // The root objects are kept by pointer. Comparing them afterwards shows that they are the same
    // objects and not equal ones built in their place, which a comparison of contents could not
    // tell.
    const auto layers = target->rootLayer();
    const auto marquees = target->rootMarquee();
    EXPECT_FALSE(target->initializeFromFileWrapper(folder));
    EXPECT_EQ(target->rootLayer(), layers);
    EXPECT_EQ(target->rootMarquee(), marquees);
    EXPECT_EQ(layers->count(), 1u);
    // A read that failed must not mark the document as clean either.
    EXPECT_TRUE(target->isEdited());
  }
}

// What the reader ignores leaves the rest of the document to be read.
TEST_F(FolderForm, IdsWithLeadingZerosAndEntriesOfNoObjectStillRead) {
  using A = PlistValue::Array;
  using D = PlistValue::Dictionary;
  // Parses, changes and rewrites one file, so that what the reader meets is still a well-formed
  // property list.
  auto edit = [](const std::string& file, const std::function<void(PlistValue&)>& change) {
    auto value = PropertyList::fromText(slurp(file));
    ASSERT_TRUE(value) << file;
    change(*value);
    spit(file, PropertyList::toText(*value));
  };
  auto replaceAt = [](PlistValue& v, size_t i, PlistValue item) {
    A items = v.asArray();
    items.at(i) = std::move(item);
    v = PlistValue(std::move(items));
  };
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> change;
  };
  const std::vector<Case> cases = {
      {"layer id with leading zeros",
       [&](const std::string& f) {
         // Turns "1" into "001", which must still find 1.ovlayer1: ids in a hierarchy are matched
         // by their number and not by their spelling.
         edit(f + "/LayerInfo.plist", [&](PlistValue& v) { replaceAt(v, 1, "00" + v.objectAtIndex(1).asString()); });
       }},
      {"selection id with a leading zero",
       [&](const std::string& f) {
         edit(f + "/MarqueeInfo.plist", [&](PlistValue& v) { replaceAt(v, 1, "0" + v.objectAtIndex(1).asString()); });
       }},
      {"entries for no object",
       [&](const std::string& f) {
         edit(f + "/LayerTransform.plist", [](PlistValue& v) {
           // None of these keys belongs to an object. "01" is the delicate one: if it were matched
           // like an id in the hierarchy, layer 1 would be renamed and the comparison of names
           // below would fail.
           v.setObjectForKey("77", D{{"Name", "x"}});
           v.setObjectForKey("not an id", D{{"Transform", "Affine 1 0 0 1 5 5"}});
           v.setObjectForKey("01", D{{"Name", "never looked up"}});
         });
       }},
      {"selection entries for no object",
       [](const std::string& f) { spit(f + "/MarqueeTransform.plist", "{ 99 = { Name = x; }; }"); }},
  };
  ASSERT_TRUE(doc->archiveToFileNamed(dir + "/whole.ovdoc", true));
  // The baseline is itself read from disk and not taken from the fixture. Its transforms have been
  // through the same text of ten decimals, so their descriptions can be compared for equality.
  auto whole = Document::initFromFile(dir + "/whole.ovdoc");
  ASSERT_TRUE(whole);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir + "/ignored" + std::to_string(n++) + ".ovdoc";
    ASSERT_TRUE(doc->archiveToFileNamed(folder, true));
    c.change(folder);
    auto read = Document::initFromFile(folder);
    ASSERT_TRUE(read);
    const auto expected = whole->rootLayer()->deepLayers(), got = read->rootLayer()->deepLayers();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i]->name(), expected[i]->name());
      // Names are compared for every object, transforms only for those that are layers.
      if (auto a = std::dynamic_pointer_cast<Layer>(got[i])) {
        EXPECT_EQ(a->transform().description(), std::dynamic_pointer_cast<Layer>(expected[i])->transform().description());
      }
    }
    // For the selections only the number of objects is compared.
    EXPECT_EQ(read->rootMarquee()->deepLayers().size(), whole->rootMarquee()->deepLayers().size());
  }
}

TEST(FolderFormReading, ExtraImagesBecomeLayersAndObjectsWithoutEntriesKeepTheirOwnPlacement) {
  const std::string dir = testsupport::makeTempDir();
  const std::string folder = dir + "/extra.ovdoc";
  fs::create_directory(folder);
  // A folder written by hand with just a hierarchy: ids need not start at 1, and the files with
  // names and transforms may be absent.
  spit(folder + "/LayerInfo.plist", "( \"Base\", 5 )");
  auto photo = patternBitmap(NSDeviceRGBColorSpace, 8, false, 10, 6, 2);
  auto placed = Layer::initWithBitmap(photo, nullptr, QPointF(0, 0));
  ASSERT_TRUE(placed->archiveToPath(folder + "/5.ovlayer1", true));
  // The same image twice: 5.ovlayer1 is named by the hierarchy, while photo.tiff is not and has to
  // be picked up as an extra layer.
  ASSERT_TRUE(placed->archiveToPath(folder + "/photo.tiff", true));
  ASSERT_TRUE(placed->archiveToPath(dir + "/away.tiff", true));
  fs::create_symlink(dir + "/away.tiff", folder + "/linked.tiff");  // not a file of the folder: left out
  // Neither this file nor notes.txt is an image. Had the reader tried the hidden one as a TIFF,
  // opening would have failed, as it does for the damaged extra image above.
  spit(folder + "/.hidden.tiff", "not read");
  spit(folder + "/notes.txt", "not an image type");

  auto opened = Document::initFromFile(folder);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->rootLayer()->name(), "Base");
  const auto layers = opened->rootLayer()->layers();
  // One layer from the hierarchy and one from photo.tiff. The link, the hidden file and the text
  // file add none.
  ASSERT_EQ(layers.size(), 2u);
  auto fromFile = std::dynamic_pointer_cast<Layer>(layers[0]);
  auto extra = std::dynamic_pointer_cast<Layer>(layers[1]);  // appended at the bottom
  ASSERT_TRUE(fromFile && extra);
  // Made as a new layer is: centred, and named after the document then.
  const std::string name = fromFile->name();
  // Only the ending is checked, since the part before it comes from the document's name. A name
  // shorter than four characters would make substr throw.
  EXPECT_EQ(name.substr(name.size() - 4), " - 1") << name;
  EXPECT_EQ(bytesOf(*fromFile->bitmap()), bytesOf(*photo));
  EXPECT_EQ(bytesOf(*extra->bitmap()), bytesOf(*photo));
  EXPECT_TRUE(opened->marqueeList().size() == 1u);  // only the root: no selection files
}

namespace {

// Installs a hook for the length of a scope. The hook is shared by all saves, so the destructor
// clears it even when an assertion leaves the scope early. It resets to none and not to an earlier
// hook, so two of these must not be nested.
struct SaveStepHook {
  explicit SaveStepHook(std::function<bool(const std::string&)> hook) {
    NativeDocumentFiles::setSaveStepHook(std::move(hook));
  }
  ~SaveStepHook() { NativeDocumentFiles::setSaveStepHook(nullptr); }
};

// The name of the layer the saves below rename, as the file under `path` has it.
std::string versionAt(const std::string& path) {
  // A path that cannot be read as a document gives "nothing", and a readable document without such
  // a layer gives "no version". Tests can thus tell a broken or absent file from one with
  // unexpected content.
  auto opened = Document::initFromFile(path);
  if (!opened) return "nothing";
  for (const auto& object : opened->rootLayer()->deepLayers())
    for (const char* version : {"zero", "first", "second", "third"})
      if (object->name() == version) return object->name();
  return "no version";
}

}  // namespace

namespace {

// Where each version of the document is: the name, the backup, and every
// hidden temporary that reads as a document.
struct Versions {
  // Each string is an answer of versionAt, so "nothing" here means that the place is empty or
  // unreadable.
  std::string atName, atBackup;
  std::vector<std::string> hidden;  // the versions of the complete temporaries
  int incomplete = 0;               // temporaries marked incomplete
  // True when a whole copy is left anywhere. Temporaries marked incomplete are only counted and
  // never vouch for a version.
  bool has(const std::string& version) const {
    return atName == version || atBackup == version ||
           std::find(hidden.begin(), hidden.end(), version) != hidden.end();
  }
};

Versions versionsIn(const std::string& folder) {
  Versions v;
  v.atName = versionAt(folder + "/b.ovdoc");
  v.atBackup = versionAt(folder + "/b~.ovdoc");
  for (const std::string& name : entriesOf(folder)) {
    // Temporaries begin with a dot; the document and its backup do not.
    if (name.front() != '.') continue;
    // The ending has five characters, and the check of the length keeps the start position from
    // wrapping below zero.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
      ++v.incomplete;
    else {
      // Read under a name of the document's kind.
      const std::string probe = testsupport::makeTempDir("probe") + "/p.ovdoc";
      // The link lends the temporary a name ending in .ovdoc without renaming it, and lies in a
      // directory of its own so that the folder being examined does not change. A link is accepted
      // for the document itself, unlike one for a file inside it.
      fs::create_symlink(folder + "/" + name, probe);
      v.hidden.push_back(versionAt(probe));
    }
  }
  return v;
}

}  // namespace

TEST_F(FolderForm, ASaveStoppedAtAnyStepLeavesAWholeVersionUnderTheNameAndLosesNone) {
  for (Form form : {Form::Folder, Form::Archive}) {
    int steps = 0;
    // There is no upper limit: the save is repeated, stopped one step later each time, until one
    // gets through. With five steps, rounds 1 to 5 would be stopped and round 6 would complete and
    // end the loop.
    for (int stopAt = 1;; ++stopAt) {
      SCOPED_TRACE(testing::Message() << (form == Form::Folder ? "folder" : "archive") << " save stopped at step "
                                      << stopAt);
      const std::string folder = testsupport::makeTempDir("stopped"), path = folder + "/b.ovdoc";
      rgba->setName("first");
      ASSERT_TRUE(doc->archiveToFileNamed(path, true));
      rgba->setName("second");
      bool stopped = false;
      {
        int step = 0;
        // Counts the steps and answers false at the chosen one, which stops the save there. For
        // stopAt 3, steps 1 and 2 give true, and step 3 sets the flag and gives false. Another
        // call after that would clear the flag again, so a stopped save must announce no further
        // step.
        SaveStepHook hook([&](const std::string&) { return !(stopped = ++step == stopAt); });
        const bool saved = form == Form::Folder ? doc->archiveToFileNamed(path, true)
                                                : doc->writeArchivedRepresentationToFile(path, true, true);
        EXPECT_EQ(saved, !stopped);
        steps = step;
      }
      const Versions after = versionsIn(folder);
      EXPECT_TRUE(after.atName == "first" || after.atName == "second") << after.atName;
      EXPECT_TRUE(after.has("first"));  // the previous version is somewhere, whole
      // The round that was not stopped is the normal save: new version at the name, previous one
      // as the backup, nothing hidden left over.
      if (!stopped) {
        EXPECT_EQ(after.atName, "second");
        EXPECT_EQ(after.atBackup, "first");
        EXPECT_TRUE(after.hidden.empty() && after.incomplete == 0);
        break;
      }
      // The next save clears what is known to be litter and keeps any
      // hidden version of which no copy is left.
      rgba->setName("third");
      // The hook is gone by now, so this save runs to its end. It always uses the folder form,
      // also after a stopped archive save.
      ASSERT_TRUE(doc->archiveToFileNamed(path, true));
      const Versions next = versionsIn(folder);
      EXPECT_EQ(next.atName, "third");
      EXPECT_EQ(next.incomplete, 0);
      for (const std::string& version : next.hidden) {
        EXPECT_TRUE(version == "first" || version == "second") << version;
        // A hidden version that equals the backup would be a spare copy, and those are to be
        // cleared.
        EXPECT_NE(version, next.atBackup);
      }
      if (!after.has("second")) {
        EXPECT_TRUE(next.hidden.empty());  // the stopped save had made nothing whole
      }
      // Whatever stood at the name after the stopped save, "first" or "second", is what the third
      // save replaces and so keeps as the backup.
      EXPECT_EQ(next.atBackup, after.atName);
    }
    // Guards the test itself: if the hook were never called, the first round would complete and
    // the loop would end without having stopped anything.
    EXPECT_GE(steps, 4);
  }
}

TEST(NativeDocumentFiles, StaleTemporariesGoOnlyWhenIncompleteOrCopied) {
  const std::string folder = testsupport::makeTempDir("stale"), target = folder + "/d.tiff";
  // The contents stand for versions: "new" is the document and "old" its backup. A temporary with
  // either text can go, because another copy exists.
  spit(target, "new");
  spit(folder + "/d~.tiff", "old");
  spit(folder + "/.d.tiff.abcd1234.part", "half");  // known incomplete
  spit(folder + "/.d.tiff.efgh5678", "old");         // a copy of the backup
  spit(folder + "/.d.tiff.ijkl9012", "new");         // a copy of the document
  spit(folder + "/.d.tiff.mnop3456", "only copy");   // the only copy of some version
  spit(folder + "/.d.tiff.other", "not ours");       // no temporary's name
  // An incomplete temporary of the folder form has to go together with the files in it.
  fs::create_directory(folder + "/.d.tiff.qrst7890.part");
  spit(folder + "/.d.tiff.qrst7890.part/1.ovlayer1", "half");
  // Called directly, so that the decision for each name can be checked without a save.
  NativeDocumentFiles::removeStaleTemporaries(target);
  EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{".d.tiff.mnop3456", ".d.tiff.other", "d.tiff", "d~.tiff"}));
}

namespace {

// Same idea as the hook for save steps, but for single renames: an error number makes the rename
// fail with it, and an empty optional lets it be carried out. The destructor removes the hook for
// the tests that follow.
struct RenameHook {
  explicit RenameHook(NativeDocumentFiles::RenameHook hook) { NativeDocumentFiles::setRenameHook(std::move(hook)); }
  ~RenameHook() { NativeDocumentFiles::setRenameHook(nullptr); }
};

}  // namespace

TEST_F(FolderForm, WithoutAnExchangingRenameAFailureAtAnyStepNeverLeavesTheNameEmpty) {
  // A file system without RENAME_EXCHANGE, where the n-th of the other renames fails.
  for (Form form : {Form::Folder, Form::Archive}) {
    int renames = 0;
    // Again one round for each rename, and a last one in which none fails because failAt is
    // greater than their number.
    for (int failAt = 1;; ++failAt) {
      SCOPED_TRACE(testing::Message() << (form == Form::Folder ? "folder" : "archive") << " save, rename " << failAt
                                      << " fails");
      const std::string folder = testsupport::makeTempDir("norexchange"), path = folder + "/b.ovdoc";
      // Three versions make every outcome recognisable: "zero" is the older backup, "first" stands
      // at the name, and "second" is being saved. The first two are saved before the hook is set.
      rgba->setName("zero");
      ASSERT_TRUE(doc->archiveToFileNamed(path, true));
      rgba->setName("first");
      ASSERT_TRUE(doc->archiveToFileNamed(path, true));  // "zero" is the backup
      rgba->setName("second");
      bool failed = false;
      int count = 0;
      {
        RenameHook hook([&](const std::string&, const std::string&, unsigned flags) -> std::optional<int> {
          // EINVAL is what Linux answers when a file system does not support the flag, so the save
          // has to fall back on plain renames. These refusals are not counted.
          if (flags & RENAME_EXCHANGE) return EINVAL;
          // Only this one rename fails. Later ones succeed again, so the save is able to put
          // things back.
          if (++count == failAt) {
            failed = true;
            return EIO;
          }
          return std::nullopt;
        });
        const bool saved = form == Form::Folder ? doc->archiveToFileNamed(path, true)
                                                : doc->writeArchivedRepresentationToFile(path, true, true);
        renames = count;
        // The result is checked only when nothing failed. After a failure the test judges the
        // state of the folder, not the answer.
        if (!failed) {
          EXPECT_TRUE(saved);
        }
      }
      const Versions after = versionsIn(folder);
      EXPECT_TRUE(after.atName == "first" || after.atName == "second") << after.atName;
      EXPECT_TRUE(after.has("first"));
      // Unlike a save stopped by the step hook, one that meets an error has to clear its
      // unfinished temporary itself.
      EXPECT_EQ(after.incomplete, 0);
      if (after.atName == "first") {
        EXPECT_EQ(after.atBackup, "zero");  // a failed swap keeps the older backup
      }
      if (!failed) {
        EXPECT_EQ(after.atName, "second");
        EXPECT_EQ(after.atBackup, "first");
        EXPECT_TRUE(after.hidden.empty());
        break;
      }
    }
    EXPECT_GE(renames, 6);  // complete, three for the swap, three for the backup
  }
}

TEST_F(FolderForm, AFailedSwapKeepsTheOlderBackup) {
  const std::string path = dir + "/b.ovdoc";
  rgba->setName("first");
  ASSERT_TRUE(doc->archiveToFileNamed(path, true));
  rgba->setName("second");
  ASSERT_TRUE(doc->archiveToFileNamed(path, true));
  // The starting point: "second" at the name and "first" as the backup, which the failed save must
  // not touch.
  ASSERT_EQ(versionAt(dir + "/b~.ovdoc"), "first");
  rgba->setName("third");
  {
    // The new version vanishes just before the swap, so the swap fails.
    SaveStepHook hook([&](const std::string& step) {
      // Comparing rfind from position 0 with 0 tests whether the name begins with the prefix. That
      // matches the hidden temporaries of b.ovdoc and neither the document nor its backup.
      if (step == "swap")
        for (const std::string& name : entriesOf(dir))
          if (name.rfind(".b.ovdoc.", 0) == 0) fs::remove_all(dir + "/" + name);
      // The hook lets the save go on, so the failure comes from the missing new version and not
      // from a stop.
      return true;
    });
    EXPECT_FALSE(doc->archiveToFileNamed(path, true));
  }
  // A backup dropped before the swap had succeeded would show in these checks: both older versions
  // must still be in their places, with no temporary beside them.
  EXPECT_EQ(versionAt(path), "second");
  EXPECT_EQ(versionAt(dir + "/b~.ovdoc"), "first");
  EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"b.ovdoc", "b~.ovdoc"}));
}
