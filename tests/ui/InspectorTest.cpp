// The pane registry, the synchronised panels and the objects pane, driven
// through their widgets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTest>

#include <string>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "document/layers/LayerGroup.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrameAutosave.h"
#include "ui/inspectors/Inspector.h"
#include "ui/inspectors/InspectorClient.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/InspectorView.h"
#include "ui/inspectors/LayerSelIns.h"
#include "ui/inspectors/NestCell.h"
#include "ui/inspectors/NestMatrix.h"
#include "ui/inspectors/SelectionInspector.h"
#include "ui/inspectors/SyncInspector.h"
#include "ui/widgets/FloatSwitchPanel.h"
#include "InspectorFixtures.h"

namespace {

// A pane that writes down what it is told.
struct FakePane : InspectorClient {
  // Borrowed, not owned: panes built by Panes write to one log, so the order of calls across panes
  // can be checked.
  std::vector<std::string>* log;
  std::string name;
  FakePane(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void update() override {}
  void activate() override { log->push_back("on " + name); }
  void deactivate() override { log->push_back("off " + name); }
  void registerWithInspector(InspectorSynchronizer*) override {}
};

// The panes hold the address of this object's log, so a Panes must stay where it was built: a
// moved one would leave them writing to the old log. The log is declared first and therefore
// destroyed last.
struct Panes {
  std::vector<std::string> log;
  std::vector<std::unique_ptr<FakePane>> owners;
  std::vector<std::unique_ptr<QWidget>> boxes;
  explicit Panes(int n) {
    for (int i = 0; i < n; ++i) {
      owners.push_back(std::make_unique<FakePane>(&log, std::to_string(i)));
      boxes.push_back(std::make_unique<QWidget>());
      // A fixed 100 by 50, from which the expected positions below are worked out.
      boxes.back()->resize(100, 50);
    }
  }
};

TEST(InspectorRegistry, RegistersShowsAndSwitchesPanes) {
  InspectorView view;
  // Odd on purpose: the spare room is 101 both ways, so the centre falls at 50.5 and the box must
  // land on the whole pixel 50.
  view.resize(201, 151);
  QComboBox popup;
  popup.addItem("placeholder");
  Inspector inspector(&view, &popup, true);
  Panes panes(3);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(inspector.addInspector(panes.boxes[i].get(), QString("Pane %1").arg(i), panes.owners[i].get()));
  // A refused pane must leave no trace: after four calls the popup still has three entries.
  EXPECT_FALSE(inspector.addInspector(panes.boxes[0].get(), "Pane 1", panes.owners[0].get()));
  ASSERT_EQ(popup.count(), 3);  // the placeholder went with the first pane
  EXPECT_EQ(popup.itemText(0), "Pane 0");
  // Key equivalents count from one, so index 2 answers to "3".
  EXPECT_EQ(inspector.keyEquivalent(2), "3");
  EXPECT_TRUE(panes.log.empty());  // registering shows nothing

  // An index below the range falls back to pane 0 and activates it, which is the first "on 0" in
  // the log checked below.
  inspector.setInspectorIndex(-1);
  EXPECT_EQ(inspector.activeIndex(), 0);
  EXPECT_EQ(view.currentBox(), panes.boxes[0].get());
  EXPECT_EQ(panes.boxes[0]->geometry(), QRect(50, 50, 100, 50));  // centred, integral
  inspector.setInspectorIndex(3);  // out of range shows pane 0 again: no end, a new start
  EXPECT_EQ(panes.log, (std::vector<std::string>{"on 0", "on 0"}));

  panes.log.clear();
  // Setting the index does not emit activated, which Qt keeps for a choice by the user, so the
  // signal is sent by hand.
  popup.setCurrentIndex(2);
  emit popup.activated(2);
  // The outgoing pane hears deactivate before the incoming one hears activate.
  EXPECT_EQ(panes.log, (std::vector<std::string>{"off 0", "on 2"}));
  EXPECT_EQ(panes.boxes[0]->parentWidget(), nullptr);  // given back to where it came from
  EXPECT_EQ(inspector.activeOwner(), panes.owners[2].get());

  inspector.windowWillClose();
  EXPECT_EQ(panes.log.back(), "off 2");
  // Removing the middle pane closes the gap: "Pane 2" moves from index 2 to index 1.
  inspector.removeInspector(panes.boxes[1].get());
  EXPECT_EQ(popup.count(), 2);
  EXPECT_EQ(popup.itemText(1), "Pane 2");

  // Registering works without a host view too. With the third argument false, keyEquivalent
  // returns an empty string where the first inspector gave a digit.
  Inspector quiet(nullptr, &popup, false);
  QComboBox other;
  quiet.setPopup(&other);
  quiet.addInspector(panes.boxes[1].get(), "Q", panes.owners[1].get());
  EXPECT_TRUE(quiet.keyEquivalent(0).isEmpty());
}

TEST(InspectorRegistry, HostViewAlignsAndGivesBack) {
  InspectorView view;
  view.resize(200, 100);
  QWidget mother;
  // Owned by mother through Qt's parent link. Hosting moves that link to the view, so the view has
  // to remember the former parent to give the box back.
  auto* box = new QWidget(&mother);
  box->resize(50, 20);
  view.setHorAlignment(2);
  view.setVertAlignment(2);
  view.setInspector(box);
  EXPECT_EQ(box->parentWidget(), &view);
  // Codes 2 and 2 mean flush right and top: x is 200 - 50 = 150 and y is 0.
  EXPECT_EQ(box->geometry(), QRect(150, 0, 50, 20));
  view.invalidate();
  EXPECT_EQ(box->parentWidget(), &mother);
  // Setting the box that was hosted last does nothing, even though invalidate has handed it back;
  // a different box, as below, is taken in.
  view.setInspector(box);  // still counts as hosted
  EXPECT_EQ(box->parentWidget(), &mother);
  // Declared after the view so that it is destroyed first and leaves the view's children; the
  // other way round, the view would delete an object on the stack.
  QWidget other;
  other.resize(10, 10);
  view.setInspector(&other);
  EXPECT_EQ(other.parentWidget(), &view);
}

// Each alignment code places the box: across, 0 centred, 1 flush left, 2
// flush right; up and down, 0 centred, 1 flush with the bottom, 2 with the
// top. Odd spare room tells the centre from either edge.
TEST(InspectorRegistry, EachAlignmentCodePlacesTheBox) {
  // The spare room is 201 - 100 = 101 across and 101 - 20 = 81 down. Centring halves these to 50
  // and 40 with the fraction dropped, and the far edges are at 101 and 81.
  const struct {
    int hor, vert;
    QPoint at;
  } cases[] = {{0, 0, {50, 40}}, {1, 0, {0, 40}}, {2, 0, {101, 40}}, {0, 1, {50, 81}}, {0, 2, {50, 0}}, {1, 2, {0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hor " << c.hor << " vert " << c.vert);
    InspectorView view;
    view.resize(201, 101);
    QWidget mother;
    auto* box = new QWidget(&mother);
    box->resize(100, 20);
    view.setHorAlignment(c.hor);
    view.setVertAlignment(c.vert);
    view.setInspector(box);
    EXPECT_EQ(box->geometry(), QRect(c.at, QSize(100, 20)));
    // Hands the box back to mother, which deletes it when the round ends.
    view.invalidate();
  }
}

// QComboBox has no call for the state of a single item, so this reads it from the default item
// model. The popup must still use that model and the index must exist, as neither pointer is
// checked.
bool itemEnabled(SyncInspector* panel, int index) {
  auto* model = qobject_cast<QStandardItemModel*>(panel->popup()->model());
  return model->item(index)->isEnabled();
}

TEST(InspectorSync, PanelsShareThePanes) {
  Panes panes(3);
  InspectorSynchronizer sync;
  for (int i = 0; i < 3; ++i) sync.addInspector(panes.boxes[i].get(), QString("P%1").arg(i), panes.owners[i].get());
  EXPECT_EQ(sync.numberOfPanes(), 3);
  // Registering panes opens no panel; the first detach does that.
  EXPECT_FALSE(sync.isDetached());
  ASSERT_TRUE(sync.detachInspector());
  ASSERT_TRUE(sync.detachInspector());  // pane 0 is shown: the next free one
  ASSERT_EQ(sync.openPanels().size(), 2u);
  SyncInspector* first = sync.openPanels()[0];
  SyncInspector* second = sync.openPanels()[1];
  EXPECT_EQ(second->activeIndex(), 1);
  // Each panel saves its frame under a name of its own, so two open panels don't overwrite each
  // other's position.
  EXPECT_EQ(frameAutosaveName(first->panel()), "OVMainInspector.0");
  EXPECT_EQ(frameAutosaveName(second->panel()), "OVMainInspector.1");
  // A pane's widget can sit in one panel at a time, so the popup of the first panel disables pane
  // 1, which the second shows. Its own pane 0 and the free pane 2 stay enabled.
  EXPECT_FALSE(itemEnabled(first, 1));
  EXPECT_TRUE(itemEnabled(first, 0));
  EXPECT_TRUE(itemEnabled(first, 2));
  EXPECT_TRUE(first->detachButton()->isEnabled());

  // The detach button opens the last panel; then every pane is shown.
  QTest::mouseClick(second->detachButton(), Qt::LeftButton);
  ASSERT_EQ(sync.openPanels().size(), 3u);
  EXPECT_FALSE(sync.canDetach());
  EXPECT_FALSE(sync.detachInspector());
  for (SyncInspector* panel : sync.openPanels()) EXPECT_FALSE(panel->detachButton()->isEnabled());

  // Closing a panel keeps it; detaching again reuses it on its pane.
  SyncInspector* third = sync.openPanels()[2];
  // Closing the panel frees pane 2, so the other popups offer it again.
  third->panel()->close();
  EXPECT_EQ(sync.closedPanels().size(), 1u);
  EXPECT_TRUE(itemEnabled(first, 2));
  ASSERT_TRUE(sync.detachInspector());
  // The same object, not a new panel. Pane 2 is also the one pane left free.
  EXPECT_EQ(sync.openPanels().back(), third);
  EXPECT_EQ(third->activeIndex(), 2);

  // Showing a pane that a panel shows brings that panel forward; the newest switches otherwise.
  sync.activateInspectorWithIndex(0);
  EXPECT_EQ(first->activeIndex(), 0);
  // The state is written to the defaults at once, as a list with the pane index of each open panel
  // in the order of openPanels.
  sync.registerStateUnderName("InspectorSettingsTest");
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("InspectorSettingsTest").value_or(""),
            "(\n    0,\n    1,\n    2\n)");
}

TEST(InspectorSync, RestoredLayoutListingAPaneTwice) {
  Panes panes(3);
  // Must be stored before recreateStateFromName reads it. The defaults are shared by the tests,
  // hence a key used by this one alone.
  UserDefaults::standardUserDefaults().setString("(2, 2)", "InspectorSettingsTwice");
  InspectorSynchronizer sync;
  for (int i = 0; i < 3; ++i) sync.addInspector(panes.boxes[i].get(), QString("P%1").arg(i), panes.owners[i].get());
  // The first entry opens a panel on pane 2. The second finds pane 2 taken and gets the first free
  // pane, 0, so the layout 2, 2 comes back as 2, 0.
  sync.recreateStateFromName("InspectorSettingsTwice");
  ASSERT_EQ(sync.openPanels().size(), 2u);
  EXPECT_EQ(sync.openPanels()[0]->activeIndex(), 2);
  EXPECT_EQ(sync.openPanels()[1]->activeIndex(), 0);
  // A name with nothing stored opens no panel.
  InspectorSynchronizer none;
  none.recreateStateFromName("NoSuchInspectorSettings");
  EXPECT_FALSE(none.isDetached());
}

TEST(FloatSwitch, RightClickTogglesAndIsRemembered) {
  FloatSwitchPanel panel;
  // This name is also the defaults key under which the floating state is remembered, as the last
  // check shows.
  ASSERT_TRUE(panel.setFrameAutosaveName("FloatTestPanel"));
  EXPECT_FALSE(panel.isFloatingPanel());
  // The click goes to a child, not to the panel itself: the panel has to notice a right click on
  // its controls as well.
  auto* child = new QPushButton("x", &panel);
  panel.show();
  QTest::mouseClick(child, Qt::RightButton);
  EXPECT_TRUE(panel.isFloatingPanel());
  EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("FloatTestPanel"));
}

using ObjectsPane = inspectorfixtures::ActiveDocument;

TEST_F(ObjectsPane, ListsFollowTheDocumentAndItsSelection) {
  SelectionInspector& pane = SelectionInspector::sharedInstance();
  // The pane is shared by the whole process, so it may have served another document before;
  // activating it fills the list from the current one.
  pane.activate();
  NestMatrix* list = pane.layerInspector()->matrix();
  ASSERT_EQ(list->numberOfRows(), 3);  // the root, then its two layers
  EXPECT_EQ(list->cellAtRow(0)->level(), 0);
  EXPECT_EQ(list->cellAtRow(1)->level(), 1);
  EXPECT_FALSE(pane.hasLayerSelection());
  // Clicking a row selects the layer in the view.
  pane.box()->show();
  // Lets the layout settle first, since cellFrame is used to aim the clicks.
  QApplication::processEvents();
  QTest::mouseClick(list, Qt::LeftButton, {}, list->cellFrame(2).center());
  EXPECT_TRUE(pane.hasLayerSelection());
  EXPECT_FALSE(pane.canGroupLayers());
  // Shift adds row 1 to the selection. Grouping needs two layers, so it becomes possible here and
  // was not after the first click.
  QTest::mouseClick(list, Qt::LeftButton, Qt::ShiftModifier, list->cellFrame(1).center());
  EXPECT_TRUE(pane.canGroupLayers());
  EXPECT_TRUE(pane.layerInspector()->groupButton()->isEnabled());
  // The shared pane outlives this document, so it is switched off before the fixture closes the
  // document.
  pane.deactivate();
  pane.box()->hide();
  EXPECT_GT(pane.splitView()->count(), 1);
}

TEST_F(ObjectsPane, RemoveAndDuplicateAreUndoable) {
  SelectionInspector& pane = SelectionInspector::sharedInstance();
  // A copy of the list, so it still names the two original layers after the document has changed.
  const auto layers = document->rootLayer()->layers();
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_FALSE(pane.removeSelectedLayers());  // nothing selected
  view->selectLayers({layers[0]});
  const QPointF anchor = layers[0]->anchor();
  pane.duplicateSelectedLayers();
  ASSERT_EQ(document->rootLayer()->layers().size(), 3u);
  // The duplicate is recognised by its offset of 10 points both ways, so the test does not depend
  // on its place in the list.
  bool moved = false;
  for (const auto& object : document->rootLayer()->layers())
    if (object->anchor() == anchor + QPointF(10, 10)) moved = true;
  EXPECT_TRUE(moved);
  document->undo();
  EXPECT_EQ(document->rootLayer()->layers().size(), 2u);

  view->selectLayers({layers[1]});
  EXPECT_TRUE(pane.removeSelectedLayers());
  EXPECT_EQ(document->rootLayer()->layers().size(), 1u);
  document->undo();
  EXPECT_EQ(document->rootLayer()->layers().size(), 2u);
}

TEST_F(ObjectsPane, GroupAndUngroupKeepTheOrder) {
  SelectionInspector& pane = SelectionInspector::sharedInstance();
  // The order to compare with later. The entries are pointers, so equality means the very same
  // layers in the same order, not copies of them.
  const auto layers = document->rootLayer()->layers();
  view->selectLayers({layers[0], layers[1]});
  pane.groupLayers();
  const auto top = document->rootLayer()->layers();
  ASSERT_EQ(top.size(), 1u);
  ASSERT_TRUE(top[0]->canBeNested());
  EXPECT_EQ(top[0]->layers(), layers);
  // Ungrouping works on the selection, so the new group has to be selected first.
  view->selectLayer(top[0]);
  EXPECT_TRUE(pane.canUngroupLayers());
  pane.ungroupLayers();
  EXPECT_EQ(document->rootLayer()->layers(), layers);
  // Each is one undo step.
  document->undo();
  // The first undo takes back the ungrouping, so the group returns with its layers; the second
  // takes back the grouping.
  ASSERT_EQ(document->rootLayer()->layers().size(), 1u);
  EXPECT_EQ(document->rootLayer()->layers()[0]->layers(), layers);
  document->undo();
  EXPECT_EQ(document->rootLayer()->layers(), layers);
}

}  // namespace
