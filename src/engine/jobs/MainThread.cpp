/*
 * Carries calls from worker threads over to the main thread. A worker asks mainThread() for its
 * proxy; each proxy method wraps its arguments in a lambda, and the channel runs that lambda on
 * the main thread, where it calls the method of the same name on the shared object. That object
 * then passes the report to the scheduler, the engine and preview thread, or the document, or
 * shows the alert itself. The proxies sit in one map by thread id, guarded by a lock that
 * holdProxies can keep closed.
 */
#include "engine/jobs/MainThread.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "document/documents/Document.h"
#include "engine/core/Engine.h"
#include "engine/jobs/PreviewThread.h"
#include "engine/jobs/Scheduler.h"
#include "kit/ModalDialogs.h"
#include "platform/MainThreadChannel.h"

namespace {

// A worker's end of the channel: each message becomes a call on the main
// thread's event loop.
class MainThreadProxy : public MotherThread {
 public:
  void tellSchedulerThreadEnded(Thread* thread) override {
    if (!MainThreadChannel::shared().performAndWait([thread] { MainThread::sharedInstance().tellSchedulerThreadEnded(thread); }))
      qWarning("MainThread: the main thread is gone, a job end was not reported");
  }

  void tellPreviewEngineEnded(Engine* engine, PreviewThread* thread) override {
    if (!MainThreadChannel::shared().performAndWait(
            [engine, thread] { MainThread::sharedInstance().tellPreviewEngineEnded(engine, thread); }))
      qWarning("MainThread: the main thread is gone, a preview end was not reported");
  }

  void tellDocumentToFire(Document* document) override {
    // The sender does not wait, so the lambda captures the pointer by value: this frame may have
    // ended when it runs.
    MainThreadChannel::shared().perform([document] { MainThread::sharedInstance().tellDocumentToFire(document); });
  }

  int runAlertPanel(const std::string& title, const std::string& message, const std::string& defaultButton,
                    const std::string& alternateButton, const std::string& otherButton) override {
    // Stays -2 when the channel cannot run the call, the same answer as when no panel can be
    // shown.
    int answer = -2;
    MainThreadChannel::shared().performAndWait([&] {
      answer = MainThread::sharedInstance().runAlertPanel(title, message, defaultButton, alternateButton, otherButton);
    });
    return answer;
  }
};

struct Proxies {
  // Recursive, so that a thread already holding it through holdProxies can still enter mainThread.
  std::recursive_mutex lock;
  // Thread and proxy side by side; a proxy has no state, so a thread that
  // inherits the id of an ended one may share its proxy.
  std::map<std::thread::id, std::unique_ptr<MainThreadProxy>> byThread;
};

Proxies& proxies() {
  static auto* shared = new Proxies;  // lives until the process ends
  return *shared;
}

}  // namespace

MainThread::MainThread() = default;

MainThread& MainThread::sharedInstance() {
  static auto* shared = new MainThread;  // never freed: workers may report at exit
  return *shared;
}

MotherThread* MainThread::mainThread() {
  // Taken before the lock, so the main thread gets its object even while the proxies are held.
  if (MainThreadChannel::isMainThread()) return &sharedInstance();
  Proxies& all = proxies();
  std::lock_guard<std::recursive_mutex> hold(all.lock);
  // The first request inserts an empty slot, filled on the next line. Entries are not erased, so
  // the returned pointer stays good after the lock is released.
  auto& proxy = all.byThread[std::this_thread::get_id()];
  if (!proxy) proxy = std::make_unique<MainThreadProxy>();
  return proxy.get();
}

std::unique_lock<std::recursive_mutex> MainThread::holdProxies() {
  return std::unique_lock<std::recursive_mutex>(proxies().lock);
}

void MainThread::tellSchedulerThreadEnded(Thread* thread) { Scheduler::sharedInstance().endingThread(thread); }

void MainThread::tellPreviewEngineEnded(Engine* engine, PreviewThread* thread) {
  // A retired thread's document is gone: its engine ends without telling it.
  if (!thread->isRetired()) engine->postEndMainThread();
  // Must follow postEndMainThread: the reset drops the thread's shared hold on the engine, which
  // may destroy it. For a retired thread the queue is already empty, so this only forgets the
  // ended request.
  thread->launchWaitingWithReset(true);
}

void MainThread::tellDocumentToFire(Document* document) {
  if (document) document->launchBatch();
}

int MainThread::runAlertPanel(const std::string& title, const std::string& message, const std::string& defaultButton,
                              const std::string& alternateButton, const std::string& otherButton) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -2;
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(message));
  // An empty default text becomes "OK", so the box has at least one button.
  QPushButton* first = box.addButton(QString::fromStdString(defaultButton.empty() ? "OK" : defaultButton),
                                     QMessageBox::AcceptRole);
  QPushButton* second =
      alternateButton.empty() ? nullptr : box.addButton(QString::fromStdString(alternateButton), QMessageBox::RejectRole);
  QPushButton* third =
      otherButton.empty() ? nullptr : box.addButton(QString::fromStdString(otherButton), QMessageBox::ActionRole);
  box.setDefaultButton(first);
  ModalDialogs::run(box);
  const auto* chosen = box.clickedButton();
  if (chosen == first) return 1;
  if (second && chosen == second) return 0;
  // The test for third matters: if clickedButton is null, it would equal a missing third button
  // and answer -1 instead of 0.
  if (third && chosen == third) return -1;
  return 0;  // closed without a button: as the alternate (cancel)
}
