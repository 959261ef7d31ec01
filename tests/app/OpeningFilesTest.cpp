// Opening files: how paths are sorted, the queue that opens one file per
// turn, an open document brought forward, abort, pausing running jobs,
// failures reported once, and parameter files from outside.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/documents/DocMgr.h"
#include "app/io/IOCell.h"
#include "app/io/IOManager.h"
#include "platform/BitmapImageRep.h"
#include "document/DocumentTestSupport.h"
#include "engine/JobTestSupport.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/ParameterInspector.h"
#include "engineviews/ViewEvents.h"
#include "platform/BitmapImageRep.h"
#include "platform/ClassRegistry.h"
#include "support/ModuleTestSupport.h"
#include "support/TestSupport.h"
#include "ui/WindowFixtures.h"

using jobtest::MainLoop;

namespace {

// Runs the event loop, idle turns included, until done() holds.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  // The timer is local, so the poking every 20 ms ends with the wait. When the time runs out first
  // the result is false, which is why callers put it in ASSERT_TRUE.
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [] { MainLoop::poke(); });
  ticks.start(20);
  return MainLoop::waitUntil(done, timeoutMs);
}

// The inspectors are made through the class registry, so a test cannot hand them a log of its own.
// They write to this shared one, which outlives each test and has to be cleared before use.
std::vector<std::string>& inspected() {
  static std::vector<std::string> log;
  return log;
}

// Stands in for the action manager's inspectors: writes down what it is shown.
template <int Kind>
class FakeInspector : public ParameterInspector {
 public:
  // Kind picks the first word and a missing module name becomes an empty string. Kind 0 with
  // module Blur in mode 2 is logged as "action Blur mode 2".
  void inspectEngine(const std::shared_ptr<EngineData>& data, int mode) override {
    inspected().push_back(std::string(Kind == 0 ? "action " : "engine ") + data->module().value_or("") + " mode " +
                          std::to_string(mode));
  }
};
using FakeActionInspector = FakeInspector<0>;
using FakeEngineInspector = FakeInspector<1>;

// The manager is a singleton that outlives the tests, so the fixture hooks its own alert
// presenter, document lookup and view maker into the application and takes them out again in
// TearDown. Tests then read alerts, openOrder and viewLog to learn what happened.
class OpeningFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    moduletest::sharedManagerWithPanelModule();
    // Registering the fakes under these two names is what tells the two routes apart in the log:
    // the first writes "action ...", the second "engine ...".
    ClassRegistry::shared().registerClass<FakeActionInspector, ParameterInspector>("ActionInspector");
    ClassRegistry::shared().registerClass<FakeEngineInspector, ParameterInspector>("EngineInspector");
    inspected().clear();
    // The setter hands back the presenter it replaces, which is kept for TearDown. Title and
    // message are joined, so a search for a file name covers both.
    previousAlerts = IOManager::setAlertPresenter([this](const std::string& title, const std::string& message) {
      alerts.push_back(title + ": " + message);
    });
    // A document counts as open when its weak pointer still locks and its name equals the whole
    // path. Without this hook a second request for a path could not find the document that the
    // first one made.
    IOManager::setDocumentLookup([this](const std::string& path) -> std::shared_ptr<Document> {
      for (const auto& d : opened)
        if (auto document = d.lock())
          if (document->documentName() == path) return document;
      return nullptr;
    });
    docsupport::ViewMakerScope::made.clear();
    views = std::make_unique<docsupport::ViewMakerScope>(&viewLog);
    // The notification carries the document as a plain const pointer, hence the casts. Only a weak
    // pointer is kept, so the fixture does not prolong a document's life, while openOrder holds
    // the name as text that stays readable after the document is gone.
    NotificationCenter::defaultCenter().addObserver(this, "NewDocument", nullptr, [this](const Notification& n) {
      auto* document = static_cast<Document*>(const_cast<void*>(n.object));
      opened.push_back(document->weak_from_this());
      openOrder.push_back(document->documentName());
    });
  }
  // The order matters: the observer goes first, then the documents close while the view maker is
  // still in place, and only then is that scope dropped. The presenter and the lookup capture
  // this, so neither may stay installed after the fixture is destroyed.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    for (const auto& d : opened)
      if (auto document = d.lock()) {
        document->clearEdited();
        document->close();
      }
    views.reset();
    IOManager::setAlertPresenter(previousAlerts);
    IOManager::setDocumentLookup(nullptr);
  }

  std::string tiff(const std::string& name) {
    const std::string path = folder + "/" + name;
    // EXPECT_TRUE is used because ASSERT_TRUE returns without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(uifixtures::writeTwoLayerTiff(path, 8, 8));
    return path;
  }
  std::string text(const std::string& name, const std::string& content) {
    const std::string path = folder + "/" + name;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before anyone gets the path.
    std::ofstream(path) << content;
    return path;
  }
  // The panel's rows, top first.
  std::vector<std::string> cellNames() {
    // findChildren gives no promise about screen position, so each row is paired with its y and
    // sorted. Pairs compare by y first and by name on a tie.
    std::vector<std::pair<int, std::string>> rows;
    for (QWidget* child : io.panel()->findChildren<QWidget*>())
      if (auto* cell = dynamic_cast<IOCell*>(child)) rows.emplace_back(cell->y(), cell->name());
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.second);
    return names;
  }
  bool queueDone() {
    // Both conditions are needed: names still listed mean work to come even if nothing is running
    // at that moment.
    return spinUntil([] { return !IOManager::sharedInstance().isRunning() && IOManager::sharedInstance().openNames().empty(); });
  }

  IOManager& io = IOManager::sharedInstance();
  std::string folder = testsupport::makeTempDir("open");
  std::vector<std::string> alerts;
  IOManager::AlertPresenter previousAlerts;
  std::vector<std::string> viewLog;
  std::unique_ptr<docsupport::ViewMakerScope> views;
  std::vector<std::weak_ptr<Document>> opened;
  std::vector<std::string> openOrder;
};

// Ten paths go in with one call and part three ways: five images are queued, two parameter files
// go to the inspector, and three are refused, namely a text file, a file without extension and a
// relative path.
TEST_F(OpeningFilesTest, PathsAreSortedByTheirExtensionInAnyCaseAndEveryRefusedOneIsNamed) {
  struct Case {
    std::string path;
    bool queued;
  };
  const Case cases[] = {
      {tiff("a.tiff"), true},
      {tiff("b.tif"), true},
      {tiff("c.TIFF"), true},
      {tiff("d.Tif"), true},
      {tiff("IMG_0001.TIF"), true},
      {text("e.txt", "text"), false},
      {text("f", "no extension"), false},
      {text("g.ovaction", "{ ModuleName = Blur; }"), false},
      {text("h.OVACTION", "{ ModuleName = Blur; }"), false},
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(c.path);
  paths.push_back("relative/i.tiff");  // no file of the caller's folder is guessed at
  io.openDocuments(paths);
  // The parameter files went to the inspector before any image was read.
  EXPECT_EQ(inspected(), (std::vector<std::string>{"action Blur mode 2", "action Blur mode 2"}));
  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (c.queued) expected.push_back(c.path);
  // The loop has not turned yet, so this shows that the call itself only queues: the names are
  // listed in the order given and no document exists so far.
  EXPECT_EQ(io.openNames(), expected);
  EXPECT_TRUE(openOrder.empty());
  ASSERT_TRUE(queueDone());
  EXPECT_EQ(openOrder, expected);
  // One alert at the end of the run names each refused file.
  ASSERT_EQ(alerts.size(), 1u);
  // The slash in "/f" is needed, since a bare "f" would also be found inside other words and
  // names.
  for (const char* name : {"e.txt", "/f", "relative/i.tiff"}) EXPECT_NE(alerts[0].find(name), std::string::npos) << name;
  EXPECT_EQ(alerts[0].find("a.tiff"), std::string::npos);

  // Nothing queued: the alert comes at once.
  alerts.clear();
  // This file is never written and the loop is not turned before the checks, so the alert has to
  // come from within the call.
  io.openDocuments({folder + "/notes.txt"});
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("notes.txt"), std::string::npos);
}

TEST_F(OpeningFilesTest, OneFileOpensPerTurnWhileThePanelListsTheRest) {
  EXPECT_FALSE(IOManager::runsModal());
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(tiff("q" + std::to_string(i) + ".tiff"));
  io.openDocuments(paths);
  std::vector<size_t> listed;
  std::vector<size_t> openedThen;
  // The observer is registered under the address of a local, not under the fixture. Removing it
  // later therefore leaves the fixture's own observer for the same notification in place.
  NotificationCenter::defaultCenter().addObserver(&listed, "NewDocument", nullptr, [&](const Notification&) {
    listed.push_back(io.cells().size());
    EXPECT_TRUE(IOManager::runsModal());
    EXPECT_TRUE(io.panel()->isVisible());
  });
  ASSERT_TRUE(queueDone());
  NotificationCenter::defaultCenter().removeObserver(&listed);
  // A file keeps its cell until its document has been announced. With four files the first
  // announcement sees 4 cells, the next 3, then 2 and 1.
  EXPECT_EQ(listed, (std::vector<size_t>{4, 3, 2, 1}));
  EXPECT_EQ(openOrder, paths);
  EXPECT_FALSE(IOManager::runsModal());
  EXPECT_FALSE(io.panel()->isVisible());
}

TEST_F(OpeningFilesTest, AnOpenDocumentIsBroughtForwardNotReadAgain) {
  const std::string path = tiff("once.tiff");
  io.openDocuments({path});
  ASSERT_TRUE(queueDone());
  ASSERT_EQ(openOrder.size(), 1u);
  // The first opening may have logged view events of its own. Clearing them leaves only what the
  // second request causes, which must be a single activation of the existing view.
  viewLog.clear();
  io.openDocuments({path});
  ASSERT_TRUE(queueDone());
  EXPECT_EQ(openOrder.size(), 1u);
  EXPECT_EQ(viewLog, std::vector<std::string>{path + " activate"});
}

TEST_F(OpeningFilesTest, AbortEmptiesTheQueueAfterTheCurrentFile) {
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) paths.push_back(tiff("ab" + std::to_string(i) + ".tiff"));
  io.openDocuments(paths);
  ASSERT_TRUE(spinUntil([&] { return openOrder.size() == 1; }));
  // A click needs both halves, the press and the release at the same point inside the button.
  viewevents::press(*io.abortButton(), QPointF(5, 5));
  viewevents::release(*io.abortButton(), QPointF(5, 5));
  ASSERT_TRUE(queueDone());
  // The bound is 2 and not 1, which leaves room for one more file besides the one waited for. The
  // remaining three of the five must not open.
  EXPECT_LE(openOrder.size(), 2u);
  EXPECT_FALSE(io.panel()->isVisible());
  // A later request starts afresh.
  io.openDocuments({tiff("after.tiff")});
  ASSERT_TRUE(queueDone());
  // Only the last entry is compared, because the number of files opened before the abort can be 1
  // or 2.
  EXPECT_EQ(openOrder.back(), folder + "/after.tiff");
}

TEST_F(OpeningFilesTest, WithPreemptsRunningJobsPauseWhileFilesOpenAndOnlyThoseResume) {
  // Setting the switch is not enough, the manager takes the value over in
  // setSettingsFromInspector. The manager is shared by all tests, so the end of this one puts the
  // switch back in the same two steps.
  io.preemptsSwitch()->setChecked(true);
  io.setSettingsFromInspector();
  ASSERT_TRUE(io.doesPreempt());

  auto document = allocWithDedicatedZone<Document>();
  document->setDocumentName("busy");
  document->spawnView();
  jobtest::Recorder recorder;
  auto running = std::make_shared<jobtest::RecordingEngine>(recorder, "running", 1000, true);
  document->addJob(running);
  // The queue must not start before the engine has reported its start, or there would be no
  // running job to pause.
  ASSERT_TRUE(recorder.waitFor("running start"));

  bool pausedWhileOpening = false;
  // The pause is over by the time the queue is done, so it has to be sampled in the middle, at the
  // moment when the new document is announced.
  NotificationCenter::defaultCenter().addObserver(&recorder, "NewDocument", nullptr,
                                                  [&](const Notification&) { pausedWhileOpening = running->isPaused(); });
  io.openDocuments({tiff("p.tiff")});
  ASSERT_TRUE(queueDone());
  NotificationCenter::defaultCenter().removeObserver(&recorder);
  EXPECT_TRUE(pausedWhileOpening);
  EXPECT_FALSE(running->isPaused());

  // The job has to come to its end before the document closes and the local engine and recorder
  // go, hence the wait for an idle document.
  running->abortEngine();
  running->allow(1000);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return document->isIdle(); }));
  document->clearEdited();
  document->close();
  io.preemptsSwitch()->setChecked(false);
  io.setSettingsFromInspector();
}

TEST_F(OpeningFilesTest, FilesThatFailToOpenAreReportedOnceAtTheEnd) {
  // The extension is accepted, so this file is queued and fails only when it is read, unlike the
  // files refused for their names.
  io.openDocuments({text("broken.tiff", "not an image")});
  ASSERT_TRUE(queueDone());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("broken.tiff"), std::string::npos);

  alerts.clear();
  // The good file stands between two bad ones, which shows that a failure does not stop the queue
  // and that both failures end up in one alert.
  io.openDocuments({text("x1.tiff", "no"), tiff("fine.tiff"), text("x2.png", "no")});
  ASSERT_TRUE(queueDone());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("x1.tiff"), std::string::npos);
  EXPECT_NE(alerts[0].find("x2.png"), std::string::npos);
  EXPECT_EQ(openOrder, std::vector<std::string>{folder + "/fine.tiff"});

  // A document whose bitmaps together pass the cap of one read.
  alerts.clear();
  // The list still holds fine.tiff from the step before, and the last check needs it empty.
  openOrder.clear();
  const std::string big = tiff("big.tiff");
  // The cap is a static setting, so the destructor resets it even when an ASSERT leaves the test
  // early. It comes to 8 * 8 * 4 = 256 bytes, while the two layers together need 512.
  struct Cap {
    Cap() { Document::setMaxReadBytes(8 * 8 * 4); }  // one of the two layers
    ~Cap() { Document::setMaxReadBytes(0); }
  } cap;
  io.openDocuments({big});
  ASSERT_TRUE(queueDone());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("big.tiff"), std::string::npos);
  EXPECT_TRUE(openOrder.empty());
}

// A document takes at most 4096 images of a file, one layer each: the
// user is told of the images left out, once the queue is done; a file of
// exactly 4096 opens without a word.
TEST_F(OpeningFilesTest, ImagesBeyondWhatADocumentTakesAreReportedAsLeftOut) {
  const auto pages = [&](const std::string& name, int count) {
    auto one = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 1, 1, 8, 1, false, false, NSCalibratedWhiteColorSpace);
    EXPECT_TRUE(one);
    // Every entry points to the same one-pixel image, so a file of thousands of pages needs only
    // one bitmap in memory.
    std::vector<const BitmapImageRep*> reps(size_t(count), &*one);
    const std::vector<uint8_t> bytes = BitmapImageRep::TIFFRepresentationOfImageRepsInArray(reps, 1, 0);
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  };
  const std::string full = pages("full.tiff", BitmapImageRep::kMaxImages);
  const std::string over = pages("over.tiff", BitmapImageRep::kMaxImages + 5);
  // The count is taken from the file and not cut at the limit. For 4096 + 5 pages it gives 4101,
  // the number that the alert has to name below.
  EXPECT_EQ(BitmapImageRep::imageCountOfFile(over), BitmapImageRep::kMaxImages + 5);
  io.openDocuments({full, over});
  ASSERT_TRUE(queueDone());
  ASSERT_EQ(openOrder, (std::vector<std::string>{full, over}));
  for (const auto& d : opened) EXPECT_EQ(d.lock()->pureLayerSet().size(), size_t(BitmapImageRep::kMaxImages));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("over.tiff"), std::string::npos) << alerts[0];
  EXPECT_NE(alerts[0].find("4101"), std::string::npos) << alerts[0];
  EXPECT_NE(alerts[0].find("4096"), std::string::npos) << alerts[0];
  EXPECT_EQ(alerts[0].find("full.tiff"), std::string::npos) << alerts[0];
}

// Ghostscript renders in a worker while the panel names the file and takes
// Abort: the render stops at once, the queue empties, and nothing is
// reported as failed.
TEST_F(OpeningFilesTest, AbortStopsAnEPSBeingRendered) {
  // The program loops for ever, so this render can end only by being stopped.
  const std::string eps = text("endless.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n{ } loop\n");
  io.openDocuments({eps, tiff("later.tiff")});
  std::vector<std::string> shown;
  bool panelUp = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // The guard on shown makes the watcher press Abort only once, at the first tick that finds a
    // render under way.
    if (!io.isRendering() || !shown.empty()) return;
    shown = cellNames();
    panelUp = io.panel()->isVisible();
    viewevents::press(*io.abortButton(), QPointF(5, 5));
    viewevents::release(*io.abortButton(), QPointF(5, 5));
  });
  watcher.start(50);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(queueDone());
  // The limit lies well below the 10 seconds after which the wait itself gives up, so a slow stop
  // is told apart from a queue that never ends.
  EXPECT_LT(clock.elapsed(), 5000) << "the render was not stopped";
  ASSERT_FALSE(shown.empty()) << "no render was waited for";
  EXPECT_EQ(shown.front(), eps);
  EXPECT_TRUE(panelUp);
  EXPECT_TRUE(openOrder.empty()) << "the queue went on after Abort";
  EXPECT_TRUE(alerts.empty());
  EXPECT_FALSE(io.panel()->isVisible());
}

// Outside the queue (a sent or dropped PostScript image) the panel comes up
// for the render alone and goes again.
TEST_F(OpeningFilesTest, ARenderOutsideTheQueueShowsThePanelForItsLength) {
  const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n0 0 20 10 rectfill showpage\n";
  std::vector<std::string> shown;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (io.isRendering() && shown.empty() && io.panel()->isVisible())
      shown = cellNames();
  });
  // The call below does not return before the render is over, so the timer can fire only if the
  // event loop turns inside it. The interval is short because one filled rectangle is soon drawn.
  watcher.start(5);
  const auto rep = BitmapImageRep::imageRepWithPostScriptData(reinterpret_cast<const uint8_t*>(ps.data()), ps.size());
  EXPECT_TRUE(rep);
  EXPECT_EQ(shown, std::vector<std::string>{"Rendering PostScript"});
  EXPECT_FALSE(io.panel()->isVisible());
  EXPECT_FALSE(io.isRendering());
}

TEST_F(OpeningFilesTest, ParameterFilesFromOutsideBuildOnlyTheEnginesOfLoadedModules) {
  struct Case {
    const char* what;
    const char* content;
    const char* shown;  // nullptr: refused with a beep
  };
  // The content decides, not the extension: without an EngineName the data goes to the action
  // inspector, with one to the engine inspector, provided the class is accepted. All cases are
  // written to a file of the same extension.
  const Case cases[] = {
      {"an action of a module", "{ ModuleName = Blur; Radius = 4; }", "action Blur mode 2"},
      {"a module's own engine", "{ ModuleName = Rescale; EngineName = RescaleEngine; }", "engine Rescale mode 2"},
      {"the save job", "{ ModuleName = Rescale; EngineName = SaveEngine; Parameters = { OutputFileName = \"/tmp/x\"; }; }",
       nullptr},
      {"an engine of the application", "{ ModuleName = Rescale; EngineName = CopyEngine; }", nullptr},
      {"an unregistered class", "{ ModuleName = Rescale; EngineName = NoSuchEngine; }", nullptr},
      {"a class of another kind", "{ ModuleName = Rescale; EngineName = OVOutput; }", nullptr},
      {"no module", "{ Radius = 4; }", nullptr},
      {"damaged text", "{ ModuleName = ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inspected().clear();
    // The beeps are a running count over the whole process, so only the difference made by this
    // case can be checked.
    const int beeps = DocMgr::beeps();
    io.openDocuments({text("p.ovengine", c.content)});
    if (c.shown) {
      EXPECT_EQ(inspected(), std::vector<std::string>{c.shown});
      EXPECT_EQ(DocMgr::beeps(), beeps);
    } else {
      EXPECT_TRUE(inspected().empty());
      EXPECT_EQ(DocMgr::beeps(), beeps + 1);
    }
  }
  EXPECT_TRUE(io.openNames().empty());
  // A save target never comes from outside data.
  auto data = IOManager::engineDataFromOutside(
      text("q.ovaction", "{ ModuleName = Blur; Parameters = { OutputFileName = \"/tmp/x\"; Compression = 1; }; }"));
  ASSERT_TRUE(data);
  // Only the file name is dropped. Compression stands in the same dictionary and comes through,
  // read as the text "1".
  EXPECT_TRUE(data->objectForKey("Parameters").objectForKey("OutputFileName").isNil());
  EXPECT_EQ(data->objectForKey("Parameters").objectForKey("Compression").asString(), "1");
}

TEST(IOCellTest, TheCellDrawsItsPathAfterTwentyPointsAndHighlightsOnlyOnChange) {
  IOCell cell;
  cell.setName("/x/y.tiff");
  cell.setKind("TIFF");
  cell.resize(200, 20);
  EXPECT_EQ(IOCell::adjustTextRect(QRect(0, 0, 200, 20)), QRect(20, 0, 180, 20));
  // A cell narrower than the 20 point indent gets a width of 0 and not 10 - 20 = -10.
  EXPECT_EQ(IOCell::adjustTextRect(QRect(0, 0, 10, 20)).width(), 0);
  EXPECT_EQ(cell.kind(), "TIFF");
  const QImage plain = cell.grab().toImage();
  cell.highlight(true);
  const QImage lit = cell.grab().toImage();
  // The pixel at x = 5 lies left of the text, so the difference comes from the highlighted ground
  // and not from the letters.
  EXPECT_NE(plain.pixel(5, 10), lit.pixel(5, 10));
  // Nothing to the left of the text rectangle but the ground.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(lit.pixel(x, 10), lit.pixel(0, 10));
}

}  // namespace

namespace {

// Not a check: the queue's panel while forty files open, and the file
// settings pane, to be looked at on a virtual display. Run with
// --gtest_also_run_disabled_tests.
TEST_F(OpeningFilesTest, DISABLED_ShowQueuePanel) {
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back(tiff("a-rather-long-file-name-" + std::to_string(i) + ".tiff"));
  // The settings pane is placed below the panel, at y 420 against 40, so that both can be seen
  // together.
  io.box()->move(40, 420);
  io.box()->show();
  io.panel()->move(40, 40);
  io.openDocuments(paths);
  // The condition never holds, so the loop runs for the full time: the milliseconds from the
  // environment variable, or 8000 without it. A value that is no number reads as 0.
  spinUntil([] { return false; }, std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 8000);
}

}  // namespace
