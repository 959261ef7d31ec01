// The pool's scheduling: one document's jobs in order, documents side by
// side, the batch thread, background jobs, and stopping. Each test has a
// pool of its own; jobs record their start and end.
#include "engine/jobs/ThreadPool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "engine/JobTestSupport.h"
#include "kit/MemoryManagement.h"
#include "platform/ThreadPriority.h"

using jobtest::MainLoop;
using jobtest::Recorder;
using jobtest::RecordingEngine;

namespace {

class ThreadPoolTest : public ::testing::Test {
 protected:
  // Documents are registered with this test's pool by raw pointer, so the vector has to keep them
  // alive as long as jobs may refer to them.
  std::shared_ptr<Document> newDocument(const std::string& name) {
    auto document = allocWithDedicatedZone<Document>();
    document->setDocumentName(name);
    // A job added for an owner without a list is dropped, so this has to come before the first
    // addJob.
    pool.createJobListFor(document.get());
    documents.push_back(document);
    return document;
  }
  // By default a job has one row and runs straight through. A gated job waits for a permit from
  // allow() before each row, which lets a test hold it at a known point.
  std::shared_ptr<RecordingEngine> job(Document& document, const std::string& name, int rows = 1,
                                       bool gated = false) {
    auto engine = std::make_shared<RecordingEngine>(recorder, name, rows, gated);
    engine->setDocument(&document);
    return engine;
  }
  // An owner whose list is gone counts as not busy, so the threads are asked as well.
  bool allIdle() const {
    for (const auto& d : documents)
      if (pool.isOwnerBusy(d.get())) return false;
    return pool.busyThreads() == 0;
  }
  // Many tests end by giving the last permits and return without waiting. The main loop has to
  // keep turning here, since the jobs' closing hooks run on the main thread.
  void TearDown() override { ASSERT_TRUE(MainLoop::waitUntil([&] { return allIdle(); })); }

  Recorder recorder;
  ThreadPool pool;  // after the recorder: its threads go first
  // Declared last and so destroyed first, before the pool. That is why TearDown must see the pool
  // idle.
  std::vector<std::shared_ptr<Document>> documents;
};

TEST_F(ThreadPoolTest, JobsOfOneDocumentRunOneAfterTheOtherInOrder) {
  // Four threads would be enough to run all four jobs at once, so the order seen comes from the
  // document's list and not from a lack of workers.
  pool.setThreadLimit(4);
  auto doc = newDocument("a");
  std::vector<std::shared_ptr<RecordingEngine>> jobs;
  for (int i = 0; i < 4; ++i) {
    jobs.push_back(job(*doc, "j" + std::to_string(i), 3));
    pool.addJob(jobs.back(), doc.get());
  }
  ASSERT_TRUE(MainLoop::waitUntil([&] { return !pool.isOwnerBusy(doc.get()); }));
  // Seven events for each of four jobs give 28 in a fixed order. Comparing the full list rules out
  // any overlap, even a launch hook that runs before the previous job's end.
  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) {
    const std::string n = "j" + std::to_string(i);
    for (const char* step : {" preLaunchMainThread", " start", " row 0", " row 1", " row 2", " end", " postEndMainThread"})
      expected.push_back(n + step);
  }
  EXPECT_EQ(recorder.events(), expected);
}

TEST_F(ThreadPoolTest, JobsOfTwoDocumentsRunAtTheSameTimeOnTwoWorkers) {
  auto a = newDocument("a"), b = newDocument("b");
  // Both jobs are gated, so neither can end before the other starts. Run one after the other, the
  // second start would never come and the wait would fail.
  auto ja = job(*a, "a", 1, true), jb = job(*b, "b", 1, true);
  pool.addJob(ja, a.get());
  pool.addJob(jb, b.get());
  // Both have started while neither may finish: they run side by side.
  ASSERT_TRUE(recorder.waitFor("a start"));
  ASSERT_TRUE(recorder.waitFor("b start"));
  EXPECT_EQ(pool.busyThreads(), 2);
  EXPECT_NE(ja->workerId(), jb->workerId());
  ja->allow();
  jb->allow();
}

TEST_F(ThreadPoolTest, AThirdDocumentWaitsForTheFirstFreedThread) {
  auto a = newDocument("a"), b = newDocument("b"), c = newDocument("c");
  // No limit is set, so the pool's default of two workers applies and the third document finds
  // none free.
  auto ja = job(*a, "a", 1, true), jb = job(*b, "b", 1, true), jc = job(*c, "c", 1, true);
  pool.addJob(ja, a.get());
  pool.addJob(jb, b.get());
  pool.addJob(jc, c.get());
  ASSERT_TRUE(recorder.waitFor("a start"));
  ASSERT_TRUE(recorder.waitFor("b start"));
  // The launch hook on the main thread is the first sign of a job being started, so its absence
  // shows that c has not been given a thread.
  EXPECT_FALSE(recorder.has("c preLaunchMainThread"));
  ja->allow();
  ASSERT_TRUE(recorder.waitFor("c start"));
  // Only a has been let go, so the freed thread must be a's. Reusing it also keeps the thread
  // count at two.
  EXPECT_EQ(jc->workerId(), ja->workerId());
  EXPECT_EQ(pool.threads(), 2);
  jb->allow();
  jc->allow();
}

TEST_F(ThreadPoolTest, BatchJobsRunOneAtATimeOnTheirOwnThread) {
  pool.setThreadLimit(1);
  auto a = newDocument("a"), b = newDocument("b"), c = newDocument("c");
  auto b1 = job(*a, "batch1", 2), b2 = job(*b, "batch2", 2), normal = job(*c, "normal", 1, true);
  for (auto& e : {b1, b2}) {
    e->setIsBatch(true);
    e->setPriority(100);
  }
  // The normal job takes the single worker before the batch jobs arrive, and they still finish
  // beside it. What pauses a batch job is interactive work added after it, as the next test shows.
  pool.addJob(normal, c.get());
  ASSERT_TRUE(recorder.waitFor("normal start"));
  pool.addJob(b1, a.get());
  pool.addJob(b2, b.get());
  // The batch thread comes on top of the limit of one worker.
  ASSERT_TRUE(recorder.waitFor("batch2 end"));
  normal->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return allIdle(); }));
  // The two batch jobs belong to different documents, so their order comes from the single batch
  // thread and not from a document's list.
  EXPECT_LT(recorder.indexOf("batch1 end"), recorder.indexOf("batch2 start"));
  EXPECT_EQ(b1->workerId(), b2->workerId());
  EXPECT_NE(b1->workerId(), normal->workerId());
  // The batch thread is not part of this count.
  EXPECT_EQ(pool.threads(), 1);
}

TEST_F(ThreadPoolTest, InteractiveWorkPausesTheBatchJobUntilItIsAloneAgain) {
  auto a = newDocument("a"), b = newDocument("b");
  auto batch = job(*a, "batch", 3, true), normal = job(*b, "normal", 1, true);
  batch->setIsBatch(true);
  batch->setPriority(100);
  pool.addJob(batch, a.get());
  ASSERT_TRUE(recorder.waitFor("batch start"));
  EXPECT_FALSE(batch->isPaused());
  pool.addJob(normal, b.get());
  // The flag is set within addJob and can be checked at once. The worker notices it later, when it
  // next comes to a row.
  EXPECT_TRUE(batch->isPaused());
  // The worker is held at its gate and cannot see the pause. The permit takes it past the gate to
  // the pause check, which comes before the row is done, so the count stays at zero.
  batch->allow();
  ASSERT_TRUE(recorder.waitFor("batch paused"));
  EXPECT_EQ(batch->rowsDone(), 0);
  normal->allow();
  ASSERT_TRUE(recorder.waitFor("batch resumed"));
  EXPECT_FALSE(batch->isPaused());
  // The permit given during the pause still counts: it pays for the first row after resuming, and
  // two more make up the three rows.
  batch->allow(2);
  ASSERT_TRUE(recorder.waitFor("batch end"));
  EXPECT_EQ(batch->rowsDone(), 3);
}

TEST_F(ThreadPoolTest, NiceJobsPauseWhileANormalJobRuns) {
  auto a = newDocument("a"), b = newDocument("b"), c = newDocument("c");
  auto nice1 = job(*a, "nice1", 2, true), nice2 = job(*b, "nice2", 2, true), normal = job(*c, "normal", 1, true);
  nice1->setIsNice(true);
  nice2->setIsNice(true);
  // Three threads give each job its own, so a background job that stands still is paused and not
  // waiting for a worker.
  pool.setThreadLimit(3);
  pool.addJob(nice1, a.get());
  ASSERT_TRUE(recorder.waitFor("nice1 start"));
  EXPECT_FALSE(nice1->isPaused());  // alone, a background job runs
  pool.addJob(nice2, b.get());
  ASSERT_TRUE(recorder.waitFor("nice2 start"));
  pool.addJob(normal, c.get());
  EXPECT_TRUE(nice1->isPaused());
  EXPECT_TRUE(nice2->isPaused());
  nice1->allow();
  nice2->allow();
  ASSERT_TRUE(recorder.waitFor("nice1 paused"));
  ASSERT_TRUE(recorder.waitFor("nice2 paused"));
  // The normal job ends: of the paused background jobs the first by age resumes.
  normal->allow();
  ASSERT_TRUE(recorder.waitFor("nice1 resumed"));
  // nice1 has used its one permit and cannot end before the next, so this check cannot race with
  // the resuming of nice2.
  EXPECT_TRUE(nice2->isPaused());
  nice1->allow();
  ASSERT_TRUE(recorder.waitFor("nice1 end"));
  // nice1's end leaves nice2 alone and paused: it resumes.
  ASSERT_TRUE(recorder.waitFor("nice2 resumed"));
  nice2->allow();
}

TEST_F(ThreadPoolTest, PauseResumeAndAbortTakeEffectBetweenRows) {
  auto doc = newDocument("a");
  auto engine = job(*doc, "j", 10, true);
  const int stamp = engine->uniqueStamp();
  pool.addJob(engine, doc.get());
  // Three permits bring the job through rows 0 to 2 and leave it at the gate of row 3, where the
  // pause is set.
  engine->allow(3);
  ASSERT_TRUE(recorder.waitFor("j row 2"));
  pool.pauseEngineWithUniqueStamp(stamp);
  pool.pauseEngineWithUniqueStamp(stamp);  // pausing twice changes nothing
  // The permit moves the worker from the gate to the pause check with three rows done. It is not
  // lost: after resuming, row 3 runs without another call to allow().
  engine->allow();
  ASSERT_TRUE(recorder.waitFor("j paused"));
  EXPECT_EQ(engine->rowsDone(), 3);
  pool.resumeEngineWithUniqueStamp(stamp);
  ASSERT_TRUE(recorder.waitFor("j row 3"));
  pool.abortEngineWithUniqueStamp(stamp);
  // The abort is set while the worker waits at the gate of row 4, so it needs a permit to get
  // there and see it. Row 4 is not done, and the closing hooks still run.
  engine->allow();
  ASSERT_TRUE(recorder.waitFor("j postEndMainThread"));
  EXPECT_TRUE(recorder.has("j aborted"));
  EXPECT_EQ(engine->rowsDone(), 4);
}

TEST_F(ThreadPoolTest, AbortReleasesAPausedJob) {
  auto doc = newDocument("a");
  auto engine = job(*doc, "j", 5, true);
  pool.addJob(engine, doc.get());
  ASSERT_TRUE(recorder.waitFor("j start"));
  pool.pauseEngineWithUniqueStamp(engine->uniqueStamp());
  engine->allow();
  ASSERT_TRUE(recorder.waitFor("j paused"));
  // No resume is given. The abort alone must wake the paused worker, or the job would hold its
  // thread for good.
  pool.abortEngineWithUniqueStamp(engine->uniqueStamp());
  ASSERT_TRUE(recorder.waitFor("j postEndMainThread"));
  EXPECT_EQ(engine->rowsDone(), 0);
}

TEST_F(ThreadPoolTest, StoppingAReadyJobLetsTheNextJobOfItsDocumentGo) {
  pool.setThreadLimit(1);
  auto a = newDocument("a"), b = newDocument("b");
  auto blocker = job(*a, "blocker", 1, true);
  auto first = job(*b, "first"), second = job(*b, "second");
  pool.addJob(blocker, a.get());
  ASSERT_TRUE(recorder.waitFor("blocker start"));
  pool.addJob(first, b.get());   // ready: no free thread
  pool.addJob(second, b.get());  // waiting behind it
  // The job has not started, so it is taken off the queue and none of its hooks run. The one
  // behind it moves up, which keeps the document busy.
  pool.abortEngineWithUniqueStamp(first->uniqueStamp());
  EXPECT_TRUE(pool.isOwnerBusy(b.get()));
  blocker->allow();
  ASSERT_TRUE(recorder.waitFor("second postEndMainThread"));
  EXPECT_FALSE(recorder.has("first preLaunchMainThread"));
  EXPECT_FALSE(recorder.has("first postEndMainThread"));
}

TEST_F(ThreadPoolTest, StopAllJobsOfAnOwnerRemovesTheWaitingOnesAndAbortsTheRunningOne) {
  auto doc = newDocument("a");
  auto head = job(*doc, "head", 3, true), next = job(*doc, "next"), last = job(*doc, "last");
  for (auto& e : {head, next, last}) pool.addJob(e, doc.get());
  ASSERT_TRUE(recorder.waitFor("head start"));
  // The waiting jobs go at once, while the running one is only marked. It ends after the next
  // permit lets its worker see the abort.
  pool.stopAllJobsForOwner(doc.get());
  head->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return !pool.isOwnerBusy(doc.get()); }));
  EXPECT_TRUE(recorder.has("head aborted"));
  EXPECT_FALSE(recorder.has("next preLaunchMainThread"));
  EXPECT_FALSE(recorder.has("last preLaunchMainThread"));
}

TEST_F(ThreadPoolTest, ADestroyedListStaysUntilItsJobsHaveEnded) {
  auto doc = newDocument("a");
  auto first = job(*doc, "first", 1, true), second = job(*doc, "second");
  pool.addJob(first, doc.get());
  pool.addJob(second, doc.get());
  ASSERT_TRUE(recorder.waitFor("first start"));
  // Called with one job running and one waiting. Both still run to their end, so destroying a list
  // is not a way to stop its jobs.
  pool.destroyJobListFor(doc.get());
  first->allow();
  ASSERT_TRUE(recorder.waitFor("second postEndMainThread"));
  EXPECT_TRUE(recorder.has("first postEndMainThread"));
  // Seeing the second job's closing hook is not enough; the thread must also be free before the
  // list can be taken as gone.
  ASSERT_TRUE(MainLoop::waitUntil([&] { return pool.busyThreads() == 0; }));
  // The list is gone now: a new job finds none.
  pool.addJob(job(*doc, "late"), doc.get());
  EXPECT_FALSE(pool.isOwnerBusy(doc.get()));
  EXPECT_FALSE(recorder.has("late preLaunchMainThread"));
}

TEST_F(ThreadPoolTest, AJobForAnOwnerWithoutAListIsNotQueued) {
  auto doc = allocWithDedicatedZone<Document>();  // no list in this pool
  pool.addJob(job(*doc, "j"), doc.get());
  EXPECT_FALSE(pool.isOwnerBusy(doc.get()));
  EXPECT_TRUE(pool.listThreadStates().empty());
}

TEST_F(ThreadPoolTest, SuspendAndReleaseResumeExactlyTheJobsSuspended) {
  auto a = newDocument("a"), b = newDocument("b");
  auto userPaused = job(*a, "user", 1, true), running = job(*b, "running", 1, true);
  pool.addJob(userPaused, a.get());
  pool.addJob(running, b.get());
  ASSERT_TRUE(recorder.waitFor("user start"));
  ASSERT_TRUE(recorder.waitFor("running start"));
  // Paused by its stamp before the suspension, so the pool must not count this job among those it
  // suspended.
  pool.pauseEngineWithUniqueStamp(userPaused->uniqueStamp());
  pool.suspendAllLocalEngines();
  EXPECT_TRUE(pool.hasSuspendedLocalEngines());
  EXPECT_TRUE(running->isPaused());
  pool.releaseSuspendedEngines();
  EXPECT_FALSE(pool.hasSuspendedLocalEngines());
  EXPECT_FALSE(running->isPaused());
  EXPECT_TRUE(userPaused->isPaused());
  // The release has left this job paused, so it needs its own resume. Without it the permit would
  // not let the job end and TearDown would fail.
  pool.resumeEngineWithUniqueStamp(userPaused->uniqueStamp());
  userPaused->allow();
  running->allow();
}

TEST_F(ThreadPoolTest, SnapshotsListRunningThenReadyThenWaitingJobsWithoutExcludedOnes) {
  pool.setThreadLimit(1);
  auto a = newDocument("a"), b = newDocument("b");
  auto run = job(*a, "run", 1, true), behind = job(*a, "behind"), ready = job(*b, "ready"), hidden = job(*b, "hidden");
  hidden->setIsExcluded(true);
  // With one worker, run is active, ready heads its list but lacks a thread, and behind waits for
  // run. It is added before ready yet listed after it, so the snapshot orders by state and not by
  // age.
  pool.addJob(run, a.get());
  pool.addJob(behind, a.get());
  pool.addJob(ready, b.get());
  pool.addJob(hidden, b.get());
  ASSERT_TRUE(recorder.waitFor("run start"));
  const auto states = pool.listThreadStates();
  // Four jobs were added, but the excluded one is left out of the snapshot.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]->engine, run.get());
  EXPECT_TRUE(states[0]->active);
  EXPECT_TRUE(states[0]->running);
  EXPECT_EQ(states[0]->docName, "a");
  EXPECT_EQ(states[1]->engine, ready.get());
  EXPECT_EQ(states[2]->engine, behind.get());
  EXPECT_FALSE(states[2]->active);
  run->allow();
}

TEST_F(ThreadPoolTest, BackgroundFlagOfARunningJobAppliesAtOnce) {
  auto a = newDocument("a"), b = newDocument("b");
  auto one = job(*a, "one", 1, true), two = job(*b, "two", 1, true);
  pool.addJob(one, a.get());
  pool.addJob(two, b.get());
  ASSERT_TRUE(recorder.waitFor("two start"));
  // Made a background job while a normal one runs, the job is paused within the call, just as if
  // it had been added that way.
  pool.setEngineWithUniqueStamp(one->uniqueStamp(), true);
  EXPECT_TRUE(one->isNice());
  EXPECT_TRUE(one->isPaused());
  pool.setEngineWithUniqueStamp(one->uniqueStamp(), false);
  EXPECT_FALSE(one->isNice());
  two->allow();
  ASSERT_TRUE(recorder.waitFor("two postEndMainThread"));
  // Paused as a background job, it stays paused once it is a normal job again.
  EXPECT_TRUE(one->isPaused());
  // The end of the other job does not wake it, because it is no longer a background job. An
  // explicit resume is needed before the permit can help.
  pool.resumeEngineWithUniqueStamp(one->uniqueStamp());
  one->allow();
}

}  // namespace

namespace {
// Records the niceness its worker runs at.
class PriorityProbe : public RecordingEngine {
 public:
  using RecordingEngine::RecordingEngine;
  // Read inside runEngine because this runs on the worker. On Linux niceness belongs to the
  // thread, so its thread id is passed and not that of the process.
  void runEngine() override {
    errno = 0;
    nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    priority = currentThreadPriority();
    RecordingEngine::runEngine();
  }
  // Atomic because a worker writes them and the test thread reads them. The start value lies
  // outside the niceness range of -20 to 19, so a probe that never ran cannot match.
  std::atomic<int> nice{-100}, priority{-100};
};
}  // namespace

TEST_F(ThreadPoolTest, InteractiveJobsKeepTheInterfacePriorityAndBatchJobsYield) {
  errno = 0;
  // The expected value is measured and not taken as 0, since the tests may themselves have been
  // started with another niceness.
  const int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  auto a = newDocument("a"), b = newDocument("b");
  auto normal = std::make_shared<PriorityProbe>(recorder, "normal");
  auto batch = std::make_shared<PriorityProbe>(recorder, "batch");
  normal->setDocument(a.get());
  batch->setDocument(b.get());
  batch->setIsBatch(true);
  batch->setPriority(100);
  pool.addJob(normal, a.get());
  pool.addJob(batch, b.get());
  ASSERT_TRUE(MainLoop::waitUntil([&] { return allIdle(); }));
  // A job the user waits for is not starved by other programs on its core.
  EXPECT_EQ(normal->nice, mainNice);
  // 19 is the weakest niceness on Linux, so batch work gives way to nearly everything else on its
  // core.
  EXPECT_EQ(batch->nice, 19);
  EXPECT_EQ(batch->priority, 0);
  // Only the workers: the interface keeps its own.
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), mainNice);
}
