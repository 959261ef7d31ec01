#include "engine/jobs/PreviewThread.h"

#include <vector>

#include "document/layers/Layer.h"
#include "engine/core/Engine.h"
#include "engine/jobs/MotherThread.h"
#include "raster/OBitmap.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Threads whose document went away while their request ran. Like every
// worker they are never ended.
std::vector<std::unique_ptr<PreviewThread>>& retiredThreads() {
  static auto* retired = new std::vector<std::unique_ptr<PreviewThread>>;
  return *retired;
}

}  // namespace

PreviewThread::PreviewThread() : Thread(nullptr, true) {}

PreviewThread::~PreviewThread() { stop(); }

void PreviewThread::setEngine(std::shared_ptr<Engine> newEngine, std::shared_ptr<OBitmap> bitmap, Layer* layer) {
  if (!hasMainThreadChannel() || retired_) return;
  {
    Guard hold(ilock_);
    queuedEngine_.reset();
    queuedBitmap_.reset();
    queuedLayer_ = nullptr;
    if (Engine* runningEngine = engine()) runningEngine->abortEngine();
    if (newEngine && bitmap && layer) {
      newEngine->setContext(nullptr);
      queuedEngine_ = std::move(newEngine);
      queuedBitmap_ = std::move(bitmap);
      queuedLayer_ = layer;
    }
  }
  launchWaitingWithReset(false);
}

void PreviewThread::launchWaitingWithReset(bool reset) {
  {
    Guard hold(ilock_);
    if (reset) {
      Thread::setEngine(nullptr);
      running_.reset();
      bitmap_.reset();
    }
    if (!queuedEngine_ || engine()) return;
    running_ = std::move(queuedEngine_);
    bitmap_ = std::move(queuedBitmap_);
    Thread::setEngine(running_.get());
    queuedLayer_->assignNewBitmap(bitmap_);
    queuedLayer_ = nullptr;
  }
  run();
}

void PreviewThread::messageMainThread() {
  Engine* ended = nullptr;
  {
    Guard hold(ilock_);
    ended = engine();
  }
  // The request's fields hold the engine and the bitmap until the main
  // thread has handled the report and forgotten them, so both go away
  // there, with the layer the engine still holds, never on this thread.
  MotherThread* channel = mainThread_;
  if (ended && channel) channel->tellPreviewEngineEnded(ended, this);
}

void PreviewThread::retire(std::unique_ptr<PreviewThread> thread) {
  if (!thread) return;
  {
    Guard hold(thread->ilock_);
    thread->queuedEngine_.reset();
    thread->queuedBitmap_.reset();
    thread->queuedLayer_ = nullptr;
    if (Engine* runningEngine = thread->engine()) {
      runningEngine->abortEngine();
      thread->retired_ = true;
    }
  }
  if (thread->retired_) retiredThreads().push_back(std::move(thread));
}
