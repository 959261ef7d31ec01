#pragma once
// The messages worker threads send to the main thread. Object arguments are
// plain pointers: every thread shares the one address space, and nothing
// crosses the process boundary.
#include <string>

class Document;
class Engine;
class PreviewThread;
class Thread;

class MotherThread {
 public:
  virtual ~MotherThread() = default;

  // Synchronous: the scheduler's endingThread with the thread; returns once
  // the main thread has finished it.
  virtual void tellSchedulerThreadEnded(Thread* thread) = 0;

  // Synchronous: the engine's postEndMainThread, then the preview thread
  // starts its waiting request (launchWaitingWithReset(true)).
  virtual void tellPreviewEngineEnded(Engine* engine, PreviewThread* thread) = 0;

  // One-way (the sender does not wait): the batch document's launchBatch.
  virtual void tellDocumentToFire(Document* document) = 0;

  // Synchronous: the alert panel with these texts (empty: no such button).
  // Answers 1 for the default button, 0 for the alternate, -1 for the
  // other one, -2 when no panel can be shown.
  virtual int runAlertPanel(const std::string& title, const std::string& message, const std::string& defaultButton,
                            const std::string& alternateButton, const std::string& otherButton) = 0;
};
