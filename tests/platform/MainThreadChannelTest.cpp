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

TEST(MainThreadChannel, WaitingWorkersAreServedInsideNestedLoops) {
  auto& channel = MainThreadChannel::shared();
  std::atomic<bool> released{false}, nestedDone{false}, waiterDone{false};
  std::thread first([&] {
    // Runs a nested loop on the main thread until the second worker's call has run.
    channel.perform([&] {
      runMainLoopUntil([&] { return released.load(); });
      nestedDone = true;
    });
  });
  first.join();
  std::thread second([&] {
    channel.performAndWait([&] { released = true; });
    waiterDone = true;
  });
  ASSERT_TRUE(runMainLoopUntil([&] { return nestedDone && waiterDone; }));
  second.join();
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

namespace {
// Swallows the next queued call delivered on the main thread, as happens to
// calls still queued when their receiver or the application goes away.
struct DropQueuedCall : QObject {
  std::atomic<bool> dropped{false};
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MetaCall || dropped) return false;
    dropped = true;
    return true;
  }
};
}  // namespace

TEST(MainThreadChannel, ACallDroppedUnrunReleasesItsWaiter) {
  auto& channel = MainThreadChannel::shared();
  DropQueuedCall filter;
  QCoreApplication::instance()->installEventFilter(&filter);
  std::atomic<bool> ran{false}, done{false};
  bool answered = true;
  std::thread worker([&] {
    answered = channel.performAndWait([&] { ran = true; });
    done = true;
  });
  const bool finished = runMainLoopUntil([&] { return done.load(); });
  QCoreApplication::instance()->removeEventFilter(&filter);
  if (!finished) {
    ADD_FAILURE() << "the waiter was never released";
    worker.detach();  // it waits forever; leave it rather than hang the test
    return;
  }
  worker.join();
  EXPECT_TRUE(filter.dropped);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(answered);
}
