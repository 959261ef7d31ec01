#include "platform/MainThreadChannel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs the main loop until `done` holds (checked after every event), or 10 s.
bool runMainLoopUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  bool timedOut = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(10000, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  if (!done()) loop.exec();
  return !timedOut;
}

}  // namespace

TEST(MainThreadChannel, CallsFromSeveralWorkersRunOnTheMainThreadInTheirOrder) {
  auto& channel = MainThreadChannel::shared();
  const auto mainId = std::this_thread::get_id();
  constexpr int kWorkers = 4, kCalls = 200;
  std::vector<std::pair<int, int>> ran;  // touched on the main thread only
  std::atomic<int> offMain{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      for (int k = 0; k < kCalls; ++k)
        channel.perform([&, w, k] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          ran.emplace_back(w, k);
        });
    });
  ASSERT_TRUE(runMainLoopUntil([&] { return ran.size() == size_t(kWorkers * kCalls); }));
  for (auto& t : workers) t.join();
  EXPECT_EQ(offMain, 0);
  std::vector<int> next(kWorkers, 0);
  for (const auto& [w, k] : ran) {
    EXPECT_EQ(k, next[w]) << "worker " << w;
    next[w] = k + 1;
  }
}

TEST(MainThreadChannel, PerformAndWaitReturnsAfterTheCallHasRun) {
  auto& channel = MainThreadChannel::shared();
  const auto mainId = std::this_thread::get_id();
  int value = 0;  // written on the main thread, read by the worker after the wait
  std::atomic<bool> ranOnMain{false}, sawValue{false}, workerDone{false};
  std::thread worker([&] {
    const bool ran = channel.performAndWait([&] {
      ranOnMain = std::this_thread::get_id() == mainId;
      value = 42;
    });
    sawValue = ran && value == 42;
    workerDone = true;
  });
  ASSERT_TRUE(runMainLoopUntil([&] { return workerDone.load(); }));
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(sawValue);
}

// A call that runs a nested loop on the main thread (a modal panel) must not
// hold up the calls of other workers, whether they were queued before the
// nested loop began or while it runs.
TEST(MainThreadChannel, WaitingWorkersAreServedInsideNestedLoops) {
  for (const bool postWhileNested : {false, true}) {
    SCOPED_TRACE(postWhileNested ? "posted while nested" : "queued before");
    auto& channel = MainThreadChannel::shared();
    std::atomic<bool> nestedRunning{false}, released{false}, nestedDone{false}, waiterDone{false};
    std::thread first([&] {
      channel.perform([&] {
        nestedRunning = true;
        runMainLoopUntil([&] { return released.load(); });
        nestedDone = true;
      });
    });
    first.join();
    std::thread second([&] {
      if (postWhileNested)
        while (!nestedRunning) std::this_thread::yield();
      channel.performAndWait([&] { released = true; });
      waiterDone = true;
    });
    const bool served = runMainLoopUntil([&] { return nestedDone && waiterDone; });
    second.join();
    EXPECT_TRUE(served);
  }
}

TEST(MainThreadChannel, CallsMadeOnTheMainThreadRunAtOnce) {
  auto& channel = MainThreadChannel::shared();
  EXPECT_TRUE(MainThreadChannel::isMainThread());
  int calls = 0;
  channel.perform([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(channel.performAndWait([&] { ++calls; }));
  EXPECT_EQ(calls, 2);
  // A call running on the main thread may hand further calls in, which also run at once.
  channel.performAndWait([&] { channel.performAndWait([&] { ++calls; }); });
  EXPECT_EQ(calls, 3);
}

TEST(MainThreadChannel, ExceptionsReachTheWaitingWorker) {
  auto& channel = MainThreadChannel::shared();
  std::atomic<bool> caught{false}, done{false};
  std::thread worker([&] {
    try {
      channel.performAndWait([] { throw std::runtime_error("main side"); });
    } catch (const std::runtime_error& e) {
      caught = std::string(e.what()) == "main side";
    }
    done = true;
  });
  ASSERT_TRUE(runMainLoopUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(caught);
}

// What happens to calls still queued when the application goes away.
TEST(MainThreadChannel, ACallDroppedUnrunReleasesItsWaiter) {
  auto& channel = MainThreadChannel::shared();
  std::atomic<bool> ran{false}, done{false};
  bool answered = true;
  std::thread worker([&] {
    answered = channel.performAndWait([&] { ran = true; });
    done = true;
  });
  // The main loop is not running, so the call stays queued until it is dropped.
  while (channel.pendingCalls() == 0) std::this_thread::yield();
  channel.dropPendingCalls();
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(answered);
  // Its wake-up finds nothing to run.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}
