// Layer trees on the pasteboard: the four layer types written lazily or
// flushed before the document changes, read back as copies or as the live
// objects, the composed image, the temporary drag files and bad data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "LayerFixtures.h"
#include "document/layers/LayerArray.h"
#include "document/layers/LayerGroup.h"
#include "document/layers/LayerGroupPasteboard.h"
#include "platform/NotificationCenter.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

using namespace layertest;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// A null entry becomes the text "<null>", so a failed list comparison prints where the hole is
// instead of crashing.
Names names(const GroupObjectList& objects) {
  Names out;
  for (const auto& o : objects) out.push_back(o ? o->name() : "<null>");
  return out;
}

// At 72 dpi a pixel is exactly one point, which lets the image tests use pixel coordinates as
// document coordinates.
std::shared_ptr<OBitmap> filled(int w, int h, RGBAPixel colour) {
  return rgbaBitmap(w, h, 72, [colour](int, int) { return colour; });
}

const std::vector<std::string> kAllTypes = {LayerGroupReferenceType, LayerGroupType, NSTIFFPboardType,
                                            NSFilenamesPboardType};

// Holds the tree root{a, nested{n1, n2}, b}, all of it tied to doc. The copy context behind
// GroupRoot is static, so what one test leaves there would reach the next unless TearDown clears
// it.
class LayerGroupCopy : public LayerTestBase {
 protected:
  // TMPDIR is pointed at the test's own folder before temporaryDirectory() is called; the other
  // way round, dragged files would land in the real temporary folder and the checks for an empty
  // dragDir would mean nothing.
  void SetUp() override {
    LayerTestBase::SetUp();
    a = layerAt("a", patternBitmap(4, 3), 0, 0, doc.document());
    n1 = layerAt("n1", patternBitmap(2, 2), 10, 0, doc.document());
    // At 144 dpi these 3 by 1 pixels cover 1.5 by 0.5 points, so a copy that loses the resolution
    // shows up in the comparison with this layer.
    n2 = layerAt("n2", patternBitmap(3, 1, 144), 20, 5, doc.document());
    b = layerAt("b", patternBitmap(5, 5), 30, 30, doc.document());
    nested = std::make_shared<LayerGroup>();
    nested->setName("nested");
    nested->addLayer(n1);
    nested->addLayer(n2);
    root = std::make_shared<LayerGroup>();
    root->addLayer(a);
    root->addLayer(nested);
    root->addLayer(b);
    view = std::make_shared<FakeView>(doc.document());
    tmpDir = testsupport::makeTempDir("drag");
    tmpEnv.emplace("TMPDIR", tmpDir);
    dragDir = LayerGroupPasteboard::temporaryDirectory();
  }
  // Unlistening comes first, while the view and the document it points to still exist and the fake
  // environment is still installed.
  void TearDown() override {
    GroupRoot::unlisten();
    tmpEnv.reset();
    LayerTestBase::TearDown();
  }

  // What the layer lists do for a copy or drag.
  void copyFrom(GroupRoot& group, const GroupObjectList& selected, Pasteboard& pb,
                const std::vector<std::string>& types = kAllTypes) {
    // Nothing is written here. The shared side is declared as provider and the group becomes the
    // context owner; the data follows when a type is asked for or the document announces a change.
    view->selected = selected;
    pb.declareTypes(types, &side());
    group.setPBContext(view, &pb);
  }
  // One object serves all tests, so the locality it remembers from the last drag outlives a test.
  // Tests that write files therefore call draggingSourceOperationMaskForLocal first.
  static LayerGroupPasteboard& side() { return LayerGroupPasteboard::shared(); }
  // The document's address travels as the notification's object; that is how a listener tells its
  // own document from another.
  void post(const std::string& name, FakeDocument& d) {
    NotificationCenter::defaultCenter().postNotificationName(name, d.document());
  }

  FakeDocument doc{"/g/doc.tiff", 4, QRectF(0, 0, 100, 100), 1};
  // Never the document of a copied layer here: it serves to show that a notification about a
  // stranger changes nothing.
  FakeDocument other{"/g/other.tiff", 0, QRectF(0, 0, 100, 100), 2};
  std::shared_ptr<Layer> a, n1, n2, b;
  std::shared_ptr<LayerGroup> nested, root;
  std::shared_ptr<FakeView> view;
  std::optional<testsupport::ScopedEnv> tmpEnv;
  std::string tmpDir;
  std::string dragDir;  // where dragged-out files go
};

// Demands equal content in a different object, so handing back the live layer fails. The ASSERT
// leaves this helper alone; the calling test runs on after a wrong type.
void expectSameLayer(const GroupObject& read, const Layer& original) {
  const auto* layer = dynamic_cast<const Layer*>(&read);
  ASSERT_TRUE(layer) << read.name();
  EXPECT_NE(layer, &original);
  EXPECT_EQ(layer->name(), original.name());
  EXPECT_EQ(matrixOf(layer->transform()), matrixOf(original.transform()));
  EXPECT_EQ(layer->compression(), original.compression());
  EXPECT_FLOAT_EQ(layer->qFactor(), original.qFactor());
  EXPECT_EQ(pixelsOf(*layer->bitmap()), pixelsOf(*original.bitmap()));
}

}  // namespace

TEST_F(LayerGroupCopy, PastedTreeKeepsLayersAndGroups) {
  Pasteboard pb;
  // Set by hand so that the comparison covers values the archive has to carry, not whatever a new
  // layer starts with.
  a->setCompression(NSTIFFCompressionPackBits);
  a->setQFactor(3.5f);
  // The selection lists leaves and not their group. Since n1 and n2 are all that nested holds,
  // nested is added ahead of them, and the paste returns two top-level objects instead of three.
  copyFrom(*root, {a, n1, n2}, pb);
  // The nested group is wholly selected: it goes along, and its members inside it only.
  EXPECT_EQ(names(GroupRoot::pbSelection()), (Names{"a", "nested", "n1", "n2"}));
  ASSERT_TRUE(side().canInitWithPasteboard(pb));

  const GroupObjectList pasted = side().objectFromPasteboard(pb);
  ASSERT_EQ(names(pasted), (Names{"a", "nested"}));
  expectSameLayer(*pasted[0], *a);
  auto group = std::dynamic_pointer_cast<LayerGroup>(pasted[1]);
  ASSERT_TRUE(group);
  // A pasted top-level object belongs to no group until somebody inserts it, while members point
  // to the new group, not to the original nested.
  EXPECT_EQ(group->supergroup(), nullptr);
  ASSERT_EQ(group->count(), 2u);
  expectSameLayer(*group->layers()[0], *n1);
  expectSameLayer(*group->layers()[1], *n2);
  EXPECT_EQ(group->layers()[0]->supergroup(), group.get());
  EXPECT_EQ(pasted[0]->supergroup(), nullptr);

  // Every other type comes from the same provider; unknown types get nothing.
  EXPECT_TRUE(pb.dataForType(NSTIFFPboardType));
  EXPECT_TRUE(pb.dataForType(LayerGroupReferenceType));
  EXPECT_TRUE(pb.propertyListForType(NSFilenamesPboardType));
  Pasteboard odd;
  // The side is the declared provider even for a type it does not know, so the request does reach
  // it and has to come back without data.
  copyFrom(*root, {a}, odd, {"Other"});
  EXPECT_EQ(odd.dataForType("Other"), std::nullopt);
}

TEST_F(LayerGroupCopy, DataIsFlushedBeforeTheDocumentChangesOrCloses) {
  // Both notifications must have the same effect. Each pass brings its own layer and pasteboard
  // and takes the layer out at the end, so the second pass starts from the same tree.
  for (const char* notification : {"MayChange", "DocDied"}) {
    SCOPED_TRACE(notification);
    Pasteboard pb;
    auto layer = layerAt("fresh", patternBitmap(3, 3), 1, 1, doc.document());
    root->insertLayer(layer, 0);
    copyFrom(*root, {layer}, pb);
    // Taken before the notification, because the bitmap is later painted over in place and could
    // no longer serve as the reference.
    const auto copied = pixelsOf(*layer->bitmap());

    post(notification, other);  // another document: the copy stays pending
    EXPECT_EQ(GroupRoot::context(), view);
    // This post makes the side write the layer data and then let go of the context; what follows
    // can rely only on what is already on the pasteboard.
    post(notification, doc);
    EXPECT_EQ(GroupRoot::context(), nullptr);
    EXPECT_EQ(GroupRoot::contextOwner(), nullptr);

    // The job changes the layer; the pasteboard keeps the layer of the copy.
    RGBAPixel black{0, 0, 0, 255};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) layer->bitmap()->putRGBAPixel(&black, x, y, 1);
    layer->setName("changed");
    const GroupObjectList pasted = side().objectFromPasteboard(pb);
    ASSERT_EQ(names(pasted), Names{"fresh"});
    EXPECT_EQ(pixelsOf(*std::dynamic_pointer_cast<Layer>(pasted[0])->bitmap()), copied);

    // The image, asked for only now, is composed from what the pasteboard holds.
    auto tiff = pb.dataForType(NSTIFFPboardType);
    ASSERT_TRUE(tiff);
    auto image = OBitmap::imageRepWithTIFFData(tiff->data(), tiff->size());
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelsOf(*image), copied);
    // No context is left to answer for references or files.
    EXPECT_EQ(pb.dataForType(LayerGroupReferenceType), std::nullopt);
    EXPECT_EQ(pb.dataForType(NSFilenamesPboardType), std::nullopt);
    root->removeLayer(layer.get(), false);
  }
}

TEST_F(LayerGroupCopy, ReferencesNameTheLiveObjects) {
  Pasteboard pb;
  copyFrom(*root, {a, b}, pb);
  // The lists compare shared pointers, so this passes only for the very same objects, not for
  // equal copies.
  EXPECT_EQ(side().objectRefFromPasteboard(pb), (GroupObjectList{a, b}));

  // References another process wrote, objects that went, or nodes that
  // are not of the layer tree, name nothing.
  auto gone = layerAt("gone", patternBitmap(1, 1), 0, 0);
  auto bare = std::make_shared<TransformObject>();
  // Each bad entry fails in its own way: an object that has died, a live object of the wrong
  // class, strings that match nothing here, and a value that is no string. The good one stands
  // last, so the reader must skip bad entries and carry on.
  PlistValue refs{PlistValue::Array{}};
  refs.addObject(Pasteboard::referenceForObject(gone));
  refs.addObject(Pasteboard::referenceForObject(bare));
  refs.addObject(PlistValue("0123456789abcdef:1"));
  refs.addObject(PlistValue("1"));
  refs.addObject(PlistValue(PlistValue::Array{}));
  refs.addObject(Pasteboard::referenceForObject(n1));
  // Released after its reference was taken, which leaves a well-formed reference to an object that
  // no longer exists.
  gone.reset();
  Pasteboard foreign;
  foreign.declareTypes({LayerGroupReferenceType}, nullptr);
  foreign.setPropertyList(refs, LayerGroupReferenceType);
  EXPECT_EQ(side().objectRefFromPasteboard(foreign), (GroupObjectList{n1}));
  EXPECT_TRUE(side().objectRefFromPasteboard(*std::make_unique<Pasteboard>()).empty());

  // Nil objects: the layers named by the pasteboard's own references.
  Pasteboard both;
  copyFrom(*root, {b}, both, {LayerGroupReferenceType, LayerGroupType});
  // Differs from the selection {b} and from tree order, where a precedes n2. The result n2, a can
  // therefore come only from the references just written, in their order.
  ASSERT_TRUE(side().writeReferenceInSelection({n2, a}, both));
  ASSERT_TRUE(side().writeLayerInSelection(nullptr, both));
  EXPECT_EQ(names(side().objectFromPasteboard(both)), (Names{"n2", "a"}));
}

TEST_F(LayerGroupCopy, OnlyTheTIFFWriterAnswersForAnotherKindsCopy) {
  // A plain GroupRoot, not a LayerGroup: as context owner it makes the pending copy one of another
  // kind, which the layer side must not answer for.
  auto plain = std::make_shared<GroupRoot>();
  plain->addLayer(layerAt("p", patternBitmap(2, 2), 0, 0));
  Pasteboard pb;
  struct Case {
    const char* what;
    std::function<void()> start;
  } cases[] = {
      {"a selection group's copy",
       [&] {
         // No provider is declared, so the types are listed but data appears only if one of the
         // writers called below puts it there. Declaring again in the second case keeps it from
         // leaning on the TIFF of the first.
         pb.declareTypes(kAllTypes, nullptr);
         view->selected = {};
         plain->setPBContext(view, &pb);
       }},
      {"no copy at all", [&] {
         pb.declareTypes(kAllTypes, nullptr);
         GroupRoot::unlisten();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.start();
    const GroupObjectList objects{a};
    EXPECT_FALSE(side().writeReferenceInSelection(objects, pb));
    EXPECT_FALSE(side().writeLayerInSelection(&objects, pb));
    EXPECT_FALSE(side().writeLayerInSelectionToFile(objects, pb));
    EXPECT_EQ(pb.dataForType(LayerGroupReferenceType), std::nullopt);
    EXPECT_EQ(pb.dataForType(LayerGroupType), std::nullopt);
    EXPECT_EQ(pb.dataForType(NSFilenamesPboardType), std::nullopt);
    // The TIFF writer works from the objects it is handed, so it needs no context; the three
    // writers above refuse without a matching one.
    EXPECT_TRUE(side().writeTIFFInSelection(&objects, pb));
    EXPECT_TRUE(pb.dataForType(NSTIFFPboardType));
  }
  // The refused file writer must not leave an empty file behind either.
  EXPECT_TRUE(fs::is_empty(dragDir));
}

TEST_F(LayerGroupCopy, ComposedImageCoversTheJointBox) {
  // The boxes are x 80 to 180, y 40 to 90 and x 0 to 100, y 0 to 50. Together they span 180 by 90
  // points, and they overlap at x 80 to 100, y 40 to 50, where the probe (90, 45) lies.
  auto top = layerAt("top", filled(100, 50, {255, 0, 0, 255}), 80, 40);
  auto bottom = layerAt("bottom", filled(100, 50, {0, 0, 255, 255}), 0, 0);
  bool cachingWhileRendering = false;
  // Caching is on only during the rendering, so it can be observed only from inside the call. The
  // base class still records the style and draws.
  struct Spy : FakeEnvironment {
    bool* seen;
    QImage renderLayers(const GroupObjectList& o, QSizeF s, int style) override {
      *seen = GroupObject::isCaching();
      return FakeEnvironment::renderLayers(o, s, style);
    }
  } spy;
  // Must be set before the first rendering, which writes through this pointer.
  spy.seen = &cachingWhileRendering;
  LayerEnvironment::install(&spy);

  Pasteboard pb;
  // The first object in the list is the topmost, which is why red wins in the overlap.
  const GroupObjectList objects{top, bottom};
  const auto tiff = side().imageRepInSelection(&objects, pb);
  EXPECT_TRUE(cachingWhileRendering);
  EXPECT_FALSE(GroupObject::isCaching());
  // The field starts at -1, so this also shows that the image was drawn through the environment.
  EXPECT_EQ(spy.lastStyle, 2);
  auto image = OBitmap::imageRepWithTIFFData(tiff.data(), tiff.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelsWide(), 180);
  EXPECT_EQ(image->pixelsHigh(), 90);
  EXPECT_EQ(image->size(), QSizeF(180, 90));
  struct Probe {
    int x, y;  // document points = pixels from the bottom
    std::vector<int> rgba;
  } probes[] = {
      {10, 10, {0, 0, 255, 255}},   // the bottom layer alone
      {90, 45, {255, 0, 0, 255}},   // both: the top layer wins
      {170, 80, {255, 0, 0, 255}},  // the top layer alone
      {170, 10, {0, 0, 0, 0}},      // neither
      {10, 80, {0, 0, 0, 0}},
  };
  for (const Probe& p : probes) {
    RGBAPixel px;
    image->getRGBAPixel(&px, p.x, p.y, 1);
    EXPECT_EQ(std::vector<int>({px.r, px.g, px.b, px.a}), p.rgba) << p.x << "," << p.y;
  }
  // A pointer to an empty list is not the same as nil: nil objects mean the layers named by the
  // pasteboard's references, an empty list means no layers.
  EXPECT_TRUE(side().imageRepInSelection(std::make_unique<GroupObjectList>().get(), pb).empty());  // nothing to draw
  // The spy is a local of this test, so the fixture's environment goes back in before the spy is
  // destroyed.
  LayerEnvironment::install(&env);
}

TEST_F(LayerGroupCopy, DragsOfferAFileNamedAfterTheFirstObject) {
  auto photo = layerAt("photo", patternBitmap(6, 4), 0, 0, doc.document());
  root->insertLayer(photo, 0);
  // Order matters, since all cases write to one folder: the third meets the file of the first,
  // while the second escapes the clash through its extension. In "../../etc/passwd" the leading
  // dots and the slashes become underscores but the inner dots stay. Long names are cut to 200
  // characters before the extension is added.
  struct Case {
    bool local;
    std::string name;
    std::string file;
  } cases[] = {
      {false, "photo", "photo.tiff"},
      {true, "photo", "photo.ovlayer"},
      {false, "photo", "photo 2.tiff"},  // photo.tiff is the earlier drag's
      {false, "../../etc/passwd", "___.._etc_passwd.tiff"},
      {false, ".hidden", "_hidden.tiff"},
      {false, "a\nb", "a_b.tiff"},
      {false, "", "Untitled.tiff"},
      {false, std::string(300, 'x'), std::string(200, 'x') + ".tiff"},
  };
  const auto earlier = fs::path(dragDir) / "photo.tiff";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    photo->setName(c.name);
    Pasteboard pb;
    // The call does more than return the mask: it records whether the drag stays inside the
    // application, and that decides between a layer archive and a TIFF when the file is written.
    EXPECT_EQ(side().draggingSourceOperationMaskForLocal(c.local), c.local ? 5 : 1);
    EXPECT_EQ(side().lastWasLocal(), c.local);
    copyFrom(*root, {photo}, pb);
    // The request for the list is what creates the file; until then the drag has only promised it.
    auto list = pb.propertyListForType(NSFilenamesPboardType);
    ASSERT_TRUE(list && list->isArray() && list->count() == 1);
    const fs::path path = list->asArray()[0].asString();
    EXPECT_EQ(path, fs::path(dragDir) / c.file);
    if (c.local) {
      // A local drag keeps name, transform and compression settings, so the whole layer is
      // compared; the TIFF branch can compare pixels only.
      auto objects = LayerArray::objectsWithFile(path.string());
      ASSERT_TRUE(objects);
      ASSERT_EQ(objects->size(), 1u);
      expectSameLayer(*objects->front(), *photo);
    } else {
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
      auto image = OBitmap::imageRepWithTIFFData(bytes.data(), bytes.size());
      ASSERT_TRUE(image);
      EXPECT_EQ(pixelsOf(*image), pixelsOf(*photo->bitmap()));
    }
  }
  EXPECT_GT(fs::file_size(earlier), 0u);  // the clash left the first file as it was
}

TEST_F(LayerGroupCopy, TemporaryFilesNeverReuseWhatIsThere) {
  const fs::path dir = tmpDir;
  { std::ofstream(dir / "keep.tiff") << "keep"; }
  // An existence test that follows links reports this name as free, and creating the file would
  // then write to the link's target. The name has to count as taken, and "elsewhere" must not
  // appear.
  fs::create_symlink(dir / "elsewhere", dir / "link.tiff");  // dangling
  struct Case {
    const char* name;
    const char* made;
  } cases[] = {{"keep", "keep 2.tiff"}, {"link", "link 2.tiff"}, {"new", "new.tiff"}};
  for (const Case& c : cases) {
    const std::string path = LayerGroupPasteboard::createFileForName(dir.string(), c.name, "tiff");
    EXPECT_EQ(fs::path(path), dir / c.made);
    EXPECT_TRUE(fs::is_regular_file(path));
  }
  std::ifstream in(dir / "keep.tiff");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_EQ(LayerGroupPasteboard::createFileForName((dir / "missing").string(), "x", "tiff"), "");
  // Dragged-out files go into a private folder inside the temporary one.
  const fs::path own = LayerGroupPasteboard::temporaryDirectory();
  EXPECT_EQ(own.parent_path(), fs::path(tmpDir));
  // Only the permission bits are compared: the owner may do everything, group and others nothing.
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
  // Asking again returns the folder already made in SetUp, so the files of successive drags meet
  // in one place and get numbered.
  EXPECT_EQ(LayerGroupPasteboard::temporaryDirectory(), own.string());
  EXPECT_EQ(LayerGroupPasteboard::createFileForName("", "x", "tiff"), "");
}

TEST_F(LayerGroupCopy, BadLayerDataReadsAsNothing) {
  auto bare = std::make_shared<TransformObject>();
  auto groupWithBare = std::make_shared<LayerGroup>();
  // A group accepts and archives any node, so the reader has to check the members inside groups as
  // well as the top level.
  groupWithBare->addLayer(bare);
  auto layer = layerAt("l", patternBitmap(2, 2), 0, 0);
  auto holder = std::make_shared<LayerGroup>();
  holder->addLayer(layer);
  // The repeated layers are valid one by one, but pasting them would put one object in two places
  // of a tree. The last case is a sound archive whose root is not the expected array.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"a bare node", LayerArray::archivedData({bare})},
      {"a group holding a bare node", LayerArray::archivedData({groupWithBare})},
      {"one layer twice", LayerArray::archivedData({layer, layer})},
      {"a group and its own layer", LayerArray::archivedData({holder, layer})},
      {"no archive", {'n', 'o', 'p', 'e'}},
      {"a layer alone, not in an array", Archiver::archivedDataWithRootObject(layer)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards the test itself: if archiving had failed, empty data would read as nothing for the
    // wrong reason.
    ASSERT_FALSE(c.data.empty());
    Pasteboard pb;
    pb.declareTypes({LayerGroupType}, nullptr);
    pb.setData(c.data, LayerGroupType);
    // The answer depends on the declared type, not on the content, so a caller must still be ready
    // for an empty list from objectFromPasteboard.
    EXPECT_TRUE(side().canInitWithPasteboard(pb));
    EXPECT_TRUE(side().objectFromPasteboard(pb).empty());
  }
  Pasteboard none;
  none.declareTypes({"Other"}, nullptr);
  EXPECT_FALSE(side().canInitWithPasteboard(none));
  EXPECT_TRUE(side().objectFromPasteboard(none).empty());
}

TEST_F(LayerGroupCopy, GroupIconShowsItsVisibleLayers) {
  // Both layers cover x 0 to 10, where top would hide the other anyway. Only the hidden layer
  // reaches x 15, so that pixel is the one that would give it away.
  auto top = layerAt("top", filled(10, 10, {255, 0, 0, 255}), 0, 0);
  auto hidden = layerAt("hidden", filled(20, 10, {0, 255, 0, 255}), 0, 0);
  hidden->setIsActive(false);
  auto shared = std::make_shared<LayerGroup>();
  shared->addLayer(top);
  shared->addLayer(hidden);
  const QImage icon = LayerGroupPasteboard::iconWithSize(*shared, QSizeF(20, 10));
  ASSERT_EQ(icon.size(), QSize(20, 10));
  EXPECT_EQ(QColor(icon.pixel(5, 5)), QColor(255, 0, 0));
  EXPECT_EQ(qAlpha(icon.pixel(15, 5)), 0);  // the hidden layer stays out of the picture
  // Same group, same size: a kept picture would leave the count at 1.
  LayerGroupPasteboard::iconWithSize(*shared, QSizeF(20, 10));
  EXPECT_EQ(env.renders, 2);  // groups keep no cache
}

TEST_F(LayerGroupCopy, ADragWithNothingToDrawLeavesNoFile) {
  Pasteboard pb;
  // Makes root the owner of a pending copy, so the refusals below come from having nothing to draw
  // and not from a missing context.
  copyFrom(*root, {a}, pb, {NSFilenamesPboardType});
  // Puts the shared side into the TIFF branch whatever drag an earlier test left recorded.
  side().draggingSourceOperationMaskForLocal(false);
  auto empty = std::make_shared<LayerGroup>();
  empty->setName("empty");
  EXPECT_FALSE(side().writeLayerInSelectionToFile({empty}, pb));
  EXPECT_FALSE(side().writeLayerInSelectionToFile({}, pb));
  EXPECT_TRUE(fs::is_empty(dragDir));
}
