// Batch documents and the scheduler's batch queue: files that are not open
// in windows, read when their turn comes, processed one at a time on the
// batch thread, saved and closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/io/SaveEngine.h"
#include "document/DocumentTestSupport.h"
#include "document/documents/QueueDocument.h"
#include "document/selections/MarqueeGroup.h"
#include "engine/JobTestSupport.h"
#include "engine/core/ActionData.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"
#include "support/TestSupport.h"

using docsupport::entriesOf;
using docsupport::NotificationLog;
using docsupport::ViewMakerScope;
using jobtest::MainLoop;
using jobtest::Recorder;
using jobtest::RecordingEngine;

namespace {

// What the batch test engines did, from every thread, and the gates that
// hold a job at its start until the test lets it go.
class BatchLog {
 public:
  // One instance serves the main thread and the job threads. The engines are built by name from
  // their data, so a test has no constructor through which to hand them a log.
  static BatchLog& shared() {
    static BatchLog log;
    return log;
  }
  // A fresh log for each test, made while no job runs.
  void reset() {
    // The old Recorder is destroyed here, so a reference taken from recorder() before this call
    // dangles afterwards. Permits are dropped too, or an unused allow() of one test would open a
    // gate of the same tag in the next.
    std::lock_guard<std::mutex> hold(lock_);
    recorder_ = std::make_unique<Recorder>();
    permits_.clear();
    threads_.clear();
  }
  Recorder& recorder() {
    // The lock covers fetching the pointer, not the use of the returned reference, which stays
    // valid until the next reset().
    std::lock_guard<std::mutex> hold(lock_);
    return *recorder_;
  }

  // Permits are counted, so an allow() that comes before the job reaches its gate is not lost: the
  // count is then 1 and waitPermit() passes without sleeping.
  void allow(const std::string& tag) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++permits_[tag];
    }
    // Waiters of all tags share one condition variable. Waking just one could pick a job with
    // another tag, which would go back to sleep and leave the permitted one waiting.
    changed_.notify_all();
  }
  // Blocks with no time limit and uses up one permit, so a test with a gated step has to allow its
  // tag exactly as often as the step runs. Without that the job never ends and TearDown's wait for
  // an idle scheduler fails.
  void waitPermit(const std::string& tag) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return permits_[tag] > 0; });
    --permits_[tag];
  }
  void noteThread(const std::string& tag) {
    std::lock_guard<std::mutex> hold(lock_);
    threads_[tag] = std::this_thread::get_id();
  }
  // A tag that was never noted gives a default thread id, which equals no running thread's. Wait
  // for the tag's "start" entry before asking.
  std::thread::id threadOf(const std::string& tag) {
    std::lock_guard<std::mutex> hold(lock_);
    return threads_[tag];
  }

 private:
  std::mutex lock_;
  std::unique_ptr<Recorder> recorder_ = std::make_unique<Recorder>();
  std::condition_variable changed_;
  std::map<std::string, int> permits_;
  std::map<std::string, std::thread::id> threads_;
};

// A pixel operation named by its data: "invert" or "shift" (red + "Amount"),
// row by row inside an undo operation, looking at pause and abort between
// rows. "Tag" names it in the log; "Gated" holds it at its start.
class BatchStepEngine : public Engine {
 public:
  // Any "Operation" other than "invert" acts as a shift, and the result is true whatever the data
  // holds.
  bool initWithEngineData(const EngineData& data) override {
    Engine::initWithEngineData(data);
    tag_ = data.objectForKey("Tag").asString();
    invert_ = data.objectForKey("Operation").asString() == "invert";
    amount_ = data.intForKey("Amount");
    gated_ = data.boolForKey("Gated");
    return true;
  }
  // Opens the undo operation before runEngine() touches a pixel; postEndMainThread() closes it
  // under the same layer and bitmap conditions, so the two calls stay paired.
  void preLaunchMainThread() override {
    Engine::preLaunchMainThread();
    if (layer_ && layer_->bitmap()) layer_->bitmap()->beginOperation();
  }
  void runEngine() override {
    BatchLog& log = BatchLog::shared();
    // The thread is noted before "start" is recorded, and "start" before the gate. A test that has
    // seen "start" can therefore rely on threadOf() and, for a gated step, on no pixel having
    // changed yet.
    log.noteThread(tag_);
    log.recorder().record(tag_ + " start");
    if (gated_) log.waitPermit(tag_);
    // With no layer or no bitmap the row count is 0: the loop is skipped, and "start" and "end"
    // are still logged.
    OBitmap* bitmap = layer_ ? layer_->bitmap().get() : nullptr;
    const int rows = bitmap ? bitmap->pixelsHigh() : 0;
    std::vector<RGBAPixel> row(bitmap ? bitmap->pixelsWide() : 0);
    for (int y = 0; y < rows; ++y) {
      // Pause is looked at before abort, so an abort set during a pause is noticed as soon as the
      // pause ends, before another row is changed.
      if (paused_) {
        log.recorder().record(tag_ + " paused");
        while (paused_) waitPause();
        log.recorder().record(tag_ + " resumed");
      }
      // Leaves the loop, not the method, so an aborted step logs "aborted" and then "end". Rows
      // finished earlier keep their new values; an abort set while the step is held at its gate is
      // seen at row 0, with nothing changed.
      if (abort_) {
        log.recorder().record(tag_ + " aborted");
        break;
      }
      bitmap->getRGBAPixel(row.data(), 0, y, int(row.size()));
      for (RGBAPixel& p : row) {
        if (invert_) {
          p.r = uint8_t(255 - p.r);
          p.g = uint8_t(255 - p.g);
          p.b = uint8_t(255 - p.b);
        } else {
          // The sum wraps at 256: red 250 with amount 10 becomes 4. Alpha is left alone by both
          // operations.
          p.r = uint8_t(p.r + amount_);
        }
      }
      bitmap->putRGBAPixel(row.data(), 0, y, int(row.size()));
    }
    log.recorder().record(tag_ + " end");
  }
  void postEndMainThread() override {
    // A null entry from endOperation() adds no undo step. The level count is logged after the
    // entry is added, so "undo levels 1" means the history was empty before this job. The base
    // call comes last, when the entry is already in the history.
    if (layer_ && layer_->bitmap() && document_)
      if (auto entry = layer_->bitmap()->endOperation()) {
        entry->setTitle(title());
        document_->undoHistory().addUndoEntry(entry);
        BatchLog::shared().recorder().record(tag_ + " undo levels " +
                                           std::to_string(document_->undoHistory().undoLevels().size()));
      }
    Engine::postEndMainThread();
  }

 private:
  std::string tag_;
  bool invert_ = false;
  int amount_ = 0;
  bool gated_ = false;
};

}  // namespace

// Makes the class available under the name that step() stores for engineKey.
OV_REGISTER_CLASS(BatchStepEngine, Engine)

namespace {

// Within 6 x 4 pixels nothing wraps: the last pixel (5, 3) is red 103, green 95, blue 105. Red
// differs at every position, so a misplaced pixel shows up in a comparison.
RGBAPixel sourcePixel(int x, int y) { return RGBAPixel{uint8_t(x * 20 + y), uint8_t(y * 30 + x), uint8_t(100 + x), 255}; }
constexpr int kWidth = 6, kHeight = 4;

// The tag is also the title, which is what actionNames() is compared with. The amount has no
// effect on "invert".
std::shared_ptr<EngineData> step(const std::string& tag, const std::string& operation, int amount = 0,
                                 bool gated = false) {
  auto data = std::make_shared<EngineData>();
  data->setObject("BatchStepEngine", engineKey);
  data->setTitle(tag);
  data->setObject(tag, "Tag");
  data->setObject(operation, "Operation");
  data->setInt(amount, "Amount");
  data->setBool(gated, "Gated");
  return data;
}

// The save job's data as the document manager's Execute builds it.
std::shared_ptr<EngineData> saveInto(const std::string& folder) {
  auto data = std::make_shared<EngineData>();
  data->setObject("SaveEngine", engineKey);
  data->setTitle("Save");
  PlistValue parameters;
  // The folder is not created here. Results are looked for in it under the source's base name, so
  // "image0.tif" is expected as "image0.ovdoc".
  parameters.setObjectForKey("OutputFileDirectory", folder);
  parameters.setObjectForKey("OutputFileExtension", "ovdoc");
  parameters.setObjectForKey("IOTakeName", "1");
  parameters.setObjectForKey("ErrorFailsSilently", "1");
  data->setObject(parameters, "Parameters");
  return data;
}

// Pixels come back packed without row padding: pixel (x, y) is at y * width + x, the index the
// tests use.
std::vector<RGBAPixel> rows(OBitmap& bitmap) {
  std::vector<RGBAPixel> all(size_t(bitmap.pixelsWide()) * bitmap.pixelsHigh());
  for (int y = 0; y < bitmap.pixelsHigh(); ++y)
    bitmap.getRGBAPixel(all.data() + size_t(y) * bitmap.pixelsWide(), 0, y, bitmap.pixelsWide());
  return all;
}

// A batch document closes at a check of the batch queue, every 2 s: three
// turns and some is ample, and a batch that never closes fails in seconds.
constexpr int kBatchCloseMs = 8000;

// Member order matters: the log is reset before the recorder reference is bound, and the entry
// list exists before the notification log that is given its address. Destruction runs in reverse,
// so the documents held here are released before the list.
class BatchDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    folder = testsupport::makeTempDir("batch");
    // Each logged notification pokes the main loop, which the tests sit in while they wait for
    // entries such as "DocDied".
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
  }
  void TearDown() override {
    // Documents that have already died are closed again here, which relies on a second close
    // posting nothing. The scheduler is shared by all tests, so whatever stayed queued would run
    // into the next one.
    for (const auto& d : watched) d->close();
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    EXPECT_TRUE(Scheduler::sharedInstance().queuedDocuments().empty());
    EXPECT_TRUE(Scheduler::sharedInstance().runningDocuments().empty());
  }

  // A small RGBA TIFF of the source pattern.
  std::string tiff(const std::string& name) {
    auto bitmap = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kWidth, kHeight, 8, 4, true, false,
                                                            NSDeviceRGBColorSpace);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const RGBAPixel p = sourcePixel(x, y);
        bitmap->putRGBAPixel(&p, x, y, 1);
      }
    const std::vector<uint8_t> bytes = bitmap->TIFFRepresentation();
    const std::string path = folder + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when its path is returned. Binary mode keeps the bytes from being altered as text.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::shared_ptr<QueueDocument> queued(const std::string& path, const std::string& label) {
    auto d = QueueDocument::initByReferencingFile(path);
    // The cast passes the address of the Document part, the form in which senders are identified;
    // a pointer to the derived class need not have the same value. Watching starts after
    // construction, too late for "NewDocument".
    notifications.watch(static_cast<const Document*>(d.get()), label);
    watched.push_back(d);
    return d;
  }
  // Compares whole entries, label included: "Q DocDied" does not count "W DocDied".
  int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
  bool died(const std::string& label) const { return count(label + " DocDied") > 0; }

  // First: the members below take the fresh log.
  const bool freshLog = [] {
    BatchLog::shared().reset();
    return true;
  }();
  std::string folder;
  std::vector<std::string> log;
  NotificationLog notifications{&log};
  std::vector<std::shared_ptr<VirtDocument>> watched;
  // Bound once per test; a reset() in the middle of a test would leave it dangling.
  Recorder& recorder = BatchLog::shared().recorder();
};

TEST_F(BatchDocumentTest, AQueueDocumentIsListedAnnouncesItsOperationsAndIsNamedByItsFile) {
  // "NewDocument" comes while the document is being made: watch every sender.
  std::vector<std::string> made;
  // The null sender matches any document, as the one to be made has no address yet. The vector's
  // address serves as the observer's key.
  NotificationCenter::defaultCenter().addObserver(&made, "NewDocument", nullptr, [&made](const Notification& n) {
    made.push_back(static_cast<const Document*>(n.object)->documentName());
  });
  auto d = queued("/nowhere/picture.tiff", "Q");
  // The observer refers to a local vector, so it has to be gone before the test returns.
  NotificationCenter::defaultCenter().removeObserver(&made);
  EXPECT_EQ(made, std::vector<std::string>{"/nowhere/picture.tiff"});
  EXPECT_EQ(d->documentName(), "/nowhere/picture.tiff");  // before the file is read
  EXPECT_TRUE(d->isVisibleInDocManager());
  EXPECT_FALSE(VirtDocument::initByReferencingFile("/nowhere/x.tiff")->isVisibleInDocManager());

  auto first = step("blur", "invert");
  auto second = step("sharpen", "shift", 3);
  d->addEngineData(first);
  d->addEngineData(second);
  // The full list is compared, so an extra notification fails as well as a missing one.
  EXPECT_EQ(entriesOf(log, "Q"), (std::vector<std::string>{"ActionAdded", "ActionAdded"}));
  EXPECT_EQ(d->actionNames(), (std::vector<std::string>{"blur", "sharpen"}));
  d->removeActions({first});
  EXPECT_EQ(d->actionNames(), std::vector<std::string>{"sharpen"});
  EXPECT_FALSE(d->isLaunched());
}

TEST_F(BatchDocumentTest, ClosingTwicePostsDocDiedOnce) {
  auto d = queued(tiff("a.tiff"), "Q");
  d->close();
  d->close();
  EXPECT_EQ(count("Q DocDied"), 1);
  EXPECT_TRUE(d->isClosed());
  // An ordinary close is not a cancellation; that flag is expected after the scheduler's stop
  // calls.
  EXPECT_FALSE(d->isCancelled());
}

TEST_F(BatchDocumentTest, LaunchingWithoutOperationsClosesAtOnceAndNeverReachesTheScheduler) {
  // The scheduler outlives each test, so its total is compared with an earlier reading and not
  // with zero.
  const int before = Scheduler::sharedInstance().totalQueue();
  auto d = queued(tiff("a.tiff"), "Q");
  d->launchBatch();
  // Checked without running the main loop: "DocDied" has to be posted inside launchBatch() itself.
  EXPECT_EQ(entriesOf(log, "Q"), std::vector<std::string>{"DocDied"});
  EXPECT_EQ(Scheduler::sharedInstance().totalQueue(), before);
  EXPECT_FALSE(d->isLaunched());
  EXPECT_FALSE(d->isRunning());
}

TEST_F(BatchDocumentTest, AnUnreadableFileClosesItsDocumentWithoutRunningAnything) {
  const std::string path = folder + "/broken.tiff";
  std::ofstream(path) << "not an image";
  auto d = queued(path, "Q");
  d->addEngineData(step("never", "invert"));
  d->launchBatch();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return died("Q"); }, kBatchCloseMs));
  EXPECT_FALSE(d->isRunning());
  EXPECT_FALSE(recorder.has("never start"));
  EXPECT_EQ(count("Q DocumentBusy"), 0);
  EXPECT_TRUE(Scheduler::sharedInstance().runningDocuments().empty());
  // The zone is static, so one left set by the failed read would outlive this document and affect
  // bitmaps made later.
  EXPECT_EQ(OBitmap::allocationZone(), nullptr);
}

TEST_F(BatchDocumentTest, ABatchKeepsNoUndoData) {
  auto d = queued(tiff("a.tiff"), "Q");
  // Three steps tell clearing from keeping: a history that was kept would log 1, 2 and 3 levels,
  // not 1 each time.
  d->addEngineData(step("u1", "invert"));
  d->addEngineData(step("u2", "shift", 5));
  d->addEngineData(step("u3", "invert"));
  d->launchBatch();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return died("Q"); }, kBatchCloseMs));
  // Each job did record its step, and it was gone before the next one.
  for (const char* tag : {"u1", "u2", "u3"}) EXPECT_TRUE(recorder.has(std::string(tag) + " undo levels 1")) << tag;
  EXPECT_TRUE(d->undoHistory().undoLevels().empty());
  // isRunning() stays true after a batch that did start has finished, so it cannot be used to tell
  // that the batch is over; isLaunched() does go back to false.
  EXPECT_TRUE(d->isRunning());
  EXPECT_FALSE(d->isLaunched());
  EXPECT_FALSE(d->isCancelled());
  // The batch ended with its last job: "DocumentIdle", then "DocDied".
  const auto entries = entriesOf(log, "Q");
  // The idle entry may stand anywhere before the end, but nothing may follow "DocDied".
  const auto idle = std::find(entries.begin(), entries.end(), "DocumentIdle");
  ASSERT_NE(idle, entries.end());
  EXPECT_EQ(entries.back(), "DocDied");
}

TEST_F(BatchDocumentTest, OperationsThatGiveNoJobAreSkippedAndABatchWithNoneStillCloses) {
  auto d = queued(tiff("a.tiff"), "Q");
  auto unknown = std::make_shared<EngineData>();
  // A name with no registered class, so no job can be made from this entry and the document is
  // never busy.
  unknown->setObject("NoSuchEngine", engineKey);
  d->addEngineData(unknown);
  d->launchBatch();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return died("Q"); }, kBatchCloseMs));
  EXPECT_EQ(count("Q DocumentBusy"), 0);
  EXPECT_FALSE(d->isCancelled());
  EXPECT_TRUE(Scheduler::sharedInstance().runningDocuments().empty());
}

// The inverting action of the action-engine tests, in this binary too.
TEST_F(BatchDocumentTest, MaskActionDataRunsAsTheMaskFormAndChangesNoPixels) {
  auto d = queued(tiff("a.tiff"), "Q");
  auto mask = ActionData::engineDataForRootName("AETestInvert");
  // Stops here if the action is not registered in this binary, before a batch with nothing to run
  // could close and look like a result.
  ASSERT_EQ(mask->actionClass(), "AETestInvertAction");
  mask->setIsMaskAction(true);
  d->addEngineData(mask);
  d->launchBatch();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return died("Q"); }, kBatchCloseMs));
  EXPECT_EQ(d->rootMarquee()->count(), 1u);  // the result is a selection
  ASSERT_EQ(d->pureLayerSet().size(), 1u);
  const auto pixels = rows(*d->pureLayerSet()[0]->bitmap());
  // Red alone is enough to detect inversion: source reds run from 0 to 103 and their inverses from
  // 152 to 255, so no pixel could match by chance.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(pixels[size_t(y) * kWidth + x].r, sourcePixel(x, y).r);
  EXPECT_TRUE(d->undoHistory().undoLevels().empty());
}

TEST_F(BatchDocumentTest, StoppingARunningBatchDocumentAbortsIt) {
  const std::string source = tiff("a.tiff");
  auto d = queued(source, "Q");
  // The gate keeps the first job from finishing, so the stop is sure to meet a running document
  // with two operations still to come.
  d->addEngineData(step("stopped", "invert", 0, true));
  d->addEngineData(step("after", "invert"));
  d->addEngineData(saveInto(folder + "/out"));
  d->launchBatch();
  ASSERT_TRUE(recorder.waitFor("stopped start"));
  EXPECT_EQ(Scheduler::sharedInstance().runningDocuments().size(), 1u);

  Scheduler::sharedInstance().stopAllJobsForOwner(d.get());
  // These checks run while the job is still held at its gate: the document closes and leaves the
  // running list without waiting for its job to return.
  EXPECT_TRUE(d->isCancelled());
  EXPECT_TRUE(d->isClosed());
  EXPECT_EQ(count("Q DocDied"), 1);
  EXPECT_TRUE(Scheduler::sharedInstance().runningDocuments().empty());
  // Opened only after the stop. In the other order the job could invert all its rows and end
  // before the abort was set.
  BatchLog::shared().allow("stopped");
  ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
  EXPECT_TRUE(recorder.has("stopped aborted"));
  EXPECT_FALSE(recorder.has("after start"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/out/a.ovdoc"));
  // Counted again now that the job has returned, since its late end must not post a second
  // "DocDied".
  EXPECT_EQ(count("Q DocDied"), 1);
}

TEST_F(BatchDocumentTest, StoppingTheDocumentQueueClosesQueuedAndRunningDocuments) {
  auto running = queued(tiff("a.tiff"), "R");
  auto waiting = queued(tiff("b.tiff"), "W");
  running->addEngineData(step("held", "invert", 0, true));
  waiting->addEngineData(step("waiting", "invert"));
  running->launchBatch();
  waiting->launchBatch();
  ASSERT_TRUE(recorder.waitFor("held start"));
  // The first document is held in its gated job, so the second cannot have been taken from the
  // queue yet.
  EXPECT_EQ(Scheduler::sharedInstance().queuedDocuments().size(), 1u);

  Scheduler::sharedInstance().stopSpecialWithTag(2);
  EXPECT_TRUE(died("R"));
  EXPECT_TRUE(died("W"));
  EXPECT_TRUE(running->isCancelled());
  EXPECT_TRUE(waiting->isCancelled());
  // Cancelled while queued, it never began; compare a finished batch, where isRunning() stays
  // true.
  EXPECT_FALSE(waiting->isRunning());
  EXPECT_TRUE(Scheduler::sharedInstance().queuedDocuments().empty());
  // The document is closed, but its job still sits at the gate and keeps the scheduler busy until
  // it is let go.
  BatchLog::shared().allow("held");
  ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
  EXPECT_FALSE(recorder.has("waiting start"));
}

TEST_F(BatchDocumentTest, ABatchWaitsWhileAnInteractiveJobRuns) {
  std::vector<std::string> viewLog;
  ViewMakerScope views{&viewLog};
  auto open = allocWithDedicatedZone<Document>();
  open->setDocumentName("open");
  open->spawnView();
  // This job writes to the same recorder as the batch step, which is what lets their positions be
  // compared below.
  auto job = std::make_shared<RecordingEngine>(recorder, "interactive", 1, true);
  open->addJob(job);
  ASSERT_TRUE(recorder.waitFor("interactive start"));

  auto d = queued(tiff("a.tiff"), "Q");
  d->addEngineData(step("late", "invert"));
  d->launchBatch();
  // Checked straight after the launch, with the interactive job still held: the document is queued
  // and has not begun.
  EXPECT_EQ(Scheduler::sharedInstance().queuedDocuments().size(), 1u);
  EXPECT_FALSE(d->isRunning());
  job->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return died("Q"); }, kBatchCloseMs));  // at a later check
  EXPECT_TRUE(recorder.has("late end"));
  EXPECT_GT(recorder.indexOf("late start"), recorder.indexOf("interactive postEndMainThread"));
  // This document did not come from queued(), so TearDown does not close it.
  open->close();
}

// Several files, two operations and a save each: one file at a time on the
// batch thread, in queue order, while an open document's job still runs on
// a worker; every result is written and reads back as computed.
TEST_F(BatchDocumentTest, AQueueOfFilesIsProcessedOneAtATimeAndEachResultIsSaved) {
  std::vector<std::string> viewLog;
  ViewMakerScope views{&viewLog};
  const std::string out = folder + "/results";
  std::filesystem::create_directories(out);
  const int files = 3;
  std::vector<std::shared_ptr<QueueDocument>> documents;
  for (int i = 0; i < files; ++i) {
    const std::string n = std::to_string(i);
    auto d = queued(tiff("image" + n + ".tif"), "D" + n);
    // Gating the first step of the first file gives time to launch all three and look at the queue
    // before any progress is made.
    d->addEngineData(step("d" + n + "-invert", "invert", 0, i == 0));
    // Amounts 10, 20 and 30 differ by file, so a result saved under the wrong name has the wrong
    // reds.
    d->addEngineData(step("d" + n + "-shift", "shift", 10 * (i + 1)));
    d->addEngineData(saveInto(out));
    documents.push_back(d);
  }
  for (auto& d : documents) d->launchBatch();
  ASSERT_TRUE(recorder.waitFor("d0-invert start"));
  EXPECT_EQ(Scheduler::sharedInstance().runningDocuments().size(), 1u);
  EXPECT_EQ(Scheduler::sharedInstance().queuedDocuments().size(), size_t(files - 1));

  // An open document's job meanwhile: it runs on a worker while the first
  // batch job is held.
  auto open = allocWithDedicatedZone<Document>();
  open->setDocumentName("open");
  open->spawnView();
  notifications.watch(static_cast<const Document*>(open.get()), "open");
  // A separate recorder keeps the interactive job's entries out of the batch sequence compared
  // later.
  Recorder interactive;
  auto job = std::make_shared<RecordingEngine>(interactive, "interactive", 1);
  open->addJob(job);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return count("open DocumentIdle") == 1; }));
  // The open document is already idle while the batch step has not ended, which proves that the
  // two jobs overlapped.
  EXPECT_FALSE(recorder.has("d0-invert end"));
  EXPECT_NE(job->workerId(), BatchLog::shared().threadOf("d0-invert"));

  BatchLog::shared().allow("d0-invert");
  // The time limit applies to each document in turn, not to the whole queue.
  for (int i = 0; i < files; ++i)
    ASSERT_TRUE(MainLoop::waitUntil([&] { return died("D" + std::to_string(i)); }, kBatchCloseMs)) << "D" << i;

  std::vector<std::string> order;
  // Keeps the pixel steps' "start" and "end" entries and drops others, such as "d0-invert undo
  // levels 1".
  for (const auto& e : recorder.events())
    if (e.rfind("d", 0) == 0 && (e.ends_with(" start") || e.ends_with(" end"))) order.push_back(e);
  std::vector<std::string> expected;
  for (int i = 0; i < files; ++i)
    for (const char* op : {"-invert", "-shift"}) {
      const std::string tag = "d" + std::to_string(i) + op;
      expected.push_back(tag + " start");
      expected.push_back(tag + " end");
      EXPECT_EQ(BatchLog::shared().threadOf(tag), BatchLog::shared().threadOf("d0-invert")) << tag;
    }
  EXPECT_EQ(order, expected);  // never two at once, documents in queue order

  for (int i = 0; i < files; ++i) {
    const std::string n = std::to_string(i);
    SCOPED_TRACE(n);
    EXPECT_TRUE(died("D" + n));
    EXPECT_FALSE(documents[i]->isCancelled());
    EXPECT_TRUE(documents[i]->undoHistory().undoLevels().empty());
    const std::string saved = out + "/image" + n + ".ovdoc";
    // Reads the result into a new document, so the pixels compared come from the saved file and
    // not from memory.
    auto back = allocWithDedicatedZone<Document>();
    ASSERT_TRUE(back->setupFromFile(saved));
    const auto layers = back->pureLayerSet();
    ASSERT_EQ(layers.size(), 1u);
    const auto pixels = rows(*layers[0]->bitmap());
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const RGBAPixel s = sourcePixel(x, y);
        const RGBAPixel& p = pixels[size_t(y) * kWidth + x];
        // Wraps as the engine does: for the first file, pixel (0, 0) goes from 0 to 255 and then
        // 265, stored as 9, while pixel (5, 3) goes from 103 to 152 to 162.
        EXPECT_EQ(p.r, uint8_t(255 - s.r + 10 * (i + 1))) << x << "," << y;
        EXPECT_EQ(p.g, uint8_t(255 - s.g));
        EXPECT_EQ(p.b, uint8_t(255 - s.b));
        EXPECT_EQ(p.a, 255);
      }
  }
  open->close();
}

}  // namespace
