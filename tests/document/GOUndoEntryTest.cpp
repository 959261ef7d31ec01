// Object-tree undo: deleting, adding, reordering and moving objects, undone
// and redone, and the entry read back from an archive.
#include "document/objects/GOUndoEntry.h"

#include <gtest/gtest.h>

#include "document/DocumentTestSupport.h"
#include "document/layers/LayerGroup.h"
#include "kit/MemoryManagement.h"
#include "platform/Archiver.h"
#include "raster/HVAffineTransform.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

using docsupport::ViewMakerScope;

namespace {

// A document's layer tree and an undo entry, archived together as the
// document's archive holds them.
class TreeAndEntry : public Archivable {
 public:
  // Both objects go into one archive so that the parents the entry refers to are read back as the
  // very nodes of this tree, not as separate copies.
  std::shared_ptr<LayerGroup> root;
  std::shared_ptr<GOUndoEntry> entry;
  // The tree goes first and the entry second. initWithCoder() must read them in the same order,
  // because the two calls carry no keys.
  void encodeWithCoder(Archiver& coder) const override {
    coder.encodeObject(root);
    coder.encodeObject(entry);
  }
  bool initWithCoder(Unarchiver& coder) override {
    root = coder.decodeObject<LayerGroup>();
    entry = coder.decodeObject<GOUndoEntry>();
    // A null in either place makes the whole read fail, so a test that gets an object back can use
    // both members without checking them.
    return root && entry;
  }
};

}  // namespace

OV_REGISTER_ARCHIVABLE(TreeAndEntry, 1)

namespace {

// Each test starts from one open document holding A, B and C at indexes 0, 1 and 2, with B also
// reachable as layers[1] after it has left the tree.
class GOUndoEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = allocWithDedicatedZone<Document>();
    doc->setDocumentName("D");
    doc->spawnView();
    for (const char* name : {"A", "B", "C"}) {
      auto l = Layer::initWithBitmap(
          HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 8, 4, 8, 4, true, false, NSDeviceRGBColorSpace),
          doc.get());
      l->setName(name);
      doc->rootLayer()->addLayer(l);  // A on top, then B, then C
      layers.push_back(l);
    }
    // Building the tree may already have reported to the view, so the log is emptied and a test
    // sees just the messages of its own steps.
    log.clear();
  }
  void TearDown() override { doc->close(); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& o : doc->rootLayer()->layers()) out.push_back(o->name());
    return out;
  }
  // First half of an undoable edit: the positions and matrices are taken here, so this must run
  // before the tree is touched. The test then makes its change and calls postActionSnapshot(). It
  // never hands the entry to the document itself, yet quietUndo() finds it afterwards.
  std::shared_ptr<GOUndoEntry> entryFor(const GroupObjectList& objects) {
    auto entry = std::make_shared<GOUndoEntry>(doc.get());
    entry->setTitle("Edit");
    entry->preActionSnapshotWithObjects(objects);
    return entry;
  }

  std::vector<std::string> log;
  // Holds a pointer to log, so it is declared after it and destroyed before it. The document comes
  // later still and goes before both.
  ViewMakerScope views{&log};
  std::shared_ptr<Document> doc;
  std::vector<std::shared_ptr<Layer>> layers;
};

TEST_F(GOUndoEntryTest, DeletingALayerIsUndoneInItsPlaceAndRedoneAgain) {
  auto& b = layers[1];
  auto entry = entryFor({b});
  doc->rootLayer()->removeLayer(b.get(), false);
  entry->postActionSnapshot();
  ASSERT_TRUE(doc->canUndo());
  // Index 1 is B's old place; -1 stands for an object that is in no group.
  EXPECT_EQ(entry->prePositions().front()->index(), 1);
  EXPECT_EQ(entry->postPositions().front()->index(), -1);
  // The deleted layer's own memorySize() is counted in full, on top of 76 for the rest of the
  // entry.
  EXPECT_EQ(entry->size(), 32 + 4 + 40 + b->memorySize());

  doc->quietUndo();
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(log, std::vector<std::string>{"D layerPlus B"});
  log.clear();
  doc->quietRedo();
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(log, std::vector<std::string>{"D layerMinus B"});
}

TEST_F(GOUndoEntryTest, AddingANewLayerIsTakenBackFromTheGroupItWentTo) {
  auto group = std::make_shared<LayerGroup>();
  doc->rootLayer()->insertLayer(group, 1);
  auto fresh = Layer::initWithBitmap(
      HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 4, 4, 8, 4, true, false, NSDeviceRGBColorSpace), doc.get());
  fresh->setName("N");
  // The layer is in no group yet, so the group it will join becomes known only with the second
  // snapshot. Undo has to take it out of that group, not out of the root.
  auto entry = entryFor({fresh});
  EXPECT_EQ(entry->prePositions().front()->index(), -1);
  group->insertLayer(fresh, 0);
  entry->postActionSnapshot();

  doc->quietUndo();
  EXPECT_FALSE(group->containsLayer(fresh.get(), false));
  doc->quietRedo();
  EXPECT_EQ(group->indexOfLayer(fresh.get()), 0);
}

TEST_F(GOUndoEntryTest, SwappingTwoLayersIsUndoneAndRedone) {
  auto& a = layers[0];
  auto& b = layers[1];
  // The objects are passed as B, A on purpose: the entry has to order them by index itself, giving
  // A (0) before B (1).
  auto entry = entryFor({b, a});
  // insertLayer() does not take an object out of where it already is, so without this removal B
  // would be listed twice.
  doc->rootLayer()->removeLayer(b.get(), false);
  doc->rootLayer()->insertLayer(b, 0);  // B, A, C
  entry->postActionSnapshot();
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(entry->prePositions().front()->object(), a);  // sorted by index
  // The second round shows that undo and redo leave the recorded positions intact for the next
  // use.
  for (int i = 0; i < 2; ++i) {
    doc->quietUndo();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
    doc->quietRedo();
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "A", "C"}));
  }
}

TEST_F(GOUndoEntryTest, AMoveWithoutATreeChangeOnlyExchangesTheMatrices) {
  auto& c = layers[2];
  const HVAffineTransform before = c->transform();
  auto entry = entryFor({c});
  c->setAnchor(QPointF(30, 12));
  const HVAffineTransform after = c->transform();
  entry->postActionSnapshot();
  doc->quietUndo();
  // The anchor is where the matrix puts the origin, so mapping (0, 0) through the old matrix gives
  // the old anchor.
  EXPECT_EQ(c->anchor(), before.transformPoint(QPointF(0, 0)));
  EXPECT_TRUE(log.empty());  // the views hear of no tree change
  doc->quietRedo();
  EXPECT_EQ(c->anchor(), QPointF(30, 12));
  // The anchor shows only the translation; mapping (1, 1) also covers the scaling and rotation
  // part.
  EXPECT_EQ(c->transform().transformPoint(QPointF(1, 1)), after.transformPoint(QPointF(1, 1)));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(GOUndoEntryTest, TitleFallsBackToTheGenericOne) {
  GOUndoEntry entry(doc.get());
  EXPECT_EQ(entry.title(), "Undo");  // the string table's text for "GenericUndo"
  entry.setTitle("Delete");
  EXPECT_EQ(entry.title(), "Delete");
}

TEST_F(GOUndoEntryTest, AnEntryReadBackFromAnArchiveUndoesOnTheTreeReadWithIt) {
  auto& b = layers[1];
  auto entry = entryFor({b});
  doc->rootLayer()->removeLayer(b.get(), false);
  entry->postActionSnapshot();

  auto both = std::make_shared<TreeAndEntry>();
  both->root = doc->rootLayer();
  both->entry = entry;
  const auto data = Archiver::archivedDataWithRootObject(both);
  ASSERT_FALSE(data.empty());
  auto back = Unarchiver::unarchiveObjectWithData<TreeAndEntry>(data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->entry->title(), "Edit");
  // The document is not restored with the entry, so setDocument() has to come before
  // performUndo().
  EXPECT_EQ(back->entry->document(), nullptr);
  ASSERT_EQ(back->entry->prePositions().size(), 1u);
  EXPECT_EQ(back->entry->prePositions().front()->parent(), back->root);
  // The archive was made after the deletion, so the tree holds just A and C until the undo runs.
  EXPECT_EQ(back->root->count(), 2u);

  // The entry works on the parents read with it, so B returns to back->root even though this
  // document has a tree of its own.
  auto other = allocWithDedicatedZone<Document>();
  back->entry->setDocument(other.get());
  back->entry->performUndo();
  ASSERT_EQ(back->root->count(), 3u);
  EXPECT_EQ(back->root->layers()[1]->name(), "B");

  // A damaged stream gives nothing.
  auto cut = data;
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<TreeAndEntry>(cut));
}

}  // namespace
