/*
 * Checks a counting semaphore with real threads: down takes one from the count or waits, up adds
 * one and lets a waiter through. A lost up shows as a join that hangs, not as a failed
 * expectation.
 */
#include "kit/HVSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(HVSemaphore, InitialValueLetsThatManyPassThenWaitsForUp) {
  HVSemaphore sem(2);
  sem.down();
  sem.down();
  std::promise<void> passed;
  std::future<void> done = passed.get_future();
  std::thread waiter([&] {
    sem.down();
    passed.set_value();
  });
  // Still blocked: nothing has gone up.
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // Must come before the join, since the waiter can finish only after it.
  sem.up();
  done.wait();
  waiter.join();
}

TEST(HVSemaphore, EveryUpWakesExactlyOneDown) {
  HVSemaphore sem;
  constexpr int kWorkers = 4, kJobs = 2000;
  std::atomic<int> taken{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&] {
      // 4 workers take 500 each and 2 producers give 1000 each, so ups and downs match at 2000.
      for (int j = 0; j < kJobs / kWorkers; ++j) {
        sem.down();
        ++taken;
      }
    });
  std::vector<std::thread> producers;
  for (int p = 0; p < 2; ++p)
    producers.emplace_back([&] {
      for (int j = 0; j < kJobs / 2; ++j) sem.up();
    });
  for (auto& t : producers) t.join();
  for (auto& t : workers) t.join();
  EXPECT_EQ(taken.load(), kJobs);

  // The counter is back at zero: the next down waits again.
  std::atomic<bool> passed{false};
  std::thread last([&] {
    sem.down();
    passed = true;
  });
  std::this_thread::yield();
  EXPECT_FALSE(passed.load());
  sem.up();
  last.join();
  EXPECT_TRUE(passed.load());
}

}  // namespace
