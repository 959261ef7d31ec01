#pragma once
// Worker threads hand calls to the main thread's event loop through this
// channel. It stays inside the process: nothing is published under a name.
//
// Calls run one at a time between events, in the order they were handed in
// (each worker's calls in its own order), also while the main thread runs a
// nested event loop. A call made on the main thread itself runs at once.
// A worker must not wait while the main thread waits for that worker.
#include <deque>
#include <functional>
#include <mutex>
#include <memory>

class QObject;

class MainThreadChannel {
 public:
  // Needs the application object; the channel belongs to its thread.
  MainThreadChannel();
  ~MainThreadChannel();
  MainThreadChannel(const MainThreadChannel&) = delete;
  MainThreadChannel& operator=(const MainThreadChannel&) = delete;

  // Made on first use; the application makes it on the main thread at start-up.
  static MainThreadChannel& shared();

  static bool isMainThread();

  // One-way: queues the call and returns.
  void perform(std::function<void()> call);
  // Returns once the call has run on the main thread; an exception it throws
  // is thrown again here. False when the call never ran because the channel
  // or the application went away first.
  bool performAndWait(std::function<void()> call);

  // Drops the calls not yet run, releasing their waiters with false; done
  // when the application object goes away.
  void dropPendingCalls();
  size_t pendingCalls();

 private:
  void enqueue(std::function<void()> call);
  void drain();

  std::unique_ptr<QObject> receiver_;
  // Our own queue: a call that runs a nested loop (a modal panel) must not
  // hold up the calls queued behind it, and Qt delivers posted events that
  // were already waiting only after the nested loop ends. So each call
  // that leaves others waiting posts a fresh wake-up first.
  std::mutex queueLock_;
  std::deque<std::function<void()>> queue_;
};
