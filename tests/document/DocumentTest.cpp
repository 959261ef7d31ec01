// The document: its trees and what it tells its views and observers, its
// names, edit state, files, views and closing.
#include "document/documents/Document.h"

#include <gtest/gtest.h>

#include <fstream>

#include "document/DocumentTestSupport.h"
#include "document/SelectionFixtures.h"
#include "document/documents/DocumentEnvironment.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/TransformObject.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"
#include "engine/jobs/Scheduler.h"
#include "kit/HVZone.h"
#include "kit/MemoryManagement.h"
#include "platform/Bundle.h"
#include "platform/TiffFixtures.h"
#include "raster/OBitmap.h"
#include "raster/UndoEntry.h"
#include "raster/UndoHistory.h"
#include "support/TestSupport.h"

using docsupport::entriesOf;
using docsupport::FakeView;
using docsupport::NotificationLog;
using docsupport::ViewMakerScope;

namespace {

// The resolution sets the size in points, and the expected rectangles below depend on it: at 72
// dpi a pixel is one point, while 40 pixels at 144 dpi measure 20 points.
std::shared_ptr<OBitmap> bitmap(int width, int height, double dpi = 72) {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, width, height, 8, 4, true, false,
                                                     NSDeviceRGBColorSpace);
  b->setDpi(dpi);
  return b;
}

// The base selection: the unit square at its anchor, the whole layer as its mask.
std::shared_ptr<Marquee> selection(const std::string& name) {
  auto s = std::make_shared<Marquee>();
  s->setName(name);
  return s;
}

// Each test gets a document whose views and notifications write into one shared log. Tests compare
// that log entry by entry, so they check the order across both channels and not just that a
// message came.
class DocumentTest : public ::testing::Test {
 protected:
  // The name is set before the view is spawned, because the fake view copies the document's name
  // as its log label when it is made. Watching starts last, so the notifications of naming and
  // opening stay out of the log. The view's own "activate" entry is written all the same, which is
  // one reason tests clear the log before they act.
  std::shared_ptr<Document> document(const std::string& name = "D") {
    auto d = allocWithDedicatedZone<Document>();
    d->setDocumentName(name);
    d->spawnView();
    notifications.watch(static_cast<const Document*>(d.get()), name);
    return d;
  }
  // The layer is made for the document but not put in its tree; the test has to add it. Both the
  // document's view and the layer itself write to the log, the first as "D layerPlus one", the
  // second as "one LayerPlus".
  std::shared_ptr<Layer> layer(Document& d, const std::string& name, int w = 10, int h = 10) {
    auto l = Layer::initWithBitmap(bitmap(w, h), &d);
    l->setName(name);
    // The watch takes an untyped address and matches it against the sender of a notification, so
    // the cast picks the GroupObject part of the layer as the address to match.
    notifications.watch(static_cast<const GroupObject*>(l.get()), name);
    return l;
  }
  // Declared before the two members that keep its address. Members are destroyed in reverse order,
  // so the observer is removed and the view maker reset while the log still exists.
  std::vector<std::string> log;
  ViewMakerScope views{&log};
  NotificationLog notifications{&log};
};

TEST_F(DocumentTest, SerialNumbersAndCopyCountersCountUp) {
  auto a = allocWithDedicatedZone<Document>();
  auto b = allocWithDedicatedZone<Document>();
  // Only the difference is checked: the stamps run on across documents, so the absolute value
  // depends on how many were made earlier in the process.
  EXPECT_EQ(b->uniqueStamp(), a->uniqueStamp() + 1);
  EXPECT_GE(a->uniqueStamp(), 1);
  EXPECT_EQ(a->nextCopyCounter(), 1);
  EXPECT_EQ(a->nextCopyCounter(), 2);
  EXPECT_EQ(a->nextCopyCounter(), 3);
}

// No view is spawned here, so this is the state straight after allocation. A document that was
// never read from a file counts as edited and has nothing to revert to.
TEST_F(DocumentTest, ANewDocumentIsEditedEmptyAndIdle) {
  auto d = allocWithDedicatedZone<Document>();
  EXPECT_TRUE(d->isEdited());
  EXPECT_FALSE(d->isRevertable());
  EXPECT_EQ(d->documentName(), "");
  EXPECT_EQ(d->originalName(), "");
  EXPECT_TRUE(d->isIdle());
  EXPECT_EQ(d->layerList().size(), 1u);  // the root itself
  EXPECT_EQ(d->layerList().front(), d->rootLayer());
  // Unlike layerList, this set leaves the root out, so it is empty while the list has one element.
  EXPECT_TRUE(d->pureLayerSet().empty());
  EXPECT_EQ(d->rootLayer()->anchor(), QPointF(0, 0));
  EXPECT_TRUE(d->defaultExportSettings().isNil());
}

TEST_F(DocumentTest, AddingLayersPutsThemOnTopAndAnnouncesEachOnce) {
  auto d = document();
  auto one = layer(*d, "one"), two = layer(*d, "two"), three = layer(*d, "three");
  log.clear();
  d->addLayer(one);
  // The repeated layer is skipped without stopping the rest of the list. Each new one goes to the
  // front, which gives three, two, one.
  d->addLayers({one, two, three});  // one is there already
  EXPECT_EQ(d->rootLayer()->layers(), (GroupObjectList{three, two, one}));
  EXPECT_EQ(log, (std::vector<std::string>{"D layerPlus one", "one LayerPlus", "D layerPlus two", "two LayerPlus",
                                           "D layerPlus three", "three LayerPlus"}));

  // Already in the tree at any depth: nothing changes, nothing is said.
  auto group = std::make_shared<LayerGroup>();
  auto deep = layer(*d, "deep");
  group->addLayer(deep);
  d->addLayer(group);
  log.clear();
  d->addLayer(deep);
  EXPECT_TRUE(log.empty());
  // The four are one, two, three and deep. The group that holds deep is not counted, and neither
  // is the root.
  EXPECT_EQ(d->pureLayerSet().size(), 4u);

  // Removal reaches into the nested group: deep is not a direct child of the root. The view hears
  // of it before the layer posts its own notification.
  d->removeLayer(deep);
  EXPECT_FALSE(d->rootLayer()->containsLayer(deep.get(), true));
  EXPECT_EQ(log, (std::vector<std::string>{"D layerMinus deep", "deep LayerMinus"}));
}

// The log tells two messages apart by a capital: "marqueePlus" is the call on the view,
// "MarqueePlus" the document's notification.
TEST_F(DocumentTest, SelectionsAreAnnouncedWithTheDocumentAndShownOnlyWhenActive) {
  auto d = document();
  auto hidden = selection("hidden"), shown = selection("shown");
  log.clear();
  d->addMarquee(hidden, false);
  d->addMarquee(shown);
  d->addMarquee(shown);
  // The inactive selection gives just the notification, the active one gives the view call and
  // then the notification, and adding it a second time gives nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"D MarqueePlus", "D marqueePlus shown", "D MarqueePlus"}));
  EXPECT_EQ(d->rootMarquee()->layers(), (GroupObjectList{shown, hidden}));
  log.clear();
  d->removeMarquee(hidden);
  // The view is told of the removal even though the selection was added as inactive, so removal
  // does not depend on that flag.
  EXPECT_EQ(log, (std::vector<std::string>{"D marqueeMinus hidden", "D MarqueeMinus"}));
  EXPECT_EQ(d->marqueeList().size(), 2u);  // the root and the one left
}

// Two pairs of calls are compared. The GroupObject pair ignores what is neither a selection nor a
// layer, while the auto pair puts such objects among the layers. An object that went in through
// autoAddLayer may therefore need autoRemoveLayer to come out again.
TEST_F(DocumentTest, GroupObjectsGoToTheTreeOfTheirKind) {
  auto d = document();
  auto l = layer(*d, "l");
  auto s = selection("s");
  auto selectionGroup = std::make_shared<MarqueeGroup>();
  auto layerGroup = std::make_shared<LayerGroup>();
  auto bare = std::make_shared<GroupObject>();
  auto transformObject = std::make_shared<TransformObject>();  // neither a selection nor a layer

  d->addGroupObject(l);
  d->addGroupObject(s);
  d->addGroupObject(bare);  // neither kind: ignored
  d->addGroupObject(transformObject);
  EXPECT_TRUE(d->rootLayer()->containsLayer(l.get(), false));
  EXPECT_TRUE(d->rootMarquee()->containsLayer(s.get(), false));
  // The cast gives both elements the same pointer type, which the braced list needs for its type
  // to be deduced.
  for (const GroupObject* other : {bare.get(), static_cast<GroupObject*>(transformObject.get())}) {
    EXPECT_FALSE(d->rootLayer()->containsLayer(other, true));
    EXPECT_FALSE(d->rootMarquee()->containsLayer(other, true));
  }

  d->autoAddLayer(selectionGroup);
  d->autoAddLayer(layerGroup);
  EXPECT_TRUE(d->rootMarquee()->containsLayer(selectionGroup.get(), false));
  EXPECT_TRUE(d->rootLayer()->containsLayer(layerGroup.get(), false));

  // Only selections and selection groups go to the selections; any other
  // group or object goes to the layers.
  auto plainGroup = std::make_shared<GroupRoot>();
  d->autoAddLayer(plainGroup);
  d->autoAddLayer(transformObject);
  EXPECT_TRUE(d->rootLayer()->containsLayer(plainGroup.get(), false));
  EXPECT_TRUE(d->rootLayer()->containsLayer(transformObject.get(), false));
  EXPECT_FALSE(d->rootMarquee()->containsLayer(plainGroup.get(), true));
  d->removeGroupObject(plainGroup);  // neither kind: stays
  d->removeGroupObject(transformObject);
  // Four are left because the two calls above did nothing: l, layerGroup, plainGroup and
  // transformObject.
  EXPECT_EQ(d->rootLayer()->count(), 4u);
  d->autoRemoveLayer(plainGroup);
  d->autoRemoveLayer(transformObject);

  d->removeGroupObject(selectionGroup);
  d->removeGroupObject(l);
  d->autoRemoveLayer(layerGroup);
  d->autoRemoveLayer(s);
  EXPECT_EQ(d->rootLayer()->count(), 0u);
  EXPECT_EQ(d->rootMarquee()->count(), 0u);
}

// The calls are made directly, with objects that are in no tree. The log holds view messages
// alone: l is watched, yet no "l LayerPlus" appears. Groups of selections count as selections, and
// an object of neither kind is reported as a layer.
TEST_F(DocumentTest, UndoOfTheTreeTellsTheViewsOfEachObjectByItsKind) {
  auto d = document();
  auto s = selection("s");
  auto group = std::make_shared<MarqueeGroup>();
  group->setName("g");
  auto l = layer(*d, "l");
  auto other = std::make_shared<TransformObject>();
  other->setName("t");
  log.clear();
  d->groupObjectPlus(s.get());
  d->groupObjectPlus(group.get());
  d->groupObjectPlus(l.get());
  d->groupObjectPlus(other.get());
  d->groupObjectMinus(group.get());
  d->groupObjectMinus(other.get());
  EXPECT_EQ(log, (std::vector<std::string>{"D marqueePlus s", "D marqueePlus g", "D layerPlus l", "D layerPlus t",
                                           "D marqueeMinus g", "D layerMinus t"}));
}

TEST_F(DocumentTest, TheSelectionRootIsASelectionGroupNamedFromTheStringTable) {
  auto table = Bundle::mainBundle().stringTable("Main");
  // The checks below dereference the table, so the test has to stop here when it did not load.
  ASSERT_TRUE(table) << "Main.strings is laid out beside the build";
  for (const char* key : {"RootLayer", "RootMarquee", "REVERT1", "REVERT2", "REVERT3", "Cancel", "GenericUndo"}) {
    ASSERT_TRUE(table->count(key)) << key;
    EXPECT_NE(table->at(key), "") << key;
  }
  EXPECT_NE(table->at("REVERT2").find("%@"), std::string::npos) << "the message names the file";

  auto d = allocWithDedicatedZone<Document>();
  ASSERT_TRUE(std::dynamic_pointer_cast<MarqueeGroup>(d->marqueeList().front()));
  EXPECT_EQ(d->marqueeList().front(), d->rootMarquee());
  EXPECT_EQ(d->rootMarquee()->marqueeType(), Marquee::kAdd);
  // The root has no group above it, which marks it as the top of its tree.
  EXPECT_EQ(d->rootMarquee()->supergroup(), nullptr);
  EXPECT_EQ(d->rootMarquee()->anchor(), QPointF(0, 0));
  EXPECT_EQ(d->rootMarquee()->name(), table->at("RootMarquee"));
  EXPECT_EQ(d->rootLayer()->name(), table->at("RootLayer"));
}

// What an operation writes through: the document's selections, those active
// in the view, combined for the layer where it lies in the document.
TEST_F(DocumentTest, ActiveSelectionsMaskTheLayerWhereItLies) {
  // At 72 dpi these pixels are also points, so with its anchor at 5, 5 the layer covers 5..35 ×
  // 5..25 of the document.
  constexpr int kW = 30, kH = 20;
  auto d = document();
  auto l = layer(*d, "l", kW, kH);
  d->addLayer(l);
  l->setAnchor(QPointF(5, 5));
  EXPECT_EQ(selfix::weights(d->rootMarquee()->maskForLayer(l->placement()), kW, kH),
            std::vector<int>(kW * kH, 255))
      << "no selection: the whole layer";

  // Document points 15..25 × 10..20 and, inactive, a cut over 15..20 × 0..30.
  auto shown = selfix::rectangle(QPointF(20, 15), 5, 5);
  // The arguments are a centre and half the width and height: 17.5 ± 2.5 gives 15..20, and 15 ± 15
  // gives 0..30.
  auto cut = selfix::rectangle(QPointF(17.5, 15), 2.5, 15);
  cut->setMarqueeType(Marquee::kSubtract);
  log.clear();
  d->addMarquee(cut, false);
  d->addMarquee(shown);
  EXPECT_EQ(log, (std::vector<std::string>{"D MarqueePlus", "D marqueePlus " + shown->name(), "D MarqueePlus"}));

  // Layer pixels of the document rectangle x0..x1 × y0..y1 (rows from the bottom).
  auto box = [&](int x0, int x1, int y0, int y1) {
    // Subtracting the anchor turns document points into layer pixels. For 15..25 × 10..20 that
    // sets columns 10 to 19 and rows 5 to 14 to 255 and leaves the rest at 0.
    std::vector<int> w(kW * kH, 0);
    for (int y = y0 - 5; y < y1 - 5; ++y)
      for (int x = x0 - 5; x < x1 - 5; ++x) w[size_t(y) * kW + x] = 255;
    return w;
  };
  // The filtered copy keeps the listed selection and drops the cut, so the full rectangle remains.
  // The document's own tree is not changed by this, as the next check on it still finds the cut at
  // work.
  auto active = std::dynamic_pointer_cast<MarqueeGroup>(d->rootMarquee()->copyTreeWithFilter({shown}));
  ASSERT_TRUE(active);
  EXPECT_EQ(selfix::weights(active->maskForLayer(l->placement()), kW, kH), box(15, 25, 10, 20));
  EXPECT_EQ(selfix::weights(d->rootMarquee()->maskForLayer(l->placement()), kW, kH), box(20, 25, 10, 20))
      << "every selection of the tree: the cut applies";

  // With the cut gone, the whole tree gives the same mask as the filtered copy did.
  d->removeMarquee(cut);
  EXPECT_EQ(selfix::weights(d->rootMarquee()->maskForLayer(l->placement()), kW, kH), box(15, 25, 10, 20));
}

TEST_F(DocumentTest, BoundingBoxUnitesBothTrees) {
  auto d = document();
  auto l = layer(*d, "l", 20, 10);
  d->addLayer(l);
  l->setAnchor(QPointF(5, 5));
  auto s = selection("s");  // the unit square at 40, 40
  s->setAnchor(QPointF(40, 40));
  d->addMarquee(s);
  // The layer reaches from 5, 5 to 25, 15. The selection ends at 41, 41, so the union below runs
  // from 5 to 41 both ways, 36 points each.
  EXPECT_EQ(d->layerBoundingBox(), QRectF(5, 5, 20, 10));
  EXPECT_EQ(d->boundingBox(), QRectF(5, 5, 36, 36));
  EXPECT_EQ(d->boundingSize(), QSizeF(36, 36));
}

// The fake view prints the edited flag as it stands when a message arrives. An entry with edited=1
// therefore shows that the document was marked before its view was told.
TEST_F(DocumentTest, EditStateAndRedisplay) {
  auto d = document();
  log.clear();
  d->clearEdited();
  EXPECT_FALSE(d->isEdited());
  // Marks the document edited and posts DidChange, but sends the view no message at all, not even
  // a clearEdited.
  d->notifyDidChangeCleanly(true);
  EXPECT_TRUE(d->isEdited());
  d->clearEdited();
  d->notifyDidChange();
  d->notifyDidRearrange();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "D clearEdited edited=0", "D DidChange",  // clean: no redisplay
                     "D clearEdited edited=0", "D displayView edited=1", "D DidChange", "D clearEdited edited=1",
                     "D displayView edited=1", "D clearEdited edited=1", "D FullInspectorUpdate", "D DidRearrange"}));
  log.clear();
  // A rectangle with neither width nor height is dropped. One with a single zero side, as in the
  // next call, still goes to the view and is followed by a flush.
  d->displayAllRect(QRectF(3, 4, 0, 0));
  EXPECT_TRUE(log.empty());
  d->displayAllRect(QRectF(3, 4, 0, 5));
  EXPECT_EQ(log, (std::vector<std::string>{"D displayRect 3.000000 4.000000 0.000000 5.000000", "D flushWindow"}));
  log.clear();
  d->reflectChangedLayout();
  EXPECT_EQ(log, std::vector<std::string>{"D autosizeCanvas"});
}

TEST_F(DocumentTest, ScanLinesAreRedisplayedThroughTheLayersTransform) {
  auto d = document();
  // Made directly because the layer helper works at 72 dpi, and this test needs pixels and points
  // to differ.
  auto l = Layer::initWithBitmap(bitmap(40, 30, 144), d.get());  // half a point per pixel
  d->addLayer(l);
  l->setAnchor(QPointF(10, 20));
  log.clear();
  d->displayScanLinesFrom(4, 7, l.get());
  EXPECT_EQ(log, (std::vector<std::string>{"D displayRect 10.000000 22.000000 20.000000 2.000000", "D flushWindow"}));
}

TEST_F(DocumentTest, NamesAndOrder) {
  auto d = allocWithDedicatedZone<Document>();
  notifications.watch(static_cast<const Document*>(d.get()), "D");
  d->setDocumentName("/a/b/Zebra.tiff");
  EXPECT_EQ(log, std::vector<std::string>{"D NewDocName"});
  auto e = allocWithDedicatedZone<Document>();
  e->setDocumentName("/z/apple.tiff");
  // The order comes from the last part of the path. By full path "/a/b" would sort before "/z" and
  // the result would be reversed; the same goes for a comparison that puts capitals before small
  // letters.
  EXPECT_GT(d->compare(*e), 0);
  EXPECT_LT(e->compare(*d), 0);
  e->setDocumentName("/other/zebra.TIFF");
  EXPECT_EQ(d->compare(*e), 0);  // case is ignored
  EXPECT_TRUE(d->isVisibleInDocManager());
}

TEST_F(DocumentTest, EachNewViewAnnouncesTheDocumentAgainAndCascades) {
  auto d = allocWithDedicatedZone<Document>();
  d->setDocumentName("D");
  notifications.watch(static_cast<const Document*>(d.get()), "D");
  d->spawnView();
  // The new view is placed from the one passed in. The fake view's cascade adds 20 to both
  // coordinates, which is where the logged 20,20 comes from.
  d->spawnViewAtWindow(d->documentViews().front().get());
  EXPECT_EQ(log, (std::vector<std::string>{"D activate", "D NewDocument", "D activateAt 20,20", "D NewDocument"}));
  ASSERT_EQ(d->documentViews().size(), 2u);

  // A window becoming main brings its view to the front of the list.
  auto second = d->documentViews()[1];
  // The fake view returns its own address as its window. It is good for comparing pointers, which
  // is how the view is found here, but must not be used as a widget.
  Notification contextSwitch{"ContextSwitch", second->window(), {}};
  d->activateContext(contextSwitch);
  EXPECT_EQ(d->documentViews().front(), second);
}

TEST_F(DocumentTest, ClosingTheLastViewSaysDocDiedThenMayChangeAndLetsTheDocumentGo) {
  std::weak_ptr<Document> weak;
  {
    auto d = document();
    d->spawnView();
    weak = d;
  }
  ASSERT_FALSE(weak.expired());  // held by itself while it has views
  auto d = weak.lock();
  log.clear();
  // The fake view writes "close" and then reports to the document through viewClosed. One of the
  // two views remains, so neither DocDied nor MayChange follows.
  d->documentViews().back()->close();
  EXPECT_EQ(entriesOf(log, "D"), std::vector<std::string>{"close"});
  // Closes the remaining view and with it the document. The local pointer d keeps the object alive
  // through the call, so its empty view list can still be read afterwards.
  d->close();
  EXPECT_EQ(entriesOf(log, "D"), (std::vector<std::string>{"close", "close", "DocDied", "MayChange"}));
  EXPECT_TRUE(d->documentViews().empty());
  // This is the last reference if the document has let go of itself. Had it kept one after losing
  // its views, the weak pointer would not expire.
  d.reset();
  EXPECT_TRUE(weak.expired());
}

// The application's logger stands behind the document environment.
class LoggingEnvironment : public DocumentEnvironment {
 public:
  // The log is borrowed and has to outlive this object; here it belongs to the fixture.
  explicit LoggingEnvironment(std::vector<std::string>* log) : log_(log) {}
  void logDocument(Document& document) override { log_->push_back("logDocument " + document.documentName()); }

 private:
  std::vector<std::string>* log_;
};

TEST_F(DocumentTest, ClosingTheLastViewLogsTheDocumentBeforeDocDied) {
  LoggingEnvironment environment(&log);
  // Installed for the whole process, not for one document, and by a pointer to a local object. The
  // call with null at the end of the test has to be reached, or the pointer would be left dangling
  // for later tests.
  LayerEnvironment::install(&environment);
  auto d = document("L");
  d->spawnView();
  log.clear();
  d->documentViews().back()->close();
  EXPECT_EQ(log, std::vector<std::string>{"L close"});  // a view is left: nothing logged
  d->close();
  EXPECT_EQ(log, (std::vector<std::string>{"L close", "L close", "logDocument L", "L DocDied", "L MayChange"}));
  LayerEnvironment::install(nullptr);
}

TEST_F(DocumentTest, RevertClosesACleanDocumentAndLeavesAnEditedOneWithoutAnAnswer) {
  auto d = document();
  d->closeForRevert();  // edited: asks first, and no panel can answer here
  EXPECT_EQ(d->documentViews().size(), 1u);
  d->clearEdited();
  // Once the document is clean the same call closes its view without asking. The local pointer
  // keeps the document alive for the check that follows.
  d->closeForRevert();
  EXPECT_TRUE(d->documentViews().empty());
}

// An undo step that changes nothing and writes down which way it was run, so its place among the
// document's messages shows in the log.
class CountingEntry : public UndoEntry {
 public:
  explicit CountingEntry(std::vector<std::string>* log) : log_(log) {}
  void performUndo() override { log_->push_back("performUndo"); }
  void performRedo() override { log_->push_back("performRedo"); }

 private:
  std::vector<std::string>* log_;
};

TEST_F(DocumentTest, UndoAndRedoPurgeTheBrushNotifyStepAndRedraw) {
  auto d = document();
  d->undoHistory().addUndoEntry(std::make_shared<CountingEntry>(&log));
  ASSERT_TRUE(d->canUndo());
  log.clear();
  // The brush is purged and MayChange posted while the old state is still there; the redraw and
  // the inspector update come after the step, when the new state can be shown.
  d->undo();
  EXPECT_EQ(log, (std::vector<std::string>{"D purgePersistentBrush", "D MayChange", "performUndo",
                                           "D displayView edited=1", "D FullInspectorUpdate"}));
  EXPECT_TRUE(d->canRedo());
  log.clear();
  // Runs the step alone: no purge, no notification and no redraw, so a caller has to see to those
  // itself.
  d->quietRedo();
  EXPECT_EQ(log, std::vector<std::string>{"performRedo"});
}

class DocumentFileTest : public DocumentTest {
 protected:
  // Googletest builds a new fixture for each test, so each one calls for its directory anew.
  std::string dir = testsupport::makeTempDir("doc");
};

TEST_F(DocumentFileTest, EveryImageOfAFileBecomesALayerCentredOnTheLargestSize) {
  const std::string path = dir + "/two.tiff";
  const tifffixtures::Layout rgb{"rgb", PHOTOMETRIC_RGB, 8, 3, tifffixtures::kNoExtra, false};
  // The mode opens the file for writing in little-endian byte order, whatever the machine's own
  // order is.
  TIFF* tif = TIFFOpen(path.c_str(), "wl");
  ASSERT_TRUE(tif);
  ASSERT_TRUE(tifffixtures::writeDirectory(tif, rgb, 100, 50, 72));
  ASSERT_TRUE(tifffixtures::writeDirectory(tif, rgb, 40, 80, 72));
  // Closing finishes the file before the document reads it back.
  TIFFClose(tif);

  auto d = Document::initFromFile(path);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->isEdited());
  EXPECT_TRUE(d->isRevertable());
  EXPECT_EQ(d->originalName(), path);
  EXPECT_EQ(d->documentName(), path);
  EXPECT_EQ(d->documentViews().size(), 1u);
  const auto layers = d->pureLayerSet();
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->bitmap()->pixelsWide(), 40);  // the file's last image on top
  EXPECT_EQ(layers[1]->bitmap()->pixelsWide(), 100);
  // The canvas takes the largest width and the largest height, here from different images: 100
  // from the first and 80 from the second. This layer is shifted by (100 - 40) / 2 = 30 across,
  // the other by (80 - 50) / 2 = 15 up.
  EXPECT_EQ(layers[0]->boundingBox(), QRectF(30, 0, 40, 80));
  EXPECT_EQ(layers[1]->boundingBox(), QRectF(0, 15, 100, 50));
  EXPECT_EQ(d->boundingSize(), QSizeF(100, 80));
  // Both are made before either is added: both number themselves 1.
  EXPECT_EQ(layers[1]->name(), "two.tiff - 1");
  EXPECT_EQ(layers[0]->name(), "two.tiff - 1");
  // Reading the file opened a view, and a document holds itself while it has views. Without this
  // call it would outlive the test.
  d->close();
}

TEST_F(DocumentFileTest, TheNativeExtensionCountsInAnyCase) {
  auto image = bitmap(6, 4);
  const auto tiff = image->TIFFRepresentation();
  for (const char* name : {"/upper.OVDOC", "/lower.ovdoc"}) {
    SCOPED_TRACE(name);
    // The bytes are a valid image, so the refusal below can only come from the extension. The
    // stream is a temporary and is closed at the end of this statement, before the file is read.
    std::ofstream(dir + name, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
    EXPECT_FALSE(allocWithDedicatedZone<Document>()->setupFromFile(dir + name));  // not read as an image
  }
  auto source = allocWithDedicatedZone<Document>();
  source->setupWithBitmap(image);
  // A real archive under the same extension in mixed case is the counterpart: it is read back with
  // its one layer.
  ASSERT_TRUE(source->writeArchivedRepresentationToFile(dir + "/archive.OvDoc", true));
  auto back = allocWithDedicatedZone<Document>();
  EXPECT_TRUE(back->setupFromFile(dir + "/archive.OvDoc"));
  EXPECT_EQ(back->pureLayerSet().size(), 1u);
}

TEST_F(DocumentFileTest, LayersAndBitmapsReadForADocumentLiveInItsZoneAndTheClassZoneIsLeftAtNone) {
  const auto tiff = bitmap(6, 4)->TIFFRepresentation();
  std::ofstream(dir + "/image.tiff", std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
  std::ofstream(dir + "/text.tiff") << "not an image";
  std::ofstream(dir + "/damaged.ovdoc") << "not an archive";

  auto d = allocWithDedicatedZone<Document>();
  // Without a zone of its own the comparisons below would prove nothing, since the default zone
  // would match too.
  ASSERT_FALSE(d->zone()->isDefaultZone());
  ASSERT_TRUE(d->setupFromFile(dir + "/image.tiff"));
  ASSERT_EQ(d->pureLayerSet().size(), 1u);
  EXPECT_EQ(HVZone::zoneOf(d->pureLayerSet()[0]->bitmap().get()), d->zone());
  EXPECT_EQ(HVZone::zoneOf(d->pureLayerSet()[0].get()), d->zone());
  // The allocation zone is a setting of the class, not of one document. If it stayed set after a
  // read, bitmaps made later would land in this document's zone.
  EXPECT_EQ(OBitmap::allocationZone(), nullptr);
  // Three ways to fail: an image that cannot be decoded, an archive that cannot be decoded, and no
  // file at all. The setting has to be back at null after each of them.
  for (const char* name : {"/text.tiff", "/damaged.ovdoc", "/missing.tiff"}) {
    SCOPED_TRACE(name);
    auto failed = allocWithDedicatedZone<Document>();
    EXPECT_FALSE(failed->setupFromFile(dir + name));
    EXPECT_EQ(OBitmap::allocationZone(), nullptr);
  }
  // A bitmap made outside any read stays in the default zone.
  EXPECT_TRUE(HVZone::zoneOf(bitmap(2, 2).get())->isDefaultZone());
}

// Both failures give a null pointer, so callers have to check the result before using it.
TEST_F(DocumentFileTest, AFileWithoutImagesGivesNoDocument) {
  const std::string path = dir + "/text.tiff";
  std::ofstream(path) << "not an image";
  EXPECT_EQ(Document::initFromFile(path), nullptr);
  EXPECT_EQ(Document::initFromFile(dir + "/missing.tiff"), nullptr);
}

TEST_F(DocumentFileTest, ADocumentFromABitmapHasOneCentredLayerAndStaysEdited) {
  auto d = Document::initWithBitmap(bitmap(30, 20, 144));
  ASSERT_TRUE(d);
  ASSERT_EQ(d->pureLayerSet().size(), 1u);
  // 30 × 20 pixels at 144 dpi are 15 × 10 points. The canvas takes the size of its single layer,
  // so centring leaves the origin at 0, 0.
  EXPECT_EQ(d->pureLayerSet().front()->boundingBox(), QRectF(0, 0, 15, 10));
  // In contrast to a document read from a file, this one has no original name and nothing stored
  // to match, so it is still edited.
  EXPECT_TRUE(d->isEdited());
  EXPECT_EQ(d->originalName(), "");
  d->close();
}

}  // namespace
