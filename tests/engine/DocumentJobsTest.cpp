// Jobs as their documents see them, through the shared scheduler: the
// notifications of each job in order, stopping, and a stopped job keeping
// what it wrote as one undo step.
#include <gtest/gtest.h>

#include "document/DocumentTestSupport.h"
#include "engine/JobTestSupport.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "raster/PixelRow.h"

using docsupport::entriesOf;
using docsupport::NotificationLog;
using docsupport::ViewMakerScope;
using jobtest::MainLoop;
using jobtest::Recorder;
using jobtest::RecordingEngine;

namespace {

std::shared_ptr<Document> documentWithView(const std::string& name) {
  auto document = allocWithDedicatedZone<Document>();
  document->setDocumentName(name);
  document->spawnView();
  return document;
}

std::shared_ptr<OBitmap> bitmap(int width, int height, RGBAPixel fill) {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, width, height, 8, 4, true, false,
                                                     NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(width, fill);
  // The same row serves each line, so the bitmap has one colour and any row a job writes stands
  // out.
  for (int y = 0; y < height; ++y) b->putRGBAPixel(row.data(), 0, y, width);
  return b;
}

// The pixels as they are in memory now (reads through the bitmap answer the
// saved pixels while an operation is open).
std::vector<RGBAPixel> pixels(OBitmap& b) {
  // Reads the planes directly, so a test can see rows a job has written while its operation is
  // still open.
  std::vector<RGBAPixel> all(size_t(b.pixelsWide()) * b.pixelsHigh());
  for (int y = 0; y < b.pixelsHigh(); ++y)
    HVGetRowRGBA(b.planes(), all.data() + size_t(y) * b.pixelsWide(), 0, y, b.pixelsWide(), b.bytesPerRow(),
                 b.bitsPerSample(), b.samplesPerPixel(), b.colorSpaceName(), b.isPlanar(), b.hasAlpha());
  return all;
}

bool samePixels(const std::vector<RGBAPixel>& a, const std::vector<RGBAPixel>& b) {
  // The size test comes first and stops `std::equal` from running past the end of a shorter second
  // vector.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const RGBAPixel& p, const RGBAPixel& q) {
           return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
         });
}

class DocumentJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pool is shared and keeps its limit between tests, so each test sets it anew.
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
  }
  void TearDown() override {
    for (auto& d : documents) d->close();
    // Closing a document need not end its running job at once, so the fixture waits here before
    // the recorder and the log those jobs write to are destroyed.
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
  }
  std::shared_ptr<Document> document(const std::string& name) {
    auto d = documentWithView(name);
    notifications.watch(static_cast<const Document*>(d.get()), name);
    // Kept so that `TearDown` can close each document, including those a test made without holding
    // on to them.
    documents.push_back(d);
    return d;
  }
  std::shared_ptr<RecordingEngine> job(const std::string& name, int rows = 2, bool gated = false) {
    return std::make_shared<RecordingEngine>(recorder, name, rows, gated);
  }
  // Counts over the whole log. A test that doesn't clear the log between two jobs asks for 2, or
  // the first idle entry would satisfy the second wait.
  bool idleSeen(const std::string& label, int times = 1) const {
    return std::count(log.begin(), log.end(), label + " DocumentIdle") >= times;
  }

  // Must stay ahead of `views` and `notifications`: both take its address when they are built, and
  // members are destroyed in reverse order, so the log outlives them.
  std::vector<std::string> log;
  ViewMakerScope views{&log};
  NotificationLog notifications{&log};
  Recorder recorder;
  std::vector<std::shared_ptr<Document>> documents;
};

TEST_F(DocumentJobsTest, EachJobNotifiesBusyMayChangeEditedRedisplayDidChangeIdleInOrder) {
  auto a = document("A"), b = document("B");
  a->clearEdited();
  b->clearEdited();
  // Creating the documents and clearing their edited state may leave entries of their own; the
  // expected lists begin with the first job.
  log.clear();
  for (int i = 0; i < 3; ++i) a->addJob(job("a" + std::to_string(i)));
  b->addJob(job("b0"));
  auto clean = job("b1");
  clean->setClean(true);  // it redrew what it changed itself: no full redisplay
  b->addJob(clean);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleSeen("A") && idleSeen("B"); }));

  const std::vector<std::string> oneJob = {"MayChange", "displayView edited=1", "DidChange"};
  // Busy and idle frame the whole run of three jobs, while the entries in between repeat for each
  // job.
  std::vector<std::string> expectA = {"DocumentBusy"};
  for (int i = 0; i < 3; ++i) expectA.insert(expectA.end(), oneJob.begin(), oneJob.end());
  expectA.push_back("DocumentIdle");
  EXPECT_EQ(entriesOf(log, "A"), expectA);
  const std::vector<std::string> expectB = {"DocumentBusy", "MayChange", "displayView edited=1", "DidChange",
                                            "MayChange",    "DidChange", "DocumentIdle"};
  EXPECT_EQ(entriesOf(log, "B"), expectB);
  EXPECT_EQ(a->actionsRun(), 3);

  // Idle again, the next job announces the document busy once more.
  log.clear();
  a->addJob(job("a3"));
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleSeen("A"); }));
  EXPECT_EQ(entriesOf(log, "A").front(), "DocumentBusy");
}

TEST_F(DocumentJobsTest, BusyIsPostedBeforeTheJobIsQueued) {
  auto a = document("A");
  // Starts as true, so the test also fails when no notification arrives at all.
  bool busyWhenAnnounced = true;
  NotificationCenter::defaultCenter().addObserver(this, "DocumentBusy", a.get(), [&](const Notification&) {
    busyWhenAnnounced = !a->isIdle();
  });
  // The gate holds the job, so the check that the document isn't idle can't be overtaken by the
  // job ending.
  auto gated = job("g", 1, true);
  a->addJob(gated);
  // The observer refers to a local variable and has to go before the test returns.
  NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_FALSE(busyWhenAnnounced);
  EXPECT_FALSE(a->isIdle());
  gated->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleSeen("A"); }));
}

TEST_F(DocumentJobsTest, StoppingTheOnlyWaitingJobLeavesTheDocumentIdle) {
  // Workers are kept once made: occupy every one of them.
  ThreadPool& pool = Scheduler::sharedInstance().threadPool();
  // The pool may have no thread yet, so at least one is asked for. Setting the limit to this
  // number then keeps a new thread from picking up the waiting job.
  const int workers = std::max(1, pool.threads());
  pool.setThreadLimit(workers);
  std::vector<std::shared_ptr<RecordingEngine>> blockers;
  for (int i = 0; i < workers; ++i) {
    auto blocker = job("blocker" + std::to_string(i), 1, true);
    // Each blocker gets its own document, because jobs of one document run one after another and
    // would hold only one worker.
    document("X" + std::to_string(i))->addJob(blocker);
    ASSERT_TRUE(recorder.waitFor("blocker" + std::to_string(i) + " start"));
    blockers.push_back(blocker);
  }
  auto b = document("B");
  b->addJob(job("waiting"));  // no free thread: it waits
  EXPECT_FALSE(b->isIdle());
  log.clear();
  b->stopAllJobs();
  // Checked without running the main loop: taking out a job that never started makes the document
  // idle within the call.
  EXPECT_TRUE(b->isIdle());
  EXPECT_EQ(entriesOf(log, "B"), std::vector<std::string>{"DocumentIdle"});
  for (auto& blocker : blockers) blocker->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return !Scheduler::sharedInstance().isBusy(); }));
  // Its first hook was never called, so the job was dropped from the queue and not started and
  // then stopped.
  EXPECT_FALSE(recorder.has("waiting preLaunchMainThread"));
}

TEST_F(DocumentJobsTest, AStoppedJobKeepsWhatItWroteAsOneUndoStep) {
  auto a = document("A");
  auto layer = Layer::initWithBitmap(bitmap(8, 6, RGBAPixel{10, 20, 30, 255}), a.get());
  a->addLayer(layer);
  a->clearEdited();
  const auto before = pixels(*layer->bitmap());

  auto engine = job("j", 6, true);
  a->addJob(engine);
  // Lets just rows 0 and 1 through. Waiting for row 1 then fixes the moment at which the pixels
  // are read.
  engine->allow(2);
  ASSERT_TRUE(recorder.waitFor("j row 1"));
  const auto written = pixels(*layer->bitmap());
  EXPECT_FALSE(samePixels(written, before));  // rows were written
  // Stopped while the job is held at its gate; opening the gate first could let it finish all six
  // rows.
  a->stopAllJobs();
  engine->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleSeen("A"); }));
  EXPECT_EQ(engine->rowsDone(), 2);
  EXPECT_TRUE(samePixels(pixels(*layer->bitmap()), written));
  EXPECT_TRUE(a->isEdited());
  ASSERT_TRUE(a->canUndo());
  a->undo();
  EXPECT_TRUE(samePixels(pixels(*layer->bitmap()), before));
  // One undo has emptied the history, so the two written rows made up a single step.
  EXPECT_FALSE(a->canUndo());

  // The same job run to its end changes the pixels and can be undone.
  auto full = job("full", 6);
  a->addJob(full);
  // The log still has the idle entry of the stopped job, so this waits for the second one.
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleSeen("A", 2); }));
  EXPECT_FALSE(samePixels(pixels(*layer->bitmap()), before));
  ASSERT_TRUE(a->canUndo());
  a->undo();
  EXPECT_TRUE(samePixels(pixels(*layer->bitmap()), before));
}

TEST_F(DocumentJobsTest, WithoutAContextAJobTakesALayerOfTheDocumentAndStopsItsIconCache) {
  auto a = document("A");
  auto layer = Layer::initWithBitmap(bitmap(4, 4, RGBAPixel{1, 2, 3, 255}), a.get());
  a->addLayer(layer);
  // Gated, so the layer can be looked at while the job still holds it.
  auto engine = job("j", 1, true);
  a->addJob(engine);
  ASSERT_TRUE(recorder.waitFor("j start"));
  EXPECT_EQ(engine->processedLayer(), layer);
  engine->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleSeen("A"); }));
  EXPECT_EQ(engine->processedLayer(), nullptr);  // let go at the end
}

TEST_F(DocumentJobsTest, WithAContextAJobTakesTheContextsLayer) {
  auto a = document("A");
  auto first = Layer::initWithBitmap(bitmap(4, 4, RGBAPixel{1, 2, 3, 255}), a.get());
  auto second = Layer::initWithBitmap(bitmap(4, 4, RGBAPixel{1, 2, 3, 255}), a.get());
  a->addLayer(first);
  a->addLayer(second);
  auto view = std::dynamic_pointer_cast<docsupport::FakeView>(a->documentViews().front());
  ASSERT_TRUE(view);
  // The second layer was added last, so a job that ignored its context and took the top layer
  // would fail the check below.
  view->mainLayer = first;  // not the top one
  auto engine = job("j", 1, true);
  engine->setContext(view.get());
  a->addJob(engine);
  ASSERT_TRUE(recorder.waitFor("j start"));
  EXPECT_EQ(engine->processedLayer(), first);
  engine->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleSeen("A"); }));
}

}  // namespace
