#pragma once
// The worker of a preview document: runs one preview engine at a time,
// outside the scheduler. A one-slot queue holds at most one waiting request
// beside the running one; a new request replaces the waiting one and aborts
// the running one, so the preview always catches up with the latest
// parameters.
//
// setEngine and launchWaitingWithReset run on the main thread,
// messageMainThread on the worker; all three hold ilock_ around the request
// fields and let go of it before a request starts and before the report.
#include <memory>
#include <mutex>

#include "engine/jobs/Thread.h"

class Layer;
class OBitmap;

class PreviewThread : public Thread {
 public:
  PreviewThread();  // a thread of no pool
  // The worker must be idle: a thread whose request may still run goes
  // through retire instead.
  ~PreviewThread() override;

  // A new request: ignored until the worker has connected its main-thread
  // channel. Otherwise the waiting request is dropped and the running engine
  // told to abort; the engine (its context cleared), the bitmap and the
  // layer wait, and start at once when nothing runs. Without an engine or a
  // bitmap nothing waits afterwards.
  void setEngine(std::shared_ptr<Engine> engine, std::shared_ptr<OBitmap> bitmap, Layer* layer);
  // With reset the running request has been reported and is forgotten. When
  // a request waits and none runs, the layer gets its bitmap and it starts.
  void launchWaitingWithReset(bool reset);

  // For the owner going away: drops the waiting request; a thread whose
  // request still runs tells it to abort and is kept, retired, until the
  // process ends (its report then ends the engine without its document).
  static void retire(std::unique_ptr<PreviewThread> thread);
  bool isRetired() const { return retired_; }

 protected:
  // Reports the running request; the main thread lets go of its engine and
  // bitmap when it has handled the report.
  void messageMainThread() override;

 private:
  std::recursive_mutex ilock_;
  std::shared_ptr<Engine> queuedEngine_;
  std::shared_ptr<OBitmap> queuedBitmap_;
  std::shared_ptr<OBitmap> bitmap_;  // the running request's
  Layer* queuedLayer_ = nullptr;     // not owned: the document's layer
  std::shared_ptr<Engine> running_;  // holds the inherited engine while it runs
  bool retired_ = false;             // main thread only
};
