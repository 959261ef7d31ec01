// The action-manager window: opening and registering sets, its layout in
// whole shelf rows, the selection queries, the buttons and run controls
// that follow the selection, and what a run hands to the document manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTest>

#include "ActionManagerTestSupport.h"
#include "support/ModalAnswers.h"
#include "support/SliderFocus.h"
#include "actionmanager/AMBrowserMatrix.h"
#include "actionmanager/ActionShelf.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/FileView.h"
#include "actionmanager/MatrixCallButton.h"
#include "actionmanager/QuickPreView.h"
#include "app/documents/DocMgr.h"
#include "app/shell/Orvella3.h"
#include "kit/StringPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

using namespace amtest;

namespace {

// Opens action-manager windows on small sets written to disk and checks what they show, store and
// run. Paths become entries through entryNamed, selecting those entries drives the browser, and
// the buttons, settings and run controls follow from the selection. A run is seen through the
// history hook of the document manager, which collects the data in a list, so no document has to
// be open. Layout and queued notices are let through the event loop before they are checked. The
// layout arithmetic is tested apart, without a window.
struct Window : ::testing::Test {
  void SetUp() override {
    modules();
    // Set before a window opens: with the flag off the window is built without a compositing box.
    __expert = true;
    base = testsupport::makeTempDir("win");
    set = base / "Basic.omx3";
    writeAction(set / "Soft.ovaction", "Convolution", "Soft");
    writeAction(set / "Hard.ovaction", "Convolution", "Hard");
    writeAction(set / "Blurs.omx3" / "Wide.ovaction", "Convolution", "Wide");
    // An engine that is not an action: it can be run, but shows no compositing box and no mask
    // button.
    auto resize = EngineData::engineDataForRootName("Rescale");
    resize->setTitle("Half");
    ASSERT_TRUE(resize->writeEngineDataToFile((set / "Half.ovengine").string()));
    // What a run hands to the document manager reaches its history first.
    documents = std::make_unique<DocMgr>();
    // The lambda holds this, so teardown unsets the hook before the fixture is gone.
    DocMgr::setActionHistory([this](const std::shared_ptr<EngineData>& data) { ran.push_back(data); });
  }
  void TearDown() override {
    closeInspectors();
    ActionManager::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DocMgr::setActionHistory(nullptr);
    documents.reset();
    __expert = false;
  }
  ActionManager* open(const fs::path& path) {
    ActionManager* manager = ActionManager::managerWithActionsInPath(path.string());
    // A fixed size makes the layout checks repeatable. The wait below matters because isVisible is
    // false for the controls of a window that is not shown.
    manager->window()->resize(720, 480);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(manager->window()));
    return manager;
  }
  void select(ActionManager* manager, const std::vector<std::string>& paths) {
    ObjMgrEntryList entries;
    for (const auto& path : paths) entries.push_back(manager->entryNamed(path));
    manager->selectEntries(entries);
  }
  fs::path base, set;
  std::vector<std::shared_ptr<EngineData>> ran;
  std::unique_ptr<DocMgr> documents;
};

TEST(ActionManagerLayout, ShelfRowsArithmetic) {
  struct Case {
    int h, rows, divider, components;
    std::pair<int, int> expected;
  };
  // A shelf row is 42 high. At height 300 five rows leave 300 - 210 - 6 = 84 below, less than the
  // 100 needed, so four are kept: 168 and 126. At 130 even one row leaves just 82, so none stays
  // and 124 remain. At 90 the lower part gets 84 although it needs 100, as there are no more rows
  // to take.
  const Case cases[] = {
      {400, 5, 6, 100, {210, 184}},  // room for all five rows
      {300, 5, 6, 100, {168, 126}},  // one row goes
      {200, 5, 6, 100, {84, 110}},   // three go, one at a time
      {130, 5, 6, 100, {0, 124}},    // the last partial row goes entirely
      {400, 0, 6, 100, {0, 394}},
      {90, 1, 6, 100, {0, 84}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ActionManager::shelfSplit(c.h, c.rows, c.divider, c.components), c.expected) << c.h << " " << c.rows;
}

TEST(ActionManagerLayout, HistoryWidthArithmetic) {
  struct Case {
    int w, history, divider, minimum;
    std::pair<int, int> expected;
  };
  // At width 600 the history is cut to 600 - 6 - 470 = 124. At 520 it would get 44, which is below
  // 64, so it goes to 0. The divider's 6 is subtracted even when the history is hidden: 800 - 6 =
  // 794.
  const Case cases[] = {
      {800, 120, 6, 470, {120, 674}},
      {800, 63, 6, 470, {0, 794}},   // below 64 the history hides
      {600, 300, 6, 470, {124, 470}},  // the main block keeps its minimum
      {520, 100, 6, 470, {0, 514}},  // no room left: hidden
      {800, 0, 6, 470, {0, 794}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ActionManager::historySplit(c.w, c.history, c.divider, c.minimum), c.expected) << c.w << " " << c.history;
}

TEST_F(Window, OpeningRegistersOneWindowPerSet) {
  const fs::path b = base / "B.omx3", c = base / "C.omx3";
  ActionManager* a = open(set);
  // Asking again for an open set returns its window, and the full and the abbreviated path lead to
  // the same one.
  EXPECT_EQ(ActionManager::managerWithActionsInPath(set.string()), a);
  EXPECT_EQ(ActionManager::managerWithActionsInPath(stringByAbbreviatingWithTildeInPath(set.string())), a);
  EXPECT_EQ(a->rootPath(), stringByAbbreviatingWithTildeInPath(set.string()));
  // Holds because the temporary folder lies below the home folder.
  EXPECT_EQ(a->rootPath().front(), '~');
  ActionManager* bm = open(b);
  ActionManager* cm = open(c);
  EXPECT_TRUE(fs::exists(b / ".shelf")) << "a new set gets the default shelf";
  EXPECT_EQ(ActionManager::instances(), (std::vector<ActionManager*>{a, bm, cm}));
  // The active window here is the first in opening order, not the last opened, so closing C later
  // changes nothing.
  EXPECT_EQ(ActionManager::activeManager(), a);
  a->close();
  EXPECT_EQ(ActionManager::activeManager(), bm);
  cm->close();
  EXPECT_EQ(ActionManager::activeManager(), bm);
  EXPECT_EQ(ActionManager::instances().size(), 1u);
  EXPECT_TRUE(fs::exists(set / ".shelf")) << "closing writes the shelf file";
}

TEST_F(Window, LayoutKeepsEveryControlInsideAndUnclipped) {
  // The shelf file has to exist before the window opens, because it is applied then.
  writeText(set / ".shelf", "{ VisibleRows = 2; Selection = (\"/Soft\"); }");
  ActionManager* m = open(set);
  QApplication::processEvents();
  ASSERT_TRUE(m->applyButton()->isVisible()) << "an action is selected";
  EXPECT_EQ(m->shelf()->height(), 2 * ActionManager::kShelfRowHeight);
  // The browser shows at least two columns of the minimum width.
  EXPECT_GE(m->browser()->width(), 2 * AMBrowser::kMinColumnWidth);
  const QRect block = m->mainBlock()->rect();
  std::vector<QWidget*> controls = {m->browser(),     m->fileView(),        m->actionName(),     m->preView(),
                                    m->newActionButton(), m->newFolderButton(), m->duplicateButton(),
                                    m->recycleButton(), m->inspectButton(),   m->applyButton(),    m->applyMask(),
                                    m->comp(),          m->filter(),          m->intSlider(),      m->intField()};
  for (QWidget* w : controls) {
    // The geometry of a hidden control may be out of date, so it is left out of the checks.
    if (!w->isVisible()) continue;
    // Controls may have different parents, so their corners are mapped to the main block before
    // rectangles are compared.
    const QRect r(w->mapTo(m->mainBlock(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(block.contains(r)) << w->objectName().toStdString() << " leaves the main block";
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_GE(button->width(), button->minimumSizeHint().width()) << w->objectName().toStdString() << " is clipped";
    }
    for (QWidget* other : controls) {
      // A control inside another lies within its rectangle by design, so such pairs are no
      // overlap.
      if (other == w || !other->isVisible() || other->isAncestorOf(w) || w->isAncestorOf(other)) continue;
      const QRect o(other->mapTo(m->mainBlock(), QPoint(0, 0)), other->size());
      EXPECT_FALSE(r.intersects(o)) << w->objectName().toStdString() << " overlaps "
                                    << other->objectName().toStdString();
    }
  }
  EXPECT_GE(m->components()->height(), m->components()->minimumSizeHint().height());
  // The shelf gives way to the run controls when the window shrinks.
  m->window()->resize(720, 300);
  QApplication::processEvents();
  // Shrinking removes whole rows, so the height stays a multiple of the row height, which includes
  // 0.
  EXPECT_EQ(m->shelf()->height() % ActionManager::kShelfRowHeight, 0);
  EXPECT_GE(m->historySplitView()->height(), m->components()->sizeHint().height());
  EXPECT_GE(m->mainBlock()->width(), m->mainBlock()->minimumWidth());
}

TEST_F(Window, SelectionQueries) {
  ActionManager* m = open(set);
  m->selectEntries({});  // nothing happens
  m->browser()->setPath("/");
  // The root path selects the top folder itself: it is returned as the one selected entry, yet
  // does not count as a selection.
  EXPECT_FALSE(m->hasSelection());
  EXPECT_TRUE(m->hasSingleSelection());
  ASSERT_EQ(m->selectedEntries().size(), 1u);
  EXPECT_EQ(m->selectedEntries().front(), m->tree().rootEntry());
  EXPECT_EQ(m->selectedActionData(), nullptr);

  select(m, {"/Soft"});
  EXPECT_TRUE(m->selectedAction());
  ASSERT_TRUE(m->selectedActionData());
  EXPECT_EQ(m->selectedActionData()->title(), "Soft");
  EXPECT_EQ(m->branchWithSelection(), m->tree().rootEntry());

  select(m, {"/Soft", "/Hard"});
  EXPECT_EQ(m->selectedEntries().size(), 2u);
  EXPECT_FALSE(m->hasSingleSelection());
  // With two entries selected both data queries give null, so callers have to test the result.
  EXPECT_EQ(m->selectedActionData(), nullptr);
  EXPECT_EQ(m->selectedEngineData(), nullptr);

  // Entries of another folder than the first are not found in its column.
  select(m, {"/Soft", "/Blurs/Wide"});
  EXPECT_EQ(m->selectedEntries().size(), 1u);

  select(m, {"/Half"});
  EXPECT_EQ(m->selectedActionData(), nullptr) << "an engine entry is no action";
  ASSERT_TRUE(m->selectedEngineData());
  EXPECT_EQ(m->selectedEngineData()->title(), "Half");

  select(m, {"/Blurs/Wide"});
  EXPECT_EQ(m->selectedDirectory()->fullPath(), "/Blurs");
  // The argument is the column that the folder's contents fill, so the root belongs to column 0
  // and /Blurs to column 1.
  EXPECT_EQ(m->directoryInColumn(1)->fullPath(), "/Blurs");
  EXPECT_EQ(m->directoryInColumn(0), m->tree().rootEntry());
  // Counts the steps down from the root, so /Blurs/Wide gives 2 even though the browser lists it
  // in column 1.
  EXPECT_EQ(ActionManager::columnOfEntry(m->entryNamed("/Blurs/Wide").get()), 2);
  EXPECT_EQ(ActionManager::columnOfEntry(m->tree().rootEntry().get()), 0);
}

TEST_F(Window, ClickingRowsSelectsThroughTheBrowser) {
  ActionManager* m = open(set);
  AMBrowserMatrix* column0 = m->browser()->matrixInColumn(0);
  ASSERT_TRUE(column0);
  // Rows: Blurs, Half, Hard, Soft.
  auto rowCentre = [](AMBrowserMatrix* matrix, int row) {
    return matrix->visualRect(matrix->model()->index(row, 0)).center();
  };
  QTest::mouseClick(column0->viewport(), Qt::LeftButton, {}, rowCentre(column0, 0));
  EXPECT_EQ(m->browser()->path(), "/Blurs");
  ASSERT_EQ(m->browser()->numberOfColumns(), 2);
  // Fetched at this point because the second column appears once the folder has been selected.
  AMBrowserMatrix* column1 = m->browser()->matrixInColumn(1);
  QTest::mouseClick(column1->viewport(), Qt::LeftButton, {}, rowCentre(column1, 0));
  EXPECT_EQ(m->browser()->path(), "/Blurs/Wide");
  EXPECT_TRUE(m->applyButton()->isVisible());
  EXPECT_EQ(m->actionName()->text(), "Wide");
  QTest::mouseClick(column0->viewport(), Qt::LeftButton, {}, rowCentre(column0, 3));
  // Control adds row 2 to row 3 chosen just before, where a plain click would replace it.
  QTest::mouseClick(column0->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(column0, 2));
  EXPECT_EQ(m->selectedEntries().size(), 2u);
  EXPECT_FALSE(m->applyButton()->isVisible());
  EXPECT_TRUE(m->actionName()->text().isEmpty());
}

TEST_F(Window, RunControlsFollowTheSelection) {
  auto mask = ActionData::engineDataForRootName("Convolution");
  mask->setCanDefineMask(true);
  mask->setTitle("Masking");
  ASSERT_TRUE(mask->writeEngineDataToFile((set / "Masking.ovaction").string()));
  ActionManager* m = open(set);
  struct Case {
    std::vector<std::string> selection;
    bool run, runMask, comp;
  };
  // Run needs one action or engine, the mask button an action that can define a mask, and the
  // compositing box an action. So the engine gets the run button alone, and a folder or two
  // entries get nothing.
  const Case cases[] = {
      {{"/Soft"}, true, false, true},     {{"/Masking"}, true, true, true},   {{"/Half"}, true, false, false},
      {{"/Blurs"}, false, false, false},  {{"/Soft", "/Hard"}, false, false, false},
  };
  for (const auto& c : cases) {
    select(m, c.selection);
    EXPECT_EQ(m->applyButton()->isVisible(), c.run) << c.selection.front();
    EXPECT_EQ(m->applyMask()->isVisible(), c.runMask) << c.selection.front();
    EXPECT_EQ(m->compBox()->isVisible(), c.comp) << c.selection.front();
  }
  // Buttons from the entry at the browser's path.
  select(m, {"/Soft"});
  EXPECT_TRUE(m->inspectButton()->isEnabled());
  EXPECT_TRUE(m->duplicateButton()->isEnabled());
  EXPECT_TRUE(m->recycleButton()->isEnabled());
  select(m, {"/Blurs"});
  EXPECT_FALSE(m->inspectButton()->isEnabled());
  EXPECT_TRUE(m->newActionButton()->isEnabled());
  m->browser()->setPath("/");
  // Sends the browser's action as a click would, so that the buttons are checked as they stand for
  // the new path.
  m->browser()->sendAction();
  EXPECT_FALSE(m->duplicateButton()->isEnabled()) << "the top folder has no parent";
  EXPECT_FALSE(m->recycleButton()->isEnabled());
}

TEST_F(Window, SelectedActionShowsItsSettings) {
  struct Case {
    double intensity;
    int shown;
    const char* compositing;
    const char* filtering;
  };
  // The percentage is cut off, not rounded: 0.375 gives 37.5 and shows 37, while 0.29 * 100 is
  // just under 29 in floating point and shows 28.
  const Case cases[] = {{0.375, 37, "Add", "Red"}, {0.29, 28, "Difference", "Luminosity"}, {1.0, 100, "Copy", "All"}};
  int i = 0;
  for (const auto& c : cases) {
    auto data = ActionData::engineDataForRootName("Convolution");
    data->setIntensity(c.intensity);
    data->setCompositing(c.compositing);
    data->setFiltering(c.filtering);
    // The file name becomes the entry's name, so Set0.ovaction is found as /Set0 in the second
    // loop.
    const std::string name = "Set" + std::to_string(i++);
    data->setTitle(name);
    ASSERT_TRUE(data->writeEngineDataToFile((set / (name + ".ovaction")).string()));
  }
  ActionManager* m = open(set);
  i = 0;
  for (const auto& c : cases) {
    select(m, {"/Set" + std::to_string(i++)});
    EXPECT_EQ(m->intSlider()->value(), c.shown) << c.intensity;
    EXPECT_EQ(m->intField()->text().toInt(), c.shown) << c.intensity;
    EXPECT_EQ(m->comp()->tag(), ActionData::tagForCompositingNamed(c.compositing));
    EXPECT_EQ(m->filter()->tag(), ActionData::tagForFilteringNamed(c.filtering));
    ASSERT_TRUE(m->lastData());
    EXPECT_EQ(m->lastData()->compositing(), c.compositing);
  }
}

TEST_F(Window, RunHandsTheDataWithTheWindowSettings) {
  ActionManager* m = open(set);
  select(m, {"/Blurs/Wide"});
  // These changes come after the selection, so the run has to take them from the controls and not
  // from the file.
  m->comp()->selectItemWithIndex(ActionData::tagForCompositingNamed("Add"));
  m->filter()->selectItemWithIndex(ActionData::tagForFilteringNamed("Green"));
  m->intensityChanged(50);
  QTest::mouseClick(m->applyButton(), Qt::LeftButton);
  ASSERT_EQ(ran.size(), 1u);
  auto action = std::dynamic_pointer_cast<ActionData>(ran[0]);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->compositing(), "Add");
  EXPECT_EQ(action->filtering(), "Green");
  EXPECT_DOUBLE_EQ(action->intensity(), 0.5);
  // The entry's path travels with the data, and a history item uses it to find its entry again.
  EXPECT_EQ(action->objectForKey("EnginePathInBrowser").asString(), "/Blurs/Wide");
  // The file keeps what it stores.
  auto stored = ActionData::engineDataFromFile((set / "Blurs.omx3" / "Wide.ovaction").string());
  // Choosing Add changed the data handed on but not the file, which still says Copy.
  EXPECT_EQ(stored->compositing(), "Copy");

  // An engine runs with its data untouched, and never as a mask.
  select(m, {"/Half"});
  m->run();
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_FALSE(std::dynamic_pointer_cast<ActionData>(ran[1]));
  EXPECT_FALSE(ran[1]->objectForKey("Compositing").isString());
  // Nothing suitable selected: nothing runs.
  select(m, {"/Soft", "/Hard"});
  m->run();
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(Window, IntensityKeysReachEveryWindowOnce) {
  ActionManager* a = open(set);
  ActionManager* b = open(base / "Other.omx3");
  // Lets out the notices queued by opening the windows, so that the counting starts from nothing.
  runUntilIdle();
  std::map<const void*, int> notices;
  NotificationCenter::defaultCenter().addObserver(&notices, "ActionSelected", nullptr,
                                                  [&](const Notification& n) { ++notices[n.object]; });
  // The argument counts tenths: 7 stands for 70 percent, in both windows.
  ActionManager::setIntensity(7);
  EXPECT_EQ(a->intSlider()->value(), 70);
  EXPECT_EQ(b->intField()->text(), "70");
  // The notices are queued, so the counts are read after the loop has been idle.
  ASSERT_TRUE(runUntilIdle());
  NotificationCenter::defaultCenter().removeObserver(&notices);
  EXPECT_EQ(notices[a], 1);
  EXPECT_EQ(notices[b], 1);
  // The field takes the value the slider accepted.
  a->intensityChanged(250);
  EXPECT_EQ(a->intField()->text(), "100");
}

// Moving a window's intensity slider tells the previews: one
// "ActionSelected" from that window per move, none from the other.
TEST_F(Window, MovingTheIntensitySliderAnnouncesItsWindowOnce) {
  ActionManager* a = open(set);
  ActionManager* b = open(base / "Other.omx3");
  runUntilIdle();
  // The slider must have the focus first, because the key below goes to the focused widget.
  ASSERT_TRUE(testsupport::takeSlider(a->intSlider()));
  std::map<const void*, int> notices;
  NotificationCenter::defaultCenter().addObserver(&notices, "ActionSelected", nullptr,
                                                  [&](const Notification& n) { ++notices[n.object]; });
  const int before = a->intSlider()->value();
  // At 0 the Left key could not move the slider, so Right is used there. Either way one key makes
  // one move.
  testsupport::typeToFocus(before > 0 ? Qt::Key_Left : Qt::Key_Right);
  const int after = a->intSlider()->value();
  EXPECT_NE(after, before);
  EXPECT_EQ(a->intField()->text(), QString::number(after));
  ASSERT_TRUE(runUntilIdle());
  NotificationCenter::defaultCenter().removeObserver(&notices);
  EXPECT_EQ(notices[a], 1);
  // operator[] creates a missing count as 0, so the check passes when b sent no notice.
  EXPECT_EQ(notices[b], 0);
}

TEST_F(Window, ShelfFileIsAppliedAndSaved) {
  writeText(set / ".shelf",
            "{ VisibleRows = 5; HistoryWidth = 120; OAMFrame = \"40 50 760 560\"; Selection = (\"/Hard\", \"/Gone\");"
            " ShelfInfo = { 0 = (\"/Soft\"); }; }");
  ActionManager* m = ActionManager::managerWithActionsInPath(set.string());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m->window()));
  // The last two numbers of OAMFrame are the width and height.
  EXPECT_EQ(m->window()->size(), QSize(760, 560));
  EXPECT_EQ(m->shelf()->height(), 210);
  EXPECT_EQ(m->historySplitView()->sizes().front(), 120);
  // /Gone has no entry, so it is left out of the selection and is not written back by the save
  // below.
  EXPECT_EQ(m->browser()->path(), "/Hard");
  // Save As writes the whole set elsewhere and works there from then on.
  const fs::path copy = base / "Copy.omx3";
  ASSERT_TRUE(m->saveToPath(copy.string()));
  EXPECT_TRUE(fs::exists(copy / "Blurs.omx3" / "Wide.ovaction"));
  EXPECT_TRUE(fs::exists(set / "Soft.ovaction")) << "the old folder stays";
  auto shelf = PropertyList::readFile((copy / ".shelf").string());
  ASSERT_TRUE(shelf);
  EXPECT_EQ(shelf->objectForKey("VisibleRows").asString(), "5");
  EXPECT_EQ(shelf->objectForKey("HistoryWidth").asString(), "120");
  EXPECT_EQ(shelf->objectForKey("Selection"), PlistValue(PlistValue::Array{"/Hard"}));
  EXPECT_EQ(shelf->objectForKey("ShelfInfo").objectForKey("0"), PlistValue(PlistValue::Array{"/Soft"}));
  EXPECT_TRUE(shelf->objectForKey("OAMFrame").isString());
  // The window is now registered under the path of the copy, so asking for that path does not open
  // a second one.
  EXPECT_EQ(ActionManager::managerWithActionsInPath(copy.string()), m);
  // Every entry was unloaded by the shelf write.
  auto soft = std::dynamic_pointer_cast<EngineEntry>(m->entryNamed("/Soft"));
  EXPECT_EQ(soft->dataReference(), nullptr);
  // The order matters: asking for the icon loads the data, so the check for null has to come
  // before it.
  EXPECT_FALSE(soft->icon().isNull());
  EXPECT_TRUE(soft->dataReference()) << "asking for the icon loads it again";
}

TEST_F(Window, AFrameThatCannotBeUsedGivesTheFallbackSize) {
  writeText(set / ".shelf", "{ OAMFrame = \"nonsense\"; }");
  ActionManager* m = ActionManager::managerWithActionsInPath(set.string());
  // As near as the window's own minimum lets it.
  EXPECT_EQ(m->window()->size(), QSize(ActionManager::kFallbackWidth, ActionManager::kFallbackHeight)
                                     .expandedTo(m->window()->minimumSize()));
}

TEST_F(Window, HistoryItemsLeadBackToTheirEntry) {
  ActionManager* m = open(set);
  select(m, {"/Blurs/Wide"});  // its column loaded its data
  select(m, {"/Soft"});
  auto item = ActionData::engineDataForRootName("Convolution");
  // The value comes first and the key second. This path is what historyPressed follows; the rest
  // of the item is the module's defaults.
  item->setObject("/Blurs/Wide", "EnginePathInBrowser");
  m->historyPressed(*item);
  EXPECT_EQ(m->browser()->path(), "/Blurs/Wide");
  item->setObject("/Blurs", "EnginePathInBrowser");
  m->historyPressed(*item);
  EXPECT_EQ(m->browser()->path(), "/Blurs/Wide") << "a folder is no engine entry";
  item->setObject("/Nothing", "EnginePathInBrowser");
  m->historyPressed(*item);
  EXPECT_EQ(m->browser()->path(), "/Blurs/Wide");
}

TEST_F(Window, StartingASetAfreshDeletesOnlyActionSets) {
  ActionManager* old = open(set);
  (void)old;
  int asked = 0;
  // Answers in place of a dialog and counts how often the user would be asked.
  ActionManager::setDeleteConfirmation([&](const std::string&) {
    ++asked;
    return true;
  });
  ActionManager* fresh = ActionManager::newManagerWithActionsInPath(set.string());
  ASSERT_TRUE(fresh);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ActionManager::instances().size(), 1u) << "the window on the old set closed";
  EXPECT_FALSE(fs::exists(set / "Soft.ovaction"));
  EXPECT_TRUE(fs::exists(set / ".shelf"));
  // A folder holding anything else is never deleted.
  const fs::path mixed = base / "Mixed.omx3";
  writeText(mixed / "thesis.tex", "years of work");
  EXPECT_EQ(ActionManager::newManagerWithActionsInPath(mixed.string()), nullptr);
  // Still 1: the foreign file makes the call give up before the user is asked.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(fs::exists(mixed / "thesis.tex"));
  // Nor when the user says no.
  ActionManager::setDeleteConfirmation([](const std::string&) { return false; });
  EXPECT_EQ(ActionManager::newManagerWithActionsInPath(set.string()), nullptr);
  EXPECT_TRUE(fs::exists(set / ".shelf"));
  // The callback is shared state, so it is cleared for later tests.
  ActionManager::setDeleteConfirmation({});
}

TEST_F(Window, OutsideExpertModeThereIsNoCompositingBox) {
  __expert = false;
  ActionManager* m = open(set);
  // The box is null here but comp() still returns a pop-up, which is hidden, so code that uses the
  // box has to test it first.
  EXPECT_EQ(m->compBox(), nullptr);
  select(m, {"/Soft"});
  EXPECT_TRUE(m->applyButton()->isVisible());
  EXPECT_FALSE(m->comp()->isVisible());
  ASSERT_TRUE(m->selectedActionData());
  EXPECT_EQ(m->selectedActionData()->compositing(), "Copy") << "the pop-ups keep their initial items";
}

}  // namespace

namespace {

TEST_F(Window, AFailedSaveIsShownToTheUser) {
  ActionManager* m = open(set);
  // A folder cannot be created below a plain file, so the save to a path through it is sure to
  // fail.
  writeText(base / "plain.txt", "a file, not a folder");
  testsupport::AlertSeen shown;
  // The answer is prepared beforehand, because a modal alert holds up saveToPath until it is
  // clicked.
  testsupport::ModalAnswers answers{testsupport::clickInAlert("OK", &shown)};
  EXPECT_FALSE(m->saveToPath((base / "plain.txt" / "Inside.omx3").string(), false));
  ASSERT_TRUE(shown.shown);
  EXPECT_TRUE(shown.text.contains("Inside.omx3")) << shown.text.toStdString();
  // Back where it can be saved, so closing it passes quietly.
  EXPECT_TRUE(m->saveToPath(set.string(), false));
  // Counted after both saves, so the second one raised no alert.
  EXPECT_EQ(answers.asked(), 1);
}

}  // namespace
