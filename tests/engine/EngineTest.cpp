// The engine's own state: stamps and titles, ordering, the pause gate and
// its snapshot.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/JobTestSupport.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/ThreadState.h"
#include "kit/MemoryManagement.h"

namespace {

// Stamps are handed out at construction, so the two engines must be built directly after each
// other for the difference of 1 to hold.
TEST(Engine, StampsCountUpAndDefaultTitlesNumberFromOne) {
  Engine first, second;
  EXPECT_EQ(second.uniqueStamp(), first.uniqueStamp() + 1);
  // The title shows the stamp plus one: stamp 0 gives "Engine #1". The description further down
  // shows the stamp itself.
  EXPECT_EQ(first.title(), "Engine #" + std::to_string(first.uniqueStamp() + 1));
  EXPECT_EQ(second.title(), "Engine #" + std::to_string(second.uniqueStamp() + 1));
  second.setTitle(std::nullopt);
  EXPECT_EQ(second.title(), "Engine #" + std::to_string(second.uniqueStamp() + 1));
  second.setTitle("Blur");
  EXPECT_EQ(second.title(), "Blur");
  EXPECT_NE(first.description().find("ID " + std::to_string(first.uniqueStamp())), std::string::npos);
}

TEST(Engine, TitleFromEngineData) {
  EngineData titled;
  titled.setTitle("Sharpen");
  // A title in the data wins over the numbered one, which returns when the data has none.
  EXPECT_EQ(Engine(titled).title(), "Sharpen");
  EngineData untitled;
  Engine e(untitled);
  EXPECT_EQ(e.title(), "Engine #" + std::to_string(e.uniqueStamp() + 1));
}

TEST(Engine, FreshEngineState) {
  Engine e;
  EXPECT_EQ(e.returnCode(), 1);
  EXPECT_EQ(e.priority(), 50);
  EXPECT_EQ(e.progress(), 0.0);
  EXPECT_FALSE(e.isPaused() || e.isAborted() || e.isNice() || e.isBatch() || e.isExcluded() || e.isSuspended() ||
               e.isClean());
}

TEST(Engine, CompareOrdersByPriorityThenAge) {
  Engine olderBatch;
  // Lower numbers come first: 100 sorts behind the default 50 even though this engine is older.
  olderBatch.setPriority(100);
  Engine newerInteractive;
  EXPECT_LT(newerInteractive.compare(olderBatch), 0);
  EXPECT_GT(olderBatch.compare(newerInteractive), 0);
  Engine older, newer;
  // With equal priorities the engine built first goes first, and only comparing an engine with
  // itself gives 0.
  EXPECT_LT(older.compare(newer), 0);
  EXPECT_GT(newer.compare(older), 0);
  EXPECT_EQ(older.compare(older), 0);
}

TEST(Engine, PauseAndResumeAreIdempotentAndResumingReleasesAWaitingWorker) {
  Engine e;
  e.setIsPaused(false);  // resuming a running job leaves it running
  EXPECT_FALSE(e.isPaused());
  e.waitPause();  // not paused: passes at once
  e.setIsPaused(true);
  // Pausing twice must not count twice, since a single resume below has to release the worker.
  e.setIsPaused(true);
  EXPECT_TRUE(e.isPaused());
  jobtest::Recorder recorder;
  std::thread worker([&] {
    recorder.record("waiting");
    e.waitPause();
    recorder.record("released");
  });
  // Once "waiting" is recorded the worker can get no further than the gate, so "released" cannot
  // appear before the resume.
  ASSERT_TRUE(recorder.waitFor("waiting"));
  EXPECT_FALSE(recorder.has("released"));
  e.setIsPaused(false);
  // If the resume failed to wake the worker, this join would hang instead of a check failing.
  worker.join();
  EXPECT_TRUE(recorder.has("released"));
}

TEST(Engine, WorkerHooksSetRunningAndProgressAndTheSnapshotShowsThem) {
  auto document = allocWithDedicatedZone<Document>();
  document->setDocumentName("/tmp/pic.tiff");
  Engine e;
  e.setDocument(document.get());
  e.setIsNice(true);
  // The hooks are called directly on the test's thread, in the order a worker would run them, so
  // no job has to be started.
  e.preLaunchExecThread();
  auto state = e.threadState();
  EXPECT_TRUE(state->active);
  EXPECT_TRUE(state->running);
  EXPECT_EQ(state->progress, 0.0);
  EXPECT_EQ(state->docName, "/tmp/pic.tiff");
  EXPECT_TRUE(state->nice);
  EXPECT_TRUE(state->abortable && state->pauseable);
  EXPECT_FALSE(state->isAction);
  EXPECT_EQ(state->engine, &e);
  e.setIsPaused(true);
  EXPECT_FALSE(e.threadState()->running);  // paused: active but not running
  EXPECT_TRUE(e.threadState()->active);
  e.abortEngine();
  EXPECT_TRUE(e.threadState()->abort);
  // Ending the run clears active and sets the progress to 1.0, even for an aborted engine.
  e.postEndExecThread();
  EXPECT_FALSE(e.threadState()->active);
  EXPECT_EQ(e.threadState()->progress, 1.0);
  // Each call refreshes the same object, so a snapshot kept from earlier shows the newer state.
  // Compare its fields before asking again.
  EXPECT_EQ(e.threadState().get(), state.get());  // one snapshot, refreshed
}

TEST(ThreadState, ComparesByDocumentNameThenStamp) {
  ThreadState a, b;
  a.docName = "alpha";
  b.docName = "beta";
  // The names decide first; stamps count only once both names are "alpha", and then 7 goes before
  // 9.
  EXPECT_LT(a.compare(b), 0);
  b.docName = "alpha";
  a.uniqueStamp = 7;
  b.uniqueStamp = 9;
  EXPECT_LT(a.compare(b), 0);
  EXPECT_GT(b.compare(a), 0);
}

}  // namespace
