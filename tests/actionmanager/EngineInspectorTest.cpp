// The engine and action inspectors: which buttons each mode enables, the
// busy and idle pools, what set, save-new, remove and reset write, and the
// drag view's data.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include "ActionManagerTestSupport.h"
#include "engine/modules/Interface.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/ActionReferenceSource.h"
#include "actionmanager/EngineDragView.h"
#include "actionmanager/InspectorPanel.h"
#include "app/documents/DocMgr.h"
#include "ui/inspectors/InspectorView.h"

using namespace amtest;

namespace {

// Drives the engine and action inspectors over a small set: opening them in each mode, reusing
// their panels, and applying, saving, resetting and removing what they show. An inspector edits
// its own settings, and the entry's file changes only when those are set; applying sends copies to
// the action history, which the fixture collects in ran. Open inspectors are in the busy pool and
// closed ones wait in the idle pool. These pools outlive a test, so the teardown closes all panels
// before the windows and the document manager go.
struct Inspectors : ::testing::Test {
  void SetUp() override {
    modules();
    base = testsupport::makeTempDir("insp");
    set = base / "Insp.omx3";
    writeAction(set / "Soft.ovaction", "Convolution", "Soft");
    writeAction(set / "Hard.ovaction", "Convolution", "Hard");
    writeAction(set / "Blurs.omx3" / "Wide.ovaction", "Convolution", "Wide");
    documents = std::make_unique<DocMgr>();
    DocMgr::setActionHistory([this](const std::shared_ptr<EngineData>& data) { ran.push_back(data); });
    m = ActionManager::managerWithActionsInPath(set.string());
  }
  void TearDown() override {
    closeInspectors();
    ActionManager::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The callback captures this fixture, so it is taken out before the fixture's members go away.
    DocMgr::setActionHistory(nullptr);
    documents.reset();
  }
  // Gives null for a path that names nothing and for an entry that is not an action, such as a
  // folder.
  std::shared_ptr<ActionEntry> action(const std::string& path) {
    return std::dynamic_pointer_cast<ActionEntry>(m->entryNamed(path));
  }
  fs::path base, set;
  ActionManager* m = nullptr;
  std::unique_ptr<DocMgr> documents;
  std::vector<std::shared_ptr<EngineData>> ran;
};

TEST_F(Inspectors, ModesEnableTheirButtons) {
  struct Case {
    int mode;
    bool apply, saveNew, set;
  } cases[] = {{0, true, true, true}, {1, false, false, true}, {2, true, false, false}};
  // Mode 0 enables all three buttons, mode 1 only the one that sets the entry, and mode 2 only the
  // one that applies.
  for (const auto& c : cases) {
    EngineInspector* inspector = ActionInspector::inspectEngine(action("/Soft"), c.mode);
    ASSERT_TRUE(inspector);
    EXPECT_EQ(inspector->applyButton()->isEnabled(), c.apply) << c.mode;
    EXPECT_EQ(inspector->saveNewButton()->isEnabled(), c.saveNew) << c.mode;
    EXPECT_EQ(inspector->saveButton()->isEnabled(), c.set) << c.mode;
    EXPECT_TRUE(inspector->panel()->isVisible());
    // The module's view is hosted whole inside the panel.
    QWidget* moduleView = inspector->interface()->inspectorView();
    ASSERT_TRUE(moduleView);
    EXPECT_TRUE(moduleView->isVisible());
    // The module view's rectangle is mapped into the panel's coordinates, so contains fails if any
    // edge of it is cut off.
    const QRect hosted(moduleView->mapTo(inspector->panel(), QPoint(0, 0)), moduleView->size());
    EXPECT_TRUE(inspector->panel()->rect().contains(hosted)) << hosted.width() << "x" << hosted.height();
    EXPECT_GE(inspector->inspectorView()->height(), moduleView->height());
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(inspector->panel()->windowTitle().toStdString().rfind("Soft (", 0), 0u);
    EXPECT_TRUE(inspector->entry()->isInEdit());
    // Without closing, the next round would find the entry still in edit, and the old panel would
    // come forward instead of opening in the next mode.
    inspector->panel()->close();
    EXPECT_FALSE(action("/Soft")->isInEdit());
  }
}

TEST_F(Inspectors, ThePanelTitleNamesTheModuleOnlyWhenItDiffers) {
  writeAction(set / "Convolution.ovaction", "Convolution", "Convolution");
  // The window from SetUp read the folder before this file was written, so it is closed and the
  // set is opened again.
  ActionManager::closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  m = ActionManager::managerWithActionsInPath(set.string());
  const struct { const char* path; const char* title; } cases[] = {{"/Soft", "Soft (Convolution)"},
                                                                   {"/Convolution", "Convolution"}};
  for (const auto& c : cases) {
    EngineInspector* inspector = ActionInspector::inspectEngine(action(c.path), 0);
    ASSERT_TRUE(inspector) << c.path;
    EXPECT_EQ(inspector->panel()->windowTitle().toStdString(), c.title);
    inspector->panel()->close();
  }
}

TEST_F(Inspectors, PanelsArePooledByKind) {
  EngineInspector* first = ActionInspector::inspectEngine(action("/Soft"));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isActionInspector());
  // The same entry again: the panel comes forward with a beep.
  const int beeps = DocMgr::beeps();
  EXPECT_EQ(ActionInspector::inspectEngine(action("/Soft")), first);
  EXPECT_EQ(DocMgr::beeps(), beeps + 1);
  EXPECT_EQ(EngineInspector::busyInspectors().size(), 1u);
  EngineInspector* second = ActionInspector::inspectEngine(action("/Hard"));
  EXPECT_NE(second, first);
  EXPECT_EQ(EngineInspector::busyInspectors().size(), 2u);
  first->commentSwitch()->setChecked(true);
  first->panel()->close();
  // A closed inspector goes to the front of the idle pool, so it is the next one handed out.
  EXPECT_EQ(EngineInspector::idleInspectors().front(), first);
  EngineInspector* reused = ActionInspector::inspectEngine(action("/Blurs/Wide"));
  EXPECT_EQ(reused, first);
  // The switch belongs to the panel and not to the entry, so its state carries over to Wide.
  EXPECT_TRUE(reused->commentSwitch()->isChecked());
  // No module view means no panel.
  auto orphan = std::make_shared<ActionEntry>();
  // The qualified call runs the base class's version even if ActionEntry has its own, so only the
  // plain name is set.
  orphan->ObjMgrEntry::setName("Orphan");
  orphan->setData(EngineData::engineDataFromDescription("{ ModuleName = NoSuchModule; }"));
  EXPECT_FALSE(ActionInspector::inspectEngine(orphan));
}

TEST_F(Inspectors, SetStoresTheTruncatedIntensityAndSelectsTheEntry) {
  auto soft = action("/Soft");
  auto data = std::dynamic_pointer_cast<ActionData>(soft->data());
  // In binary floating point 0.57 * 100 comes out just under 57, so cutting off the fraction gives
  // 56. Setting the entry then stores 0.56, which is checked below.
  data->setIntensity(0.57);
  soft->setData(data);
  ActionManager::flushDataFromEntry(soft.get());
  // Another entry is selected first, so that the path check at the end shows that setting selects
  // Soft.
  m->selectEntries({m->entryNamed("/Hard")});
  // The cast is unchecked and relies on an action entry getting an action inspector.
  auto* inspector = static_cast<ActionInspector*>(ActionInspector::inspectEngine(soft));
  ASSERT_TRUE(inspector);
  EXPECT_EQ(inspector->intensity()->value(), 56);
  EXPECT_EQ(inspector->intensityText()->text(), "56");
  inspector->compButton()->setCurrentIndex(3);
  inspector->commentText()->setPlainText("softer");
  int edited = 0;
  // Listens only for this entry, so an edit reported for another one would not be counted.
  NotificationCenter::defaultCenter().addObserver(&edited, "ActionEdited", soft.get(),
                                                  [&](const Notification&) { ++edited; });
  QTest::mouseClick(inspector->saveButton(), Qt::LeftButton);
  NotificationCenter::defaultCenter().removeObserver(&edited);
  EXPECT_EQ(edited, 1);
  EXPECT_FALSE(inspector->panel()->isVisible());
  EXPECT_TRUE(EngineInspector::busyInspectors().empty());
  // Read back from disk, so the checks cover what was written and not just what the entry holds in
  // memory.
  auto stored = std::dynamic_pointer_cast<ActionData>(ActionData::engineDataFromFile((set / "Soft.ovaction").string()));
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ(stored->intensity(), 0.56);
  EXPECT_EQ(stored->compositingTag(), 3);
  EXPECT_EQ(stored->comment(), "softer");
  EXPECT_EQ(stored->title(), "Soft");
  EXPECT_EQ(m->browser()->path(), "/Soft");
}

TEST_F(Inspectors, ApplySendsCopiesAndLeavesTheEntryAlone) {
  const std::string before = readText(set / "Soft.ovaction");
  EngineInspector* inspector = ActionInspector::inspectEngine(action("/Soft"));
  ASSERT_TRUE(inspector);
  inspector->commentText()->setPlainText("applied");
  QTest::mouseClick(inspector->applyButton(), Qt::LeftButton);
  QTest::mouseClick(inspector->applyButton(), Qt::LeftButton);
  ASSERT_EQ(ran.size(), 2u);
  // Each click sends an object of its own, so changing the settings after one apply cannot alter
  // what was sent before.
  EXPECT_NE(ran[0], ran[1]);
  EXPECT_EQ(ran[0]->comment(), "applied");
  EXPECT_TRUE(inspector->panel()->isVisible());
  EXPECT_EQ(readText(set / "Soft.ovaction"), before);
  // The drag view carries the same unsaved settings.
  std::unique_ptr<QMimeData> drag(inspector->dragView()->dragData());
  const auto texts = EntryMimeData::decodeArray(drag->data(kActionType));
  ASSERT_TRUE(texts && texts->size() == 1u);
  EXPECT_EQ(EngineData::engineDataFromDescription(texts->front())->comment(), "applied");
  QTest::mouseClick(inspector->okButton(), Qt::LeftButton);
  // OK applies once more, which makes three, and then closes the panel, while apply leaves it
  // open.
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_FALSE(inspector->panel()->isVisible());
}

TEST_F(Inspectors, SaveNewRemoveAndResetWriteTheSet) {
  EngineInspector* inspector = ActionInspector::inspectEngine(action("/Soft"));
  ASSERT_TRUE(inspector);
  inspector->commentText()->setPlainText("new one");
  QTest::mouseClick(inspector->saveNewButton(), Qt::LeftButton);
  // This set has no Soft-1 yet, so that is the first free name. The copy's title follows its new
  // name.
  auto copy = EngineData::engineDataFromFile((set / "Soft-1.ovaction").string());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->comment(), "new one");
  EXPECT_EQ(copy->title(), "Soft-1");
  EXPECT_EQ(readText(set / "Soft.ovaction").find("new one"), std::string::npos);
  EXPECT_EQ(m->browser()->path(), "/Soft-1");

  inspector = ActionInspector::inspectEngine(action("/Hard"));
  inspector->detailButton()->setChecked(true);
  inspector->commentText()->setPlainText("changed");
  QTest::mouseClick(inspector->resetButton(), Qt::LeftButton);
  auto* actionInspector = static_cast<ActionInspector*>(inspector);
  // Reset brings the intensity back to 100 percent.
  EXPECT_EQ(actionInspector->intensity()->value(), 100);
  QTest::mouseClick(inspector->removeButton(), Qt::LeftButton);
  EXPECT_FALSE(fs::exists(set / "Hard.ovaction"));
  EXPECT_FALSE(m->entryNamed("/Hard"));
  // Empty means that the panel that saved Soft-1 has left the busy pool as well, not only the one
  // removed here.
  EXPECT_TRUE(EngineInspector::busyInspectors().empty());

  // An immediate entry of no set: removal closes the panel only.
  auto data = ActionData::engineDataForRootName("Convolution");
  data->setTitle("Loose");
  inspector = EngineInspector::inspectImmediateData(data);
  ASSERT_TRUE(inspector);
  EXPECT_FALSE(inspector->saveButton()->isEnabled());
  // Taken before the removal, so that any file added, changed or lost in the set would show.
  const auto files = snapshot(set);
  inspector->remove();
  EXPECT_FALSE(inspector->panel()->isVisible());
  EXPECT_EQ(snapshot(set), files);
}

TEST_F(Inspectors, RemovingAFolderClosesTheInspectorsInside) {
  EngineInspector* inside = ActionInspector::inspectEngine(action("/Blurs/Wide"));
  EngineInspector* outside = ActionInspector::inspectEngine(action("/Soft"));
  ASSERT_TRUE(inside && outside);
  m->removeEntries({m->entryNamed("/Blurs")});
  EXPECT_FALSE(inside->panel()->isVisible());
  EXPECT_TRUE(outside->panel()->isVisible());
  // Compared as a whole list, so the inspector inside the folder must have left the pool and the
  // outside one must still be in it.
  EXPECT_EQ(EngineInspector::busyInspectors(), std::vector<EngineInspector*>{outside});
}

TEST_F(Inspectors, FilesFromOutsideOpenOnlyEnginesOfLoadedModules) {
  writeAction(base / "Outside.ovaction", "Convolution", "Outside");
  EngineInspector* inspector = EngineInspector::inspectImmediateEngineFromFile((base / "Outside.ovaction").string());
  ASSERT_TRUE(inspector);
  EXPECT_TRUE(inspector->isActionInspector());
  // The entry belongs to no set, so there is nowhere to save a new one.
  EXPECT_FALSE(inspector->saveNewButton()->isEnabled());
  // The text can be read and names a loaded module, but its engine is SaveEngine, and that must be
  // enough to refuse it.
  writeText(base / "Save.ovengine", "{ ActionTitle = Save; EngineName = SaveEngine; ModuleName = Convolution; }");
  const int beeps = DocMgr::beeps();
  EXPECT_FALSE(EngineInspector::inspectImmediateEngineFromFile((base / "Save.ovengine").string()));
  EXPECT_FALSE(EngineInspector::inspectImmediateEngineFromFile((base / "missing.ovaction").string()));
  // One beep for each refusal: the engine that does not fit and the missing file.
  EXPECT_EQ(DocMgr::beeps(), beeps + 2);
}

}  // namespace
