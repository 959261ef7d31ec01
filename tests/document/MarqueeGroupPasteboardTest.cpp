// Selection trees on the pasteboard: copies and live references read back,
// the data of the moment of copying, the flush when a selection group goes,
// the drag file, refusals for a copy of layers and bad data; and selections
// rendering against a real layer's placement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "LayerFixtures.h"
#include "SelectionFixtures.h"
#include "document/layers/LayerArray.h"
#include "document/layers/LayerGroup.h"
#include "document/layers/LayerGroupPasteboard.h"
#include "document/objects/GroupPasteboardSupport.h"
#include "document/selections/MarqueeArray.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/MarqueeGroupPasteboard.h"
#include "document/selections/MarqueeQuery.h"
#include "platform/NotificationCenter.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

using namespace layertest;
using namespace selfix;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Puts selection trees on a pasteboard and checks what is read back. copyFrom does what a copy
// does: it sets the view's selection, declares the types with the group's class side as owner, and
// hands view and pasteboard to the group as the pending context. That context belongs to GroupRoot
// as a class, not to one group. When the document changes or closes, or a selection group goes,
// the data must be on the pasteboard before the context ends, so later edits don't reach a paste.
const std::vector<std::string> kSelTypes = {SelGroupReferenceType, SelGroupType, NSFilenamesPboardType};
constexpr int kW = 40, kH = 30;

Names names(const GroupObjectList& objects) {
  Names out;
  for (const auto& o : objects) out.push_back(o ? o->name() : "<null>");
  return out;
}

// Objects that are neither a selection nor a selection group give an empty list. Two empty lists
// compare equal, so a comparison means something just for selections.
std::vector<int> maskOf(const GroupObject& o) {
  if (auto* m = dynamic_cast<const Marquee*>(&o)) return weights(m->maskForLayer(layer72(kW, kH)), kW, kH);
  if (auto* g = dynamic_cast<const MarqueeGroup*>(&o)) return weights(g->maskForLayer(layer72(kW, kH)), kW, kH);
  return {};
}

// A view whose selection list selects what the layer list does.
class FakeSelectionView : public FakeView, public MarqueeQuery {
 public:
  using FakeView::FakeView;
  const GroupObjectList& activeMarquees() const override { return shown; }
  const GroupObjectList& selectedMarquees() const override { return selected; }
  int selectedTool() const override { return 0; }
};

class SelectionCopy : public LayerTestBase {
 protected:
  void SetUp() override {
    LayerTestBase::SetUp();
    r1 = rectangle(QPointF(10, 10), 6, 4);
    r1->setName("r1");
    e = ellipse(QPointF(25, 15), 8, 5);
    e->setName("e");
    nested = std::make_shared<MarqueeGroup>();
    nested->setName("nested");
    nested->addLayer(e);
    root = std::make_shared<MarqueeGroup>();
    root->addLayer(r1);
    root->addLayer(nested);
    view = std::make_shared<FakeSelectionView>(doc.document());
    tmpDir = testsupport::makeTempDir("seldrag");
    // TMPDIR must be replaced before temporaryDirectory() is asked, so that dragged files go into
    // this test's own folder.
    tmpEnv.emplace("TMPDIR", tmpDir);
    dragDir = GroupPasteboardSupport::temporaryDirectory();
  }
  void TearDown() override {
    // The context is static and would otherwise still be set when the next test starts.
    GroupRoot::unlisten();
    tmpEnv.reset();
    LayerTestBase::TearDown();
  }
  // What the selection list does for a copy or drag.
  void copyFrom(GroupRoot& group, const GroupObjectList& selected, Pasteboard& pb,
                const std::vector<std::string>& types = kSelTypes) {
    view->selected = selected;
    // The types are declared first, with the class side as the owner that fills them in;
    // setPBContext then says which view's selection the data comes from.
    pb.declareTypes(types, &group.groupClass());
    group.setPBContext(view, &pb);
  }
  static MarqueeGroupPasteboard& side() { return MarqueeGroupPasteboard::shared(); }

  FakeDocument doc{"/s/doc.tiff", 0, QRectF(0, 0, 100, 100), 1};
  std::shared_ptr<BezierMarquee> r1, e;
  std::shared_ptr<MarqueeGroup> nested, root;
  std::shared_ptr<FakeSelectionView> view;
  std::optional<testsupport::ScopedEnv> tmpEnv;
  std::string tmpDir;
  std::string dragDir;  // where dragged-out files go
};

}  // namespace

// Addresses are compared, since a class side is a shared object. A group asked through groupClass
// must lead to the writer of its own kind.
TEST_F(SelectionCopy, ClassSideIsTheSelectionWriter) {
  EXPECT_EQ(&MarqueeGroup::classSide(), &MarqueeGroupPasteboard::shared());
  EXPECT_EQ(&root->groupClass(), &MarqueeGroupPasteboard::shared());
  EXPECT_EQ(&LayerGroup::classSide(), &LayerGroupPasteboard::shared());
}

// The selection names r1, nested and nested's own member e. Two copies come back, r1 and nested,
// in that order, with e inside the new group and that group as its supergroup. Copies are new
// objects, and r1's has no parent, while the references lead to the originals.
TEST_F(SelectionCopy, ReadBackAsCopiesAndAsLiveReferences) {
  Pasteboard pb;
  copyFrom(*root, {r1, nested, e}, pb);  // e travels inside its group, once
  EXPECT_TRUE(side().canInitWithPasteboard(pb));

  const GroupObjectList copies = side().objectFromPasteboard(pb);
  ASSERT_EQ(names(copies), (Names{"r1", "nested"}));
  EXPECT_NE(copies[0], r1);
  EXPECT_EQ(copies[0]->supergroup(), nullptr);
  EXPECT_EQ(maskOf(*copies[0]), maskOf(*r1));
  auto group = std::dynamic_pointer_cast<MarqueeGroup>(copies[1]);
  ASSERT_TRUE(group);
  ASSERT_EQ(names(group->layers()), (Names{"e"}));
  EXPECT_NE(group->layers()[0], e);
  EXPECT_EQ(group->layers()[0]->supergroup(), group.get());
  EXPECT_EQ(maskOf(*group), maskOf(*nested));

  EXPECT_EQ(side().objectRefFromPasteboard(pb), (GroupObjectList{r1, nested}));
}

TEST_F(SelectionCopy, PastedDataIsThatOfTheMomentOfCopying) {
  const std::vector<int> before = maskOf(*r1);
  // Three events that must write the pending data. Each round copies, lets the event happen, moves
  // r1 and pastes; the paste must show the mask from before the move.
  struct Case {
    const char* what;
    std::function<void()> flush;
  } cases[] = {
      {"the document is about to change",
       [&] { NotificationCenter::defaultCenter().postNotificationName("MayChange", doc.document()); }},
      {"the document closes",
       [&] { NotificationCenter::defaultCenter().postNotificationName("DocDied", doc.document()); }},
      {"a selection group goes away", [] { std::make_shared<MarqueeGroup>().reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts r1 back, as the round before left it at (30, 20) and the expected mask is that of the
    // first place.
    place(*r1, QPointF(10, 10), 6, 4);
    Pasteboard pb;
    copyFrom(*root, {r1}, pb);
    c.flush();
    EXPECT_EQ(GroupRoot::contextOwner(), nullptr);  // the context has ended
    place(*r1, QPointF(30, 20), 3, 3);
    const GroupObjectList pasted = side().objectFromPasteboard(pb);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(maskOf(*pasted[0]), before);
  }
}

// Here the going selection group ends a context that layers own. The layers' data must be written
// first, or the paste afterwards would find nothing.
TEST_F(SelectionCopy, AGoingSelectionGroupKeepsAPendingCopyOfLayers) {
  auto layer = layerAt("photo", patternBitmap(3, 2), 0, 0, doc.document());
  auto layers = std::make_shared<LayerGroup>();
  layers->addLayer(layer);
  Pasteboard pb;
  copyFrom(*layers, {layer}, pb, {LayerGroupType});
  std::make_shared<MarqueeGroup>().reset();
  EXPECT_EQ(GroupRoot::contextOwner(), nullptr);
  EXPECT_EQ(names(LayerGroupPasteboard::shared().objectFromPasteboard(pb)), (Names{"photo"}));
}

// Unusable references are skipped one by one, so e at the end is still returned. A selection group
// is refused as well when it holds a layer, although its own type fits.
TEST_F(SelectionCopy, StaleOrForeignReferencesGiveNothing) {
  auto gone = rectangle(QPointF(5, 5), 2, 2);
  auto layer = layerAt("photo", patternBitmap(1, 1), 0, 0);
  auto bare = std::make_shared<TransformObject>();
  auto mixed = std::make_shared<MarqueeGroup>();  // a selection group holding a layer
  mixed->addLayer(layerAt("inside", patternBitmap(1, 1), 0, 0));
  PlistValue refs{PlistValue::Array{}};
  refs.addObject(Pasteboard::referenceForObject(gone));
  refs.addObject(Pasteboard::referenceForObject(layer));
  refs.addObject(Pasteboard::referenceForObject(bare));
  refs.addObject(Pasteboard::referenceForObject(mixed));
  refs.addObject(PlistValue("0123456789abcdef:1"));  // another process's
  refs.addObject(PlistValue("1"));
  refs.addObject(PlistValue(PlistValue::Array{}));
  refs.addObject(Pasteboard::referenceForObject(e));
  // Released after its reference was made, so the list refers to an object that no longer exists.
  gone.reset();
  Pasteboard foreign;
  foreign.declareTypes({SelGroupReferenceType}, nullptr);
  ASSERT_TRUE(foreign.setPropertyList(refs, SelGroupReferenceType));
  EXPECT_EQ(side().objectRefFromPasteboard(foreign), (GroupObjectList{e}));

  Pasteboard notAList;
  notAList.declareTypes({SelGroupReferenceType}, nullptr);
  notAList.setString("junk", SelGroupReferenceType);
  EXPECT_TRUE(side().objectRefFromPasteboard(notAList).empty());
  EXPECT_TRUE(side().objectRefFromPasteboard(*std::make_unique<Pasteboard>()).empty());
}

// One wrong object spoils the whole archive: with r1 and a layer together, r1 is not returned
// either. Damaged and empty data give an empty list too, not an error the caller must catch.
TEST_F(SelectionCopy, BadOrForeignArchivesGiveNothing) {
  auto layer = layerAt("photo", patternBitmap(1, 1), 0, 0);
  std::vector<uint8_t> good = MarqueeArray::archivedData({r1});
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"layers", LayerArray::archivedData({layer})},
      {"a layer among selections", MarqueeArray::archivedData({r1, layer})},
      {"cut short", cut},
      {"no archive", {1, 2, 3, 4}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pasteboard pb;
    pb.declareTypes({SelGroupType}, nullptr);
    pb.setData(c.data, SelGroupType);
    EXPECT_TRUE(side().objectFromPasteboard(pb).empty());
  }
  Pasteboard none;
  EXPECT_FALSE(side().canInitWithPasteboard(none));
  EXPECT_TRUE(side().objectFromPasteboard(none).empty());
}

// The writers need a pending context owned by selections. In the first round layers own it, in the
// second there is none. Both must be refused with no data and no file left behind, although the
// selection types are declared.
TEST_F(SelectionCopy, WritersRefuseACopyOfLayers) {
  auto layer = layerAt("photo", patternBitmap(1, 1), 0, 0, doc.document());
  auto layers = std::make_shared<LayerGroup>();
  layers->addLayer(layer);
  for (bool layerCopy : {true, false}) {
    SCOPED_TRACE(layerCopy ? "layers own the context" : "no context");
    Pasteboard pb;
    if (layerCopy) copyFrom(*layers, {layer}, pb, kSelTypes);
    else pb.declareTypes(kSelTypes, nullptr);
    EXPECT_FALSE(side().writeLayerInSelection({r1}, pb));
    EXPECT_FALSE(side().writeReferenceInSelection({r1}, pb));
    EXPECT_FALSE(side().writeLayerInSelectionToFile({r1}, pb));
    EXPECT_EQ(pb.dataForType(SelGroupType), std::nullopt);
    EXPECT_EQ(pb.dataForType(SelGroupReferenceType), std::nullopt);
    GroupRoot::unlisten();
  }
  EXPECT_TRUE(fs::is_empty(dragDir));
}

// A taken name gets a number, so "r1" becomes "r1 2" and the file already there is kept. Slashes
// and leading dots turn into underscores: "../../etc/evil" gives "___.._etc_evil", a single file
// name in the drag folder. The dots in the middle can stay, as no slash is left to make them a
// path.
TEST_F(SelectionCopy, DragFileStaysInItsFolderAndOverwritesNothing) {
  {
    std::ofstream(dragDir + "/r1.ovmarquee") << "kept";
  }
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"r1", "r1 2.ovmarquee"},
      {"../../etc/evil", "___.._etc_evil.ovmarquee"},
      {".hidden", "_hidden.ovmarquee"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    r1->setName(c.name);
    Pasteboard pb;
    copyFrom(*root, {r1}, pb);
    // Asking for the file names makes the owner write the file; the list carries its path.
    auto files = pb.propertyListForType(NSFilenamesPboardType);
    ASSERT_TRUE(files && files->isArray() && files->count() == 1);
    const std::string path = files->asArray()[0].asString();
    EXPECT_EQ(path, dragDir + "/" + c.file);
    auto read = MarqueeArray::objectsWithFile(path);
    ASSERT_TRUE(read);
    // The selection in the file keeps its real name; the changed spelling concerns the file name.
    ASSERT_EQ(names(*read), (Names{c.name}));
    EXPECT_EQ(maskOf(*read->front()), maskOf(*r1));
  }
  std::ifstream kept(dragDir + "/r1.ovmarquee");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
}

// A pixel is 72 / dpi points: 1 at 72 dpi, 0.5 at 144 and 2 at 36. The expected placement is put
// together by hand, so a layer that mixed up pixels and points would give another matrix.
TEST(SelectionOnLayer, MaskForALayerIsThatOfItsPlacement) {
  const struct {
    double dpi;
    QPointF at;
  } cases[] = {{72, {0, 0}}, {144, {3, -2}}, {36, {-5, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    auto layer = layerAt("photo", patternBitmap(30, 20, c.dpi), c.at.x(), c.at.y());
    ASSERT_TRUE(layer);
    LayerPlacement expected;
    expected.pixelsWide = 30;
    expected.pixelsHigh = 20;
    expected.dpi = c.dpi;
    expected.transform = HVAffineTransform::translationTransform(c.at.x(), c.at.y());
    expected.transform.appendScaleBy(72 / c.dpi, 72 / c.dpi);

    const LayerPlacement got = layer->placement();
    EXPECT_EQ(got.pixelsWide, 30);
    EXPECT_EQ(got.pixelsHigh, 20);
    EXPECT_DOUBLE_EQ(got.dpi, c.dpi);
    EXPECT_EQ(matrixOf(got.transform), matrixOf(expected.transform));

    auto selection = ellipse(QPointF(8, 6), 6, 4);
    const std::vector<int> fromLayer = weights(selection->maskForLayer(layer->placement()), 30, 20);
    EXPECT_EQ(fromLayer, weights(selection->maskForLayer(expected), 30, 20));
    // Two masks with nothing selected would be equal too, so the ellipse has to cover some part of
    // the layer.
    EXPECT_GT(*std::max_element(fromLayer.begin(), fromLayer.end()), 0);
    MarqueeGroup group;
    // An empty group selects the whole layer, 30 * 20 = 600 pixels at 255, and not nothing.
    EXPECT_EQ(weights(group.maskForLayer(layer->placement()), 30, 20), std::vector<int>(600, 255));
  }
  // A layer without a bitmap must still answer, with a width of 0.
  EXPECT_EQ(std::make_shared<Layer>()->placement().pixelsWide, 0);
}
