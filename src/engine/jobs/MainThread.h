#pragma once
// The receiving end of the worker threads' reports: one object on the main
// thread. Each worker asks once for its own proxy and sends its reports
// through it; the proxy hands them to the main thread's event loop
// (platform MainThreadChannel) and, for synchronous messages, waits until
// they have run. Everything stays inside the process: nothing is published
// under a name other processes could reach.
#include <mutex>

#include "engine/jobs/MotherThread.h"

class MainThread : public MotherThread {
 public:
  // The single object; the application makes it on the main thread at start-up.
  static MainThread& sharedInstance();

  // On the main thread the object itself (a report is then a plain call);
  // on any other thread that thread's proxy, made on its first request and
  // kept for the rest of the process.
  static MotherThread* mainThread();
  // While the lock is held no worker gets its proxy: one that starts
  // meanwhile waits unconnected (how tests reach that state).
  static std::unique_lock<std::recursive_mutex> holdProxies();

  void tellSchedulerThreadEnded(Thread* thread) override;
  void tellPreviewEngineEnded(Engine* engine, PreviewThread* thread) override;
  void tellDocumentToFire(Document* document) override;
  int runAlertPanel(const std::string& title, const std::string& message, const std::string& defaultButton,
                    const std::string& alternateButton, const std::string& otherButton) override;

 private:
  MainThread();
};
