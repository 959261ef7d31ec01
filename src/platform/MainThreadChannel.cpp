#include "platform/MainThreadChannel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace {

// What a waiting worker waits for.
struct Completion {
  std::mutex lock;
  std::condition_variable changed;
  bool finished = false;
  bool ran = false;
  std::exception_ptr error;

  void finish(bool didRun) {
    std::lock_guard<std::mutex> guard(lock);
    if (finished) return;
    finished = true;
    ran = didRun;
    changed.notify_all();
  }
};

// Travels with the queued call. When the event is dropped unrun (its receiver
// or the application is destroyed), the last copy going away releases the waiter.
struct Release {
  explicit Release(std::shared_ptr<Completion> c) : completion(std::move(c)) {}
  Release(const Release&) = delete;
  Release& operator=(const Release&) = delete;
  std::shared_ptr<Completion> completion;
  ~Release() {
    if (completion) completion->finish(false);
  }
};

}  // namespace

MainThreadChannel::MainThreadChannel() : receiver_(std::make_unique<QObject>()) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    receiver_->moveToThread(app->thread());
    QObject::connect(app, &QObject::destroyed, receiver_.get(), [this] { dropPendingCalls(); },
                     Qt::DirectConnection);
  }
}

void MainThreadChannel::dropPendingCalls() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    dropped.swap(queue_);
  }
  // Destroyed outside the lock: each waiting call releases its worker.
}

size_t MainThreadChannel::pendingCalls() {
  std::lock_guard<std::mutex> guard(queueLock_);
  return queue_.size();
}

MainThreadChannel::~MainThreadChannel() = default;

MainThreadChannel& MainThreadChannel::shared() {
  static MainThreadChannel channel;
  return channel;
}

namespace {
// The application's thread, taken once: a worker asking while the
// application object is being destroyed at exit must not reach into it.
std::atomic<QThread*> gMainThread{nullptr};
}  // namespace

bool MainThreadChannel::isMainThread() {
  QThread* main = gMainThread.load(std::memory_order_acquire);
  if (!main) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    main = app->thread();
    gMainThread.store(main, std::memory_order_release);
  }
  return QThread::currentThread() == main;
}

void MainThreadChannel::perform(std::function<void()> call) {
  if (!call) return;
  if (isMainThread()) return call();
  if (!QCoreApplication::instance()) {
    qWarning("MainThreadChannel: no application object, call dropped");
    return;
  }
  enqueue(std::move(call));
}

void MainThreadChannel::enqueue(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back(std::move(call));
  }
  QMetaObject::invokeMethod(receiver_.get(), [this] { drain(); }, Qt::QueuedConnection);
}

void MainThreadChannel::drain() {
  for (;;) {
    std::function<void()> call;
    bool more;
    {
      std::lock_guard<std::mutex> guard(queueLock_);
      if (queue_.empty()) return;
      call = std::move(queue_.front());
      queue_.pop_front();
      more = !queue_.empty();
    }
    // Should this call run a nested loop, the fresh wake-up serves the rest there.
    if (more) QMetaObject::invokeMethod(receiver_.get(), [this] { drain(); }, Qt::QueuedConnection);
    call();
    if (more) return;
  }
}

bool MainThreadChannel::performAndWait(std::function<void()> call) {
  if (!call) return true;
  if (isMainThread()) {
    call();
    return true;
  }
  if (!QCoreApplication::instance()) {
    qWarning("MainThreadChannel: no application object, call dropped");
    return false;
  }
  auto completion = std::make_shared<Completion>();
  {
    auto release = std::make_shared<Release>(completion);
    enqueue([call = std::move(call), release] {
      try {
        call();
      } catch (...) {
        release->completion->error = std::current_exception();
      }
      release->completion->finish(true);
    });
  }
  std::unique_lock<std::mutex> guard(completion->lock);
  completion->changed.wait(guard, [&] { return completion->finished; });
  if (completion->error) std::rethrow_exception(completion->error);
  return completion->ran;
}
