#include "engine/jobs/Thread.h"

#include <QtGlobal>

#include <exception>

#include "engine/core/Engine.h"
#include "engine/jobs/MainThread.h"
#include "platform/ThreadPriority.h"

Thread::Thread(ThreadPool* pool, bool background) : pool_(pool), background_(background) {
  worker_ = std::thread([this] { getReadySetRun(); });
}

Thread::~Thread() { stop(); }

void Thread::stop() {
  if (!worker_.joinable()) return;
  quit_ = true;
  sammy_.up();
  worker_.join();
}

void Thread::run() {
  engine_.load()->preLaunchMainThread();
  sammy_.up();
}

void Thread::messageMainThread() {
  if (MotherThread* channel = mainThread_) channel->tellSchedulerThreadEnded(this);
}

bool Thread::waitForMainThreadChannel(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> hold(channelLock_);
  return channelConnected_.wait_for(hold, timeout, [this] { return hasMainThreadChannel(); });
}

void Thread::getReadySetRun() {
  // Background work yields to the interface and to the rest of the system;
  // a lowered priority cannot be raised again, so the kind is fixed per thread.
  if (background_) setCurrentThreadPriority(0);
  {
    MotherThread* channel = MainThread::mainThread();
    std::lock_guard<std::mutex> hold(channelLock_);
    mainThread_ = channel;
  }
  channelConnected_.notify_all();
  for (;;) {
    sammy_.down();
    if (quit_) return;
    Engine* engine = engine_;
    const int stamp = engine->uniqueStamp();  // the engine may be gone after the report
    try {
      engine->preLaunchExecThread();
      engine->runEngine();
      engine->postEndExecThread();
    } catch (const std::exception& e) {
      // The job still ends, so its document does not stay busy for ever.
      qWarning("Caught Exception: %s -- in job %d", e.what(), stamp);
      engine->Engine::postEndExecThread();
    } catch (...) {
      qWarning("Caught Exception: unknown -- in job %d", stamp);
      engine->Engine::postEndExecThread();
    }
    try {
      messageMainThread();
    } catch (const std::exception& e) {
      qWarning("Caught Exception: %s -- while ending job %d", e.what(), stamp);
    } catch (...) {
      qWarning("Caught Exception: unknown -- while ending job %d", stamp);
    }
  }
}
