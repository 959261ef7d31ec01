/*
 * Carries the state and default steps that every job shares with its scheduler. The launch hooks
 * announce the job to its document, choose and hold the layer, then raise the running flag; the
 * end hooks take these steps back. Pausing combines a flag that the work polls with a gate that it
 * blocks on, while aborting only sets a flag.
 */
#include "engine/core/Engine.h"

#include <cstdio>

#include "document/documents/Context.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/ThreadState.h"
#include "platform/ClassRegistry.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"

namespace {
std::atomic<int> stampCounter{0};
}

Engine::Engine() : creation_(std::chrono::system_clock::now()), state_(std::make_shared<ThreadState>()) {
  uniqueStamp_ = stampCounter.fetch_add(1);
  engineTitle_ = "Engine #" + std::to_string(uniqueStamp_ + 1);
}

Engine::Engine(const EngineData& data) : Engine() { setTitle(data.title()); }

bool Engine::initWithEngineData(const EngineData& data) {
  setTitle(data.title());
  return true;
}

Engine::~Engine() = default;

void Engine::setTitle(const std::optional<std::string>& title) {
  if (title) engineTitle_ = *title;
}

std::string Engine::title() const { return engineTitle_ ? *engineTitle_ : std::string("Untitled Engine"); }

std::string Engine::description() const {
  if (description_) return *description_;
  char text[64];
  // The ID is the raw stamp, one less than the number in the default title: the first engine is
  // "Engine #1" with ID 0.
  std::snprintf(text, sizeof text, "Engine <%p> ID %d", static_cast<const void*>(this), uniqueStamp_);
  return text;
}

// Priority 40 against 50 gives -10, so the job with 40 goes first whatever its age.
int Engine::compare(const Engine& other) const {
  if (priority_ != other.priority_) return priority_ - other.priority_;
  if (creation_ != other.creation_) return creation_ < other.creation_ ? -1 : 1;
  // Created within one clock tick: the stamps still tell which came first.
  return uniqueStamp_ < other.uniqueStamp_ ? -1 : (uniqueStamp_ > other.uniqueStamp_ ? 1 : 0);
}

void Engine::setIsPaused(bool paused) {
  paused_ = paused;
  {
    // The condition changes under the lock, so a worker between testing it and falling asleep
    // cannot miss the wake-up.
    std::lock_guard<std::mutex> hold(pauseLock_.lock);
    pauseLock_.condition = paused ? 1 : 0;
  }
  pauseLock_.changed.notify_all();
}

void Engine::abortEngine() { abort_ = true; }

void Engine::waitPause() {
  std::unique_lock<std::mutex> hold(pauseLock_.lock);
  pauseLock_.changed.wait(hold, [this] { return pauseLock_.condition == 0; });
}

void Engine::preLaunchMainThread() {
  if (document_) document_->jobWillStart(this);
  std::shared_ptr<Layer> chosen;
  // A context decides alone: when it offers no layer, the document's first layer is not tried
  // instead.
  if (context_) {
    chosen = context_->toProcessLayer();
  } else if (document_) {
    const auto layers = document_->pureLayerSet();
    if (!layers.empty()) chosen = layers.front();
  }
  layer_ = std::move(chosen);
  if (layer_) layer_->beginAvoidCache();
}

void Engine::preLaunchExecThread() {
  progress_ = 0.0;
  running_ = true;
}

void Engine::runEngine() {}

void Engine::postEndExecThread() {
  running_ = false;
  progress_ = 1.0;
}

void Engine::postEndMainThread() {
  // Pairs with beginAvoidCache at launch. The layer is released last, so it is still held while
  // the document handles jobEnded.
  if (layer_) layer_->endAvoidCache();
  if (document_) document_->jobEnded(this);
  layer_.reset();
}

void Engine::revertAbortedWork() {}

// Each call refreshes and returns the same object, so a snapshot kept from earlier changes too. A
// paused job counts as active but not as running.
std::shared_ptr<ThreadState> Engine::threadState() {
  ThreadState& s = *state_;
  s.title = title();
  s.docName = document_ ? document_->documentName() : std::string();
  s.progress = progress_;
  s.abortable = true;
  s.pauseable = true;
  s.paused = paused_;
  s.abort = abort_;
  s.running = running_ && !paused_;
  s.active = running_;
  s.uniqueStamp = uniqueStamp_;
  s.nice = nice_;
  s.excluded = excluded_;
  s.isAction = false;
  s.engine = this;
  s.layer = layer_;
  s.document = document_;
  return state_;
}

OV_REGISTER_CLASS(Engine)
