#pragma once
// One worker: a platform thread that sleeps on its own counting semaphore,
// runs the three worker hooks of the engine it is handed and reports the end
// of the job to the main thread, waiting until the main thread has finished
// the job's end there.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kit/HVSemaphore.h"

class Engine;
class MotherThread;
class ThreadPool;

class Thread {
 public:
  // Starts the worker at once; it waits for its first job. The pool is null
  // for a preview thread. A background thread (batch jobs, previews) runs
  // at the lowest priority; the others keep the interface's own, so a job the
  // user waits for is not starved by whatever else runs on the machine.
  explicit Thread(ThreadPool* pool, bool background = false);
  // Stops the worker and waits for it; the worker must be idle.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Main thread: the engine's preLaunchMainThread, then wakes the worker.
  void run();

  // The job to run; not owned (the pool holds it while it runs).
  void setEngine(Engine* engine) { engine_ = engine; }
  Engine* engine() const { return engine_; }

  // Not owned. Cleared when the pool goes away first.
  ThreadPool* pool() const { return pool_; }
  void setPool(ThreadPool* pool) { pool_ = pool; }

  // The worker connects its main-thread channel first thing when it starts;
  // until then it cannot report. The wait answers false after the timeout.
  bool hasMainThreadChannel() const { return mainThread_.load() != nullptr; }
  bool waitForMainThreadChannel(std::chrono::milliseconds timeout) const;

 protected:
  // Reports the end of the job through the main-thread channel; returns
  // once the main thread has handled it.
  virtual void messageMainThread();
  // For subclasses' destructors: ends the worker before their own fields go.
  void stop();

  std::atomic<MotherThread*> mainThread_{nullptr};  // set by the worker when it starts

 private:
  void getReadySetRun();

  mutable std::mutex channelLock_;
  mutable std::condition_variable channelConnected_;

  HVSemaphore sammy_;             // one up per job
  std::atomic<Engine*> engine_{nullptr};
  std::atomic<ThreadPool*> pool_;
  std::atomic<bool> quit_{false};
  const bool background_;
  std::thread worker_;  // last: started once everything above exists
};
