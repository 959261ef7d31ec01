// A compound action made the way a user makes one: its entry opened from
// an action-set window into an action inspector, the set's own actions
// dragged out of the window into the grid and connected, then applied.
// What the inspector hands to the documents runs as the steps would by hand.
#include "ProcessEditorSupport.h"
#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/ActionManager.h"
#include "actionmanager/FileView.h"
#include "actionmanager/InspectorPanel.h"
#include "app/documents/DocMgr.h"
#include "engine/ActionFixtures.h"

#include <QPushButton>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using action_fixtures::RowImage;

// Keeps a small action set on disk, the window opened on it and a record of whatever data reaches
// the action history, so a test can compare what was applied with the saved steps.
class ProcessEditorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modules have to be loaded first, since the entries below are made from their root names.
    testsupport::sharedManagerWithBuiltModules();
    set = fs::path(testsupport::makeTempDir("graphs")) / "Graphs.omx3";
    fs::create_directories(set);
    write("Soft edges", ActionData::engineDataForRootName(process::rootName));
    write("Blur", editortest::step("BoxBlur", "Blur"));
    auto brighter = editortest::step("Brightness", "Brighter");
    brighter->setDouble(0.25, "Brightness");
    write("Brighter", brighter);
    documents = std::make_unique<DocMgr>();
    DocMgr::setActionHistory([this](const std::shared_ptr<EngineData>& data) { ran.push_back(data); });
    window = ActionManager::managerWithActionsInPath(set.string());
  }
  // The busy inspectors are walked through a copy, so the loop stays valid if abort() changes the
  // list. Posted deletions are carried out while the documents still exist, and the history
  // callback, which captures this fixture, is removed before the fixture goes.
  void TearDown() override {
    for (auto* inspector : std::vector<EngineInspector*>(EngineInspector::busyInspectors())) inspector->abort();
    ActionManager::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DocMgr::setActionHistory(nullptr);
    documents.reset();
  }
  // A failed assertion leaves only this helper, not SetUp; a missing entry is then caught by the
  // test's own check of the three names.
  void write(const std::string& name, const std::shared_ptr<ActionData>& data) {
    data->setTitle(name);
    ASSERT_TRUE(data->writeEngineDataToFile((set / (name + ".ovaction")).string()));
  }
  std::shared_ptr<ObjMgrEntry> entry(const std::string& name) const { return window->entryNamed("/" + name); }
  // What the window's file view puts on a drag of the entry.
  std::unique_ptr<QMimeData> dragOf(const std::string& name) const {
    const ObjMgrEntryList entries{entry(name)};
    return std::make_unique<EntryMimeData>(window->fileView(), window, entries,
                                           ActionReferenceSource::typesForEntries(entries));
  }

  fs::path set;
  std::unique_ptr<DocMgr> documents;
  std::vector<std::shared_ptr<EngineData>> ran;
  // Not owned here: closeAll() in TearDown ends its use.
  ActionManager* window = nullptr;
};

TEST_F(ProcessEditorRun, AGraphBuiltInTheInspectorRunsItsStepsInOrder) {
  ASSERT_TRUE(window);
  ASSERT_TRUE(entry("Soft edges") && entry("Blur") && entry("Brighter"));
  window->selectEntries({entry("Soft edges")});
  window->pressed2();  // as a double click in the window
  ASSERT_EQ(EngineInspector::busyInspectors().size(), 1u);
  EngineInspector* inspector = EngineInspector::busyInspectors().front();
  // Made from a widget, this editor has no data or panel of its own, so only its gestures and
  // places may be used, not settings() or mapping().
  editortest::Editor e(inspector->panel()->findChild<QWidget*>("mixerView"));
  ASSERT_TRUE(e.view);
  ASSERT_TRUE(e.view->isVisible());

  EXPECT_TRUE(e.drop(*dragOf("Blur"), e.cell(2, 4), Qt::CopyAction | Qt::LinkAction | Qt::MoveAction).accepted);
  EXPECT_TRUE(e.drop(*dragOf("Brighter"), e.cell(2, 1), Qt::CopyAction | Qt::LinkAction | Qt::MoveAction).accepted);
  // Steps read from higher rows, so the blur in row 4 feeds the brightening in row 1, which feeds
  // the result.
  e.connect(e.source(), e.upper(2, 4));
  e.connect(e.cell(2, 4), e.upper(2, 1));
  e.connect(e.cell(2, 1), e.result());
  QTest::mouseClick(inspector->applyButton(), Qt::LeftButton);
  ASSERT_EQ(ran.size(), 1u);
  auto graph = std::dynamic_pointer_cast<ActionData>(ran.front());
  ASSERT_TRUE(graph);

  auto source = std::make_shared<RowImage>(13, 9, false);
  // The fixed seed gives the same pixels on every run.
  std::mt19937 rng(5);
  for (uint8_t& b : source->bytes()) b = uint8_t(rng());
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) source->at(x, y)[3] = 255;
  // Read back from the set's files, so the expected image does not depend on what the inspector
  // built.
  auto blur = ActionData::engineDataFromFile((set / "Blur.ovaction").string());
  auto brighter = ActionData::engineDataFromFile((set / "Brighter.ovaction").string());
  const auto byHand = action_fixtures::runAction(brighter, action_fixtures::runAction(blur, source));
  const auto compound = action_fixtures::runAction(graph, source);
  ASSERT_TRUE(byHand && compound);
  EXPECT_EQ(compound->bytes(), byHand->bytes());
  // Without this, two runs that both left the image untouched would also pass as equal.
  EXPECT_NE(compound->bytes(), source->bytes());
}

}  // namespace
