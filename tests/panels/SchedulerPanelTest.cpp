// The scheduler panel: its rows for running, ready and waiting jobs and for
// the batch queue, the buttons acting on the selected row, and the
// progressive redraw that its refresh drives. The jobs are held at gates the
// tests open; the refresh is called directly.
#include "engine/jobs/Scheduler.h"

#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "document/DocumentTestSupport.h"
#include "document/documents/VirtDocument.h"
#include "document/layers/Layer.h"
#include "engine/JobTestSupport.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionEngine.h"
#include "engine/jobs/SchedulerBrowser.h"
#include "engine/jobs/SchedulerCell.h"
#include "engine/jobs/ThreadState.h"
#include "kit/HVDefaults.h"
#include "kit/MemoryManagement.h"
#include "platform/ClassRegistry.h"
#include "platform/UserDefaults.h"
#include "raster/OBitmap.h"

using docsupport::NotificationLog;
using docsupport::ViewMakerScope;
using jobtest::MainLoop;
using jobtest::Recorder;
using jobtest::RecordingEngine;

namespace {

// Holds the action in row `allowed` until the test lets more rows through,
// so the engine's scan line is known exactly while it waits.
struct RowGate {
  std::mutex lock;
  std::condition_variable changed;
  // Rows below this number may pass; 0 holds the action before its first row.
  int allowed = 0;
  // The row last held, or -1 before there was one. It is not reset when the row is let through.
  int waitingAt = -1;

  void enter(int y) {
    std::unique_lock<std::mutex> hold(lock);
    if (y >= allowed) {
      waitingAt = y;
      // Wakes the main loop so that a waitUntil there checks its condition again. The lock is
      // still held, so isWaitingAt gets its answer only once the wait below has released it.
      MainLoop::poke();
      // The condition is checked again on each wake-up, so a spurious one, or an allow() that is
      // too low, does not let the row through.
      changed.wait(hold, [&] { return y < allowed; });
    }
  }
  void allow(int rows) {
    {
      // The lock ends with this block, before the notification, so the woken thread does not run
      // straight into it.
      std::lock_guard<std::mutex> hold(lock);
      allowed = rows;
    }
    changed.notify_all();
  }
  bool isWaitingAt(int y) {
    std::lock_guard<std::mutex> hold(lock);
    return waitingAt == y;
  }
};
// A global, because the action is created from its class name and the test has no chance to hand
// it a gate. While it is null the action runs without stopping.
RowGate* gRowGate = nullptr;

class SPGateAction : public Action {
 public:
  void getRGBAPixel(RGBAPixel* p, int x, int y, int count) override {
    // Waits before the row is fetched, so a held row y means that rows up to y - 1 are done.
    if (gRowGate) gRowGate->enter(y);
    source->getRGBAPixel(p, x, y, count);
  }
};
OV_REGISTER_CLASS(SPGateAction, Action)

// A document view with a real window, so a job's view can be brought forward.
class WindowView : public docsupport::FakeView {
 public:
  explicit WindowView(Document* document) : FakeView(document, nullptr) {}
  QWidget* window() const override { return &window_; }

 private:
  // Mutable because window() is const but hands out a pointer through which the window can be
  // changed.
  mutable QWidget window_;
};

std::shared_ptr<OBitmap> bitmap(int width, int height) {
  // In the order of Cocoa's bitmap initializer: 8 bits per sample, 4 samples per pixel, with
  // alpha, not planar.
  return HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, width, height, 8, 4, true, false, NSDeviceRGBColorSpace);
}

std::optional<int> stampOfRow(const SchedulerCell& cell) {
  // Needed before the conversion: std::stoi reads "3 in the document queue" as 3, and the batch
  // row would pass for the job with stamp 3.
  if (cell.tag() != SchedulerCell::kJobTag) return std::nullopt;
  return std::stoi(cell.stringValue());
}

// Drives the shared scheduler through its panel. Tests add held jobs to documents, call refresh()
// to bring the rows up to date and then select rows or click buttons. Since the scheduler outlives
// each test, TearDown has to bring every job to its end and close the documents.
class SchedulerPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HVInitDefaults();
    // Settings left by an earlier run would otherwise decide the sorting and the number of
    // threads.
    for (const char* key : {"refreshRate", "numThreads", "sorting", "progressive", "numScanLines"})
      UserDefaults::standardUserDefaults().removeObjectForKey(key);
    apply(0, true, 10);
    ASSERT_NE(scheduler.browser(), nullptr);
    // A posted notification usually means a state change, so it makes a waiting main loop look
    // again.
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
  }
  void TearDown() override {
    for (const auto& engine : engines) {
      // Paused jobs are resumed and held ones given more rows than they have; otherwise the wait
      // below could not end.
      engine->setIsPaused(false);
      engine->allow(1000);
    }
    // Documents are closed only after the jobs working on them have ended.
    ASSERT_TRUE(MainLoop::waitUntil([&] { return !scheduler.isBusy(); }));
    for (const auto& document : documents) document->close();
    for (const auto& document : batches) document->close();
    scheduler.clockTick();  // lets the snapshots of this test go
    scheduler.browser()->selectRow(-1);
  }

  // The settings: the timer is left far off, the tests refresh themselves.
  void apply(int sorting, bool progressive, int scanLines) {
    scheduler.refreshRate.setDoubleValue(3600);
    // Two threads: the tests count on a third job staying ready while two are held.
    scheduler.numThreads.setIntValue(2);
    scheduler.sorting.selectCellWithTag(sorting);
    scheduler.progressive.setState(progressive ? 1 : 0);
    scheduler.numScanLines.setIntValue(scanLines);
    // The controls set above take effect only when they are read here.
    scheduler.setSettingsFromInspector();
  }

  std::shared_ptr<Document> document(const std::string& name) {
    auto d = allocWithDedicatedZone<Document>();
    d->setDocumentName(name);
    // Notifications are logged under the document's name, giving entries such as "/pics/c.tiff
    // DocumentIdle".
    notifications.watch(static_cast<const Document*>(d.get()), name);
    documents.push_back(d);
    return d;
  }
  // A job held before each of its rows until allowed.
  std::shared_ptr<RecordingEngine> job(const std::shared_ptr<Document>& d, const std::string& name, int rows = 1) {
    auto engine = std::make_shared<RecordingEngine>(recorder, name, rows, true);
    engine->setTitle(name);
    // Whatever is in this list is released by TearDown, so a held job made elsewhere must be added
    // too.
    engines.push_back(engine);
    d->addJob(engine);
    return engine;
  }

  void refresh() {
    scheduler.clockTick();
    scheduler.enableButtons();  // what the delayed message does
  }
  int rowOf(const Engine& engine) const {
    const SchedulerBrowser& browser = *scheduler.browser();
    for (int row = 0; row < browser.numberOfRows(); ++row)
      if (stampOfRow(*browser.cellAtRow(row)) == engine.uniqueStamp()) return row;
    // -1 if the job had no row at the last refresh. The rows are searched and not the scheduler's
    // jobs, so a job that has ended is still found until the next refresh.
    return -1;
  }
  void select(const Engine& engine) {
    const int row = rowOf(engine);
    ASSERT_GE(row, 0) << engine.title();
    // Selecting from code does not update the buttons; pressed1() does what a click on the row
    // would.
    scheduler.browser()->selectRow(row);
    scheduler.pressed1();
  }
  // Each row as "<text>|<image>|<pie>", a batch row as its text.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    const SchedulerBrowser& browser = *scheduler.browser();
    for (int row = 0; row < browser.numberOfRows(); ++row) {
      const SchedulerCell& cell = *browser.cellAtRow(row);
      out.push_back(cell.tag() == SchedulerCell::kJobTag
                        ? cell.displayText() + "|" + cell.iconName() + "|" + (cell.drawsProgressPie() ? "pie" : "")
                        : cell.stringValue());
    }
    return out;
  }

  Scheduler& scheduler = Scheduler::sharedInstance();
  Recorder recorder;
  // Declared before the notification log that keeps its address, so it is destroyed after it.
  std::vector<std::string> log;
  NotificationLog notifications{&log};
  std::vector<std::shared_ptr<Document>> documents;
  std::vector<std::shared_ptr<VirtDocument>> batches;
  std::vector<std::shared_ptr<RecordingEngine>> engines;
};

TEST_F(SchedulerPanelTest, RowsListRunningThenReadyThenWaitingJobsWithTheirImages) {
  auto a = document("/pics/gamma.tiff");
  auto b = document("/pics/alpha.tiff");
  auto c = document("/pics/beta.tiff");
  auto hidden = document("/pics/hidden.tiff");
  auto a1 = job(a, "Blur");
  auto a2 = job(a, "Sharpen");  // behind a1 on its document's list
  auto b1 = job(b, "Invert");
  // Both threads must be taken before the next job is added, or that one could start instead of
  // staying ready.
  ASSERT_TRUE(recorder.waitFor("Blur start"));
  ASSERT_TRUE(recorder.waitFor("Invert start"));
  auto c1 = job(c, "Tone");  // ready: both threads are taken
  // An excluded job must not get a row; it is added to a document like the others so that only the
  // flag makes the difference.
  auto excluded = std::make_shared<RecordingEngine>(recorder, "Secret", 1, true);
  excluded->setIsExcluded(true);
  engines.push_back(excluded);
  hidden->addJob(excluded);

  refresh();
  // The name shown is the file name without folder and extension. Ready and waiting jobs share the
  // hourglass and differ only in their place.
  EXPECT_EQ(rows(), (std::vector<std::string>{"gamma Blur||pie", "alpha Invert||pie", "beta Tone|Hourglass|",
                                              "gamma Sharpen|Hourglass|"}));
  // The cell's value is the job's stamp, not its text; rowOf depends on this.
  EXPECT_EQ(scheduler.browser()->cellAtRow(0)->stringValue(), std::to_string(a1->uniqueStamp()));
  EXPECT_TRUE(scheduler.suspendButton()->isEnabled());
  EXPECT_TRUE(scheduler.stopAllButton()->isEnabled());

  // Paused, the job shows the sleeping image over its pie; stopped, the dying one.
  b1->setIsPaused(true);
  // The job is held at its gate, so it stays in the list after the abort and can be seen dying.
  a1->abortEngine();
  apply(1, true, 10);  // by document name, then stamp
  refresh();
  // gamma has two jobs, and the one made first has the lower stamp, so Blur precedes Sharpen.
  EXPECT_EQ(rows(), (std::vector<std::string>{"alpha Invert|Sleeping|pie", "beta Tone|Hourglass|",
                                              "gamma Blur|Dying|pie", "gamma Sharpen|Hourglass|"}));
  b1->setIsPaused(false);
}

TEST_F(SchedulerPanelTest, AnEmptyColumnStopsReloadingUntilANewJobArrives) {
  refresh();
  EXPECT_EQ(scheduler.browser()->numberOfRows(), 0);
  // Having found no job, the refresh marks the scheduler as idle, and later ones skip the reload.
  EXPECT_FALSE(scheduler.canBeBusy());
  EXPECT_FALSE(scheduler.suspendButton()->isEnabled());
  EXPECT_FALSE(scheduler.stopAllButton()->isEnabled());

  // Put into the pool behind the scheduler's back: the panel does not look.
  auto quiet = document("/pics/quiet.tiff");
  auto unseen = std::make_shared<RecordingEngine>(recorder, "Unseen", 1, true);
  engines.push_back(unseen);
  // Document::addJob would do this, but it would also tell the scheduler about the job.
  unseen->setDocument(quiet.get());
  scheduler.threadPool().addJob(unseen, quiet.get());
  refresh();
  EXPECT_EQ(scheduler.browser()->numberOfRows(), 0);

  job(document("/pics/loud.tiff"), "Loud");
  refresh();
  // The new job switches reloading on again, and the reload then finds both jobs.
  EXPECT_EQ(scheduler.browser()->numberOfRows(), 2);
  EXPECT_TRUE(scheduler.canBeBusy());
}

TEST_F(SchedulerPanelTest, ButtonsFollowTheSelectedRow) {
  auto a = document("/pics/a.tiff");
  auto running = job(a, "Run");
  auto waiting = job(a, "Wait");
  ASSERT_TRUE(recorder.waitFor("Run start"));
  refresh();

  // Compared as a whole, so each check covers all five states, including those that should not
  // have changed.
  struct Buttons {
    bool stop, pause, pausePressed, nice, nicePressed;
    bool operator==(const Buttons&) const = default;
  };
  auto buttons = [&] {
    return Buttons{scheduler.stopButton()->isEnabled(), scheduler.pauseButton()->isEnabled(),
                   scheduler.pauseButton()->isChecked(), scheduler.niceButton()->isEnabled(),
                   scheduler.niceButton()->isChecked()};
  };
  select(*running);
  EXPECT_EQ(buttons(), (Buttons{true, true, false, true, false}));
  // Stays valid for the next checks because no refresh comes between.
  const int runningRow = rowOf(*running);
  EXPECT_TRUE(scheduler.browser()->cellAtRow(runningRow)->isHighlighted());
  select(*waiting);
  EXPECT_FALSE(scheduler.browser()->cellAtRow(runningRow)->isHighlighted());
  EXPECT_TRUE(scheduler.browser()->selectedCell()->isHighlighted());  // not active: neither pause nor background apply
  EXPECT_EQ(buttons(), (Buttons{true, false, false, false, false}));

  running->setIsPaused(true);
  refresh();
  select(*running);
  // The pause button is down and still enabled, since pressing it again resumes the job.
  EXPECT_EQ(buttons(), (Buttons{true, true, true, true, false}));
  running->setIsPaused(false);
  running->setIsNice(true);
  refresh();
  EXPECT_EQ(scheduler.browser()->selectedCell()->stringValue(), std::to_string(running->uniqueStamp()));
  EXPECT_EQ(buttons(), (Buttons{true, false, false, true, true}));  // kept selected over the refresh

  scheduler.browser()->selectRow(-1);
  scheduler.pressed1();
  EXPECT_EQ(buttons(), (Buttons{false, false, false, false, false}));
}

TEST_F(SchedulerPanelTest, PauseResumeAndBackgroundActOnTheSelectedRunningJob) {
  auto a = document("/pics/a.tiff");
  auto b = document("/pics/b.tiff");
  auto first = job(a, "First", 2);
  auto other = job(b, "Other");
  ASSERT_TRUE(recorder.waitFor("First start"));
  ASSERT_TRUE(recorder.waitFor("Other start"));
  refresh();

  select(*first);
  scheduler.pauseButton()->click();
  EXPECT_TRUE(first->isPaused());
  EXPECT_FALSE(other->isPaused());
  // Lets one row go; the job then meets its pause before it does the row.
  first->allow();
  ASSERT_TRUE(recorder.waitFor("First paused"));
  refresh();
  // The row is looked up by stamp because the order of rows is not what is tested here.
  EXPECT_EQ(rows()[size_t(rowOf(*first))], "a First|Sleeping|pie");
  scheduler.pauseButton()->click();  // the row shows it paused: resumed
  EXPECT_FALSE(first->isPaused());
  // Recorded only once the job runs again, which shows that the resume reached the engine. The
  // second row keeps it active for the steps below.
  ASSERT_TRUE(recorder.waitFor("First row 0"));  // and held before its second row

  // Background beside a normal job: the pool pauses it at once, and the
  // refresh that follows shows that pausing no longer applies.
  select(*other);
  scheduler.niceButton()->click();
  EXPECT_TRUE(other->isNice());
  // The pool lets a background job rest while a normal one, here First, is active.
  EXPECT_TRUE(other->isPaused());
  scheduler.enableButtons();
  EXPECT_TRUE(scheduler.niceButton()->isChecked());
  EXPECT_FALSE(scheduler.pauseButton()->isEnabled());
  EXPECT_EQ(rows()[size_t(rowOf(*other))], "b Other|Sleeping|pie");
  scheduler.niceButton()->click();
  EXPECT_FALSE(other->isNice());
}

TEST_F(SchedulerPanelTest, StopAbortsARunningJobAndAnnouncesADocumentLeftIdle) {
  auto a = document("/pics/a.tiff");
  auto b = document("/pics/b.tiff");
  auto c = document("/pics/c.tiff");
  auto running = job(a, "Running");
  auto other = job(b, "Other");
  ASSERT_TRUE(recorder.waitFor("Running start"));
  ASSERT_TRUE(recorder.waitFor("Other start"));
  // Both threads are taken, so this job waits in the pool and can be removed without having
  // started.
  auto ready = job(c, "Ready");
  refresh();

  select(*running);
  scheduler.stopButton()->click();
  EXPECT_TRUE(running->isAborted());
  EXPECT_FALSE(other->isAborted());
  refresh();
  EXPECT_EQ(rows()[size_t(rowOf(*running))], "a Running|Dying|pie");

  log.clear();
  select(*ready);
  scheduler.stopButton()->click();
  // It was the document's only job and had not started, so the document is idle at once, without
  // waiting for a thread.
  EXPECT_FALSE(scheduler.isOwnerBusy(c.get()));
  EXPECT_EQ(log, std::vector<std::string>{"/pics/c.tiff DocumentIdle"});
  EXPECT_FALSE(recorder.has("Ready preLaunchMainThread"));  // a removed job gets no hook

  // Stopping a job that has ended since the last refresh does nothing.
  running->allow();
  // No refresh follows, so the row of the ended job is still there to be selected.
  ASSERT_TRUE(MainLoop::waitUntil([&] { return !scheduler.isOwnerBusy(a.get()); }));
  select(*running);
  log.clear();
  scheduler.stopButton()->click();
  EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerPanelTest, SuspendAllAndStopAll) {
  auto a = document("/pics/a.tiff");
  auto b = document("/pics/b.tiff");
  auto run = job(a, "Run");
  auto behind = job(a, "Behind");
  auto paused = job(b, "Paused");
  ASSERT_TRUE(recorder.waitFor("Run start"));
  ASSERT_TRUE(recorder.waitFor("Paused start"));
  paused->setIsPaused(true);
  refresh();

  scheduler.suspendButton()->click();
  EXPECT_TRUE(run->isPaused());
  // Suspended is kept apart from paused, so that releaseSuspendedEngines resumes only what the
  // button paused.
  EXPECT_TRUE(run->isSuspended());
  EXPECT_FALSE(paused->isSuspended());  // the user's own pause stays the user's
  scheduler.releaseSuspendedEngines();
  EXPECT_FALSE(run->isPaused());

  log.clear();
  refresh();
  scheduler.stopAllButton()->click();
  EXPECT_TRUE(run->isAborted());
  EXPECT_TRUE(paused->isAborted());
  EXPECT_FALSE(paused->isPaused());  // resumed, so that it can stop
  // The job waiting behind is removed, not launched when its predecessor ends.
  EXPECT_FALSE(recorder.has("Behind preLaunchMainThread"));
  // Document a still runs its head job: not idle yet.
  EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerPanelTest, TheDocumentQueueRowShowsCountAndProgressAndStops) {
  auto a = document("/pics/a.tiff");
  auto busy = job(a, "Busy");  // batches wait while a thread is busy
  ASSERT_TRUE(recorder.waitFor("Busy start"));
  // The files do not exist, which does not matter as long as the documents only wait in the queue.
  for (const char* name : {"/nowhere/1.tiff", "/nowhere/2.tiff", "/nowhere/3.tiff"}) {
    batches.push_back(VirtDocument::initByReferencingFile(name));
    scheduler.addBatchJob(batches.back());
  }
  refresh();
  // One row for the job and a single one for the whole queue, however many documents are in it.
  ASSERT_EQ(scheduler.browser()->numberOfRows(), 2);
  const SchedulerCell* queue = scheduler.browser()->cellAtRow(1);
  EXPECT_EQ(queue->tag(), SchedulerCell::kDocQueueTag);
  EXPECT_EQ(queue->stringValue(), "3 in the document queue");
  EXPECT_DOUBLE_EQ(queue->progress(), 0.0);
  EXPECT_TRUE(queue->drawsProgressPie());

  batches[0]->close();  // one has left the queue
  refresh();
  // Fetched again, as the refresh may have replaced the cell the old pointer refers to.
  queue = scheduler.browser()->cellAtRow(1);
  EXPECT_EQ(queue->stringValue(), "2 in the document queue");
  // Progress is counted against the highest number queued: 3 were added and 2 remain, so (3 - 2) /
  // 3.
  EXPECT_DOUBLE_EQ(queue->progress(), 1.0 / 3.0);

  scheduler.browser()->selectRow(1);
  scheduler.pressed1();
  EXPECT_TRUE(scheduler.stopButton()->isEnabled());
  EXPECT_FALSE(scheduler.pauseButton()->isEnabled());
  EXPECT_FALSE(scheduler.niceButton()->isEnabled());
  scheduler.stopButton()->click();
  EXPECT_TRUE(scheduler.queuedDocuments().empty());
  for (const auto& batch : batches) EXPECT_TRUE(batch->isClosed());
  // Stop on the queue's row leaves running jobs alone.
  EXPECT_FALSE(busy->isAborted());

  refresh();
  EXPECT_EQ(rows(), std::vector<std::string>{"a Busy||pie"});
  // With the total back at 0, documents queued later start their progress afresh.
  EXPECT_EQ(scheduler.totalQueue(), 0);  // the queue is empty again
}

TEST_F(SchedulerPanelTest, ADoubleClickBringsTheJobsViewForward) {
  auto a = document("/pics/a.tiff");
  WindowView view(a.get());
  auto engine = std::make_shared<RecordingEngine>(recorder, "Shown", 1, true);
  engines.push_back(engine);
  engine->setContext(&view);
  a->addJob(engine);
  refresh();
  ASSERT_FALSE(view.window()->isVisible());
  select(*engine);
  // The signal is sent by hand, in place of two mouse clicks on the row.
  emit scheduler.browser()->doubleClicked(scheduler.browser()->model()->index(rowOf(*engine), 0));
  EXPECT_TRUE(view.window()->isVisible());
  // The engine points to the view, which is a local variable, so the job must end before the test
  // returns.
  engine->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return !scheduler.isOwnerBusy(a.get()); }));
}

// Adds a document with a logged view and one layer, and an engine whose action stops at a chosen
// row. Each test moves the action on with runTo, refreshes, and compares the logged redraws with
// the rows expected.
class ProgressiveRedraw : public SchedulerPanelTest {
 protected:
  void SetUp() override {
    SchedulerPanelTest::SetUp();
    gRowGate = &gate;
    doc = document("/pics/progressive.tiff");
    doc->spawnView();
    layer = Layer::initWithBitmap(bitmap(kWidth, kHeight), doc.get());
    doc->addLayer(layer);
    // "SPGate" leads to SPGateAction, registered above.
    auto data = ActionData::engineDataForRootName("SPGate");
    ASSERT_TRUE(data);
    engine = std::dynamic_pointer_cast<ActionEngine>(data->engineForLevel(1));
    ASSERT_TRUE(engine);
  }
  void TearDown() override {
    // Comes first because the base waits for the jobs to end and knows only the engines in its own
    // list, not this one.
    gate.allow(kHeight);
    SchedulerPanelTest::TearDown();
    // Cleared only after that wait, as the action reads the pointer from its own thread.
    gRowGate = nullptr;
  }
  // Lets the action finish `rows` rows and waits until it holds at the next.
  void runTo(int rows) {
    gate.allow(rows);
    ASSERT_TRUE(MainLoop::waitUntil([&] { return gate.isWaitingAt(rows); }));
    // With row 11 held, rows 0 to 10 are done and the scan line is 10.
    ASSERT_EQ(engine->scanLine(), rows - 1);
  }
  std::vector<std::string> redraws() const {
    std::vector<std::string> out;
    for (const auto& entry : log)
      if (entry.find("displayRect") != std::string::npos) out.push_back(entry);
    return out;
  }
  std::string redrawOf(int first, int last) const {
    // Both ends are included, so 0 to 11 makes 12 rows. The layer's transform turns them into the
    // document's coordinates, in which the view is asked to redraw.
    const QRectF r = layer->transform().transformRectangle(QRectF(0, first, kWidth, last - first + 1));
    return doc->documentName() + " displayRect " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
           std::to_string(r.width()) + " " + std::to_string(r.height());
  }

  static constexpr int kWidth = 8, kHeight = 40;
  RowGate gate;
  ViewMakerScope views{&log};
  std::shared_ptr<Document> doc;
  std::shared_ptr<Layer> layer;
  std::shared_ptr<ActionEngine> engine;
};

TEST_F(ProgressiveRedraw, RowsAreRedrawnOnceMoreThanTheSettingAreNew) {
  doc->addJob(engine);
  runTo(11);  // scan line 10: ten rows new, not more
  refresh();
  EXPECT_TRUE(redraws().empty());
  // 10 - 0 is not more than the setting of 10, so the mark stays where it was.
  EXPECT_EQ(engine->lastScanLine(), 0);

  runTo(12);  // scan line 11
  refresh();
  // 11 - 0 is more than 10. The redraw runs from the last mark to the scan line, and the mark
  // moves to 11.
  EXPECT_EQ(redraws(), std::vector<std::string>{redrawOf(0, 11)});
  EXPECT_EQ(engine->lastScanLine(), 11);

  log.clear();
  runTo(22);  // scan line 21: ten new
  refresh();
  EXPECT_TRUE(redraws().empty());
  runTo(23);
  refresh();
  // 22 - 11 is 11, so it redraws again. Row 11 is included a second time, since the range begins
  // at the mark itself.
  EXPECT_EQ(redraws(), std::vector<std::string>{redrawOf(11, 22)});

  // Off, nothing is redrawn while the action works.
  log.clear();
  apply(0, false, 10);
  runTo(35);
  refresh();
  EXPECT_TRUE(redraws().empty());
  // 34 - 22 is 12 and would have been enough for a redraw, so only the switch held it back.
  EXPECT_EQ(engine->lastScanLine(), 22);
}

TEST(SchedulerCell, DrawsItsStateImageOverItsRow) {
  for (const char* name : {"Sleeping", "Hourglass", "Dying"}) ASSERT_FALSE(SchedulerCell::sharedImage(name).isNull()) << name;

  struct Case {
    bool active, paused, abort;
    const char* image;
    int offset;
  };
  // An active job has a pie and its image moves from 2 to 8 pixels from the left. The last case
  // shows that dying wins over sleeping when a paused job is aborted.
  const Case cases[] = {{false, false, false, "Hourglass", 2},
                        {true, true, false, "Sleeping", 8},
                        {true, false, true, "Dying", 8},
                        {true, true, true, "Dying", 8}};
  const QRect frame(0, 0, 200, SchedulerBrowser::kRowHeight);
  for (const Case& c : cases) {
    auto state = std::make_shared<ThreadState>();
    state->active = c.active;
    state->paused = c.paused;
    state->abort = c.abort;
    state->progress = 0.5;
    SchedulerCell cell;
    cell.setThreadState(state);
    cell.setDocName("/a/b/picture.tiff");
    cell.setTitle("Blur");
    EXPECT_EQ(cell.displayText(), "picture Blur");
    EXPECT_EQ(cell.iconName(), c.image);
    EXPECT_EQ(cell.drawsProgressPie(), c.active);

    QImage canvas(frame.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    cell.drawInteriorWithFrame(painter, frame, QPalette());
    // The painter must let go of the canvas before its pixels are read.
    painter.end();
    // Every opaque pixel of the image shows where it rests: on the row's
    // bottom edge, at its offset.
    const QImage image = SchedulerCell::sharedImage(c.image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int top = frame.height() - image.height();
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) == 255) {
          ++opaque;
          EXPECT_EQ(canvas.pixel(c.offset + x, top + y), image.pixel(x, y)) << c.image << " " << x << "," << y;
        }
    // Without an opaque pixel the loop would have compared nothing and passed.
    EXPECT_GT(opaque, 0) << c.image;
  }
}

}  // namespace
