// The action history: at most 20 new items, equal items moved to the
// front, copies kept, the "ActionHistory" round trip, and the browsers of
// the windows following it.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "ActionManagerTestSupport.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/EHBrowser.h"
#include "app/documents/DocMgr.h"

using namespace amtest;

namespace {

// Checks the history that EHBrowser keeps as static state, first through its add, read and write
// calls and then through the history browser of a window. Items are built from a module's defaults
// and told apart by title, newest first. Because the state outlives a test, the fixture empties it
// before and after each one. The window test follows an entry's data into a history row and back:
// a click selects the entry, a double click opens an inspector on it.
std::shared_ptr<EngineData> item(const std::string& title) {
  modules();
  auto data = ActionData::engineDataForRootName("Convolution");
  data->setTitle(title);
  return data;
}

std::vector<std::string> titles() {
  std::vector<std::string> out;
  for (const auto& data : EHBrowser::history()) out.push_back(data->title().value_or(""));
  return out;
}

// Clicks queued as the platform queues them: the press waits to see
// whether a drag starts and finds the release already there.
void postClick(QWidget* view, QPoint at, bool twice) {
  // The global position is derived from the view, so both coordinates name the same point. The
  // callers pass the viewport, because row rectangles are in its coordinates. postEvent takes
  // ownership of the event.
  auto post = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    const QPointF local(at), global(view->mapToGlobal(at));
    QCoreApplication::postEvent(view, new QMouseEvent(type, local, local, global, Qt::LeftButton, buttons, {}));
  };
  post(QEvent::MouseButtonPress, Qt::LeftButton);
  post(QEvent::MouseButtonRelease, Qt::NoButton);
  if (twice) {
    post(QEvent::MouseButtonDblClick, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
  }
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

struct History : ::testing::Test {
  void SetUp() override { EHBrowser::clearHistory(); }
  void TearDown() override {
    // Loops over a copy, so an abort that changes the list of busy inspectors cannot upset the
    // iteration.
    for (auto* inspector : std::vector<EngineInspector*>(EngineInspector::busyInspectors())) inspector->abort();
    ActionManager::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EHBrowser::clearHistory();
  }
};

TEST_F(History, EqualItemsMoveToTheFrontAndTheHistoryKeepsCopies) {
  auto a = item("A");
  EHBrowser::addEngineData(a);
  EHBrowser::addEngineData(item("B"));
  auto again = item("A");
  again->touch();  // differs only in its update time
  EHBrowser::addEngineData(again);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));
  // A different pointer shows that the list holds its own object, which is why the title change
  // below does not reach it.
  EXPECT_NE(EHBrowser::history().front(), again);
  a->setTitle("Changed later");
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));
  EHBrowser::addEngineData(nullptr);
  EXPECT_EQ(EHBrowser::history().size(), 2u);
}

TEST_F(History, AtMostTwentyNewItemsButAFileIsReadWhole) {
  // I0 to I20 are 21 items, so adding I20 drops I0 and leaves I1 as the oldest.
  for (int i = 0; i < 21; ++i) EHBrowser::addEngineData(item("I" + std::to_string(i)));
  ASSERT_EQ(EHBrowser::history().size(), 20u);
  EXPECT_EQ(titles().front(), "I20");
  EXPECT_EQ(titles().back(), "I1");

  const auto dir = testsupport::makeTempDir("hist");
  const std::string path = (fs::path(dir) / "ActionHistory").string();
  EHBrowser::clearHistory();
  for (int i = 0; i < 20; ++i) EHBrowser::addEngineData(item("F" + std::to_string(i)));
  ASSERT_TRUE(EHBrowser::archiveToFile(path));
  // The copied vector keeps these items for the comparison after the file has replaced the
  // history.
  const auto written = EHBrowser::history();
  // A file of 25 items: the text of 20 with five more at its end (each
  // put before the last, so Extra0 ends up last).
  std::string text = readText(path);
  const auto last = text.rfind(')');
  for (int i = 0; i < 5; ++i) text.insert(last, ", " + item("Extra" + std::to_string(i))->description());
  writeText(path, text);
  ASSERT_TRUE(EHBrowser::setupFromFile(path));
  ASSERT_EQ(EHBrowser::history().size(), 25u);
  for (size_t i = 0; i < written.size(); ++i) EXPECT_TRUE(EHBrowser::history()[i]->isEqual(*written[i])) << i;
  // Adding to a list already over 20 keeps its length: New enters at the front and Extra0 leaves
  // at the back.
  EHBrowser::addEngineData(item("New"));
  EXPECT_EQ(EHBrowser::history().size(), 25u);
  EXPECT_EQ(titles().front(), "New");
  EXPECT_EQ(titles().back(), "Extra1");

  // Damaged and missing files.
  writeText(path, "( { unclosed");
  // A file that cannot be parsed fails and leaves the history empty, whereas a missing file counts
  // as success.
  EXPECT_FALSE(EHBrowser::setupFromFile(path));
  EXPECT_TRUE(EHBrowser::history().empty());
  EXPECT_TRUE(EHBrowser::setupFromFile(path + ".missing"));
  EXPECT_FALSE(EHBrowser::archiveToFile(dir + "/no/such/folder/ActionHistory"));
}

TEST_F(History, WindowsShowItAndADoubleClickOpensTheSavedEntry) {
  const auto dir = fs::path(testsupport::makeTempDir("histwin"));
  writeAction(dir / "H.omx3" / "Soft.ovaction", "Convolution", "Soft");
  ActionManager* m = ActionManager::managerWithActionsInPath((dir / "H.omx3").string());
  m->window()->resize(720, 480);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m->window()));
  // Run from the window: the item carries the entry's browser path.
  m->selectEntries({m->entryNamed("/Soft")});
  auto ran = m->dataWithCurrentSelection(m->selectedEngineData());
  ran->setObject(PlistValue(std::string("/Soft")), "EnginePathInBrowser");
  EHBrowser::addEngineData(ran);
  // Added second, so it takes row 0 and pushes the /Soft item to row 1, the row clicked below.
  EHBrowser::addEngineData(item("Elsewhere"));
  auto* history = static_cast<EHBrowser*>(m->historyBrowser());
  ASSERT_EQ(history->model()->rowCount(), 2);
  EXPECT_EQ(history->model()->index(0, 0).data().toString(), "Elsewhere");
  // Moves the browser away from /Soft, or the click would have nothing to change.
  m->selectEntries({m->tree().rootEntry()});
  const QPoint row1 = history->visualRect(history->model()->index(1, 0)).center();
  postClick(history->viewport(), row1, false);
  EXPECT_EQ(m->browser()->path(), "/Soft");
  postClick(history->viewport(), row1, true);
  ASSERT_EQ(EngineInspector::busyInspectors().size(), 1u);
  EngineInspector* inspector = EngineInspector::busyInspectors().front();
  EXPECT_EQ(inspector->entry(), m->entryNamed("/Soft"));
  EXPECT_TRUE(inspector->saveButton()->isEnabled());
  EXPECT_TRUE(inspector->saveNewButton()->isEnabled());
}

}  // namespace
