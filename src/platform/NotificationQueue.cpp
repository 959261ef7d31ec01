#include "platform/NotificationQueue.h"

#include "platform/MainThreadChannel.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <climits>

#include "platform/NotificationCenter.h"

// Receives the idle event. It is posted at the lowest priority, so it is
// handled after every other posted event, including those posted meanwhile.
class NotificationQueueReceiver : public QObject {
 public:
  explicit NotificationQueueReceiver(NotificationQueue* queue) : queue_(queue) {}
  static QEvent::Type idleEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  bool event(QEvent* e) override {
    if (e->type() != idleEvent()) return QObject::event(e);
    queue_->postIdle();
    return true;
  }

 private:
  NotificationQueue* queue_;
};

NotificationQueue::NotificationQueue(NotificationCenter& center)
    : center_(center), context_(std::make_unique<NotificationQueueReceiver>(this)) {}

NotificationQueue::~NotificationQueue() = default;

NotificationQueue& NotificationQueue::defaultQueue() {
  static NotificationQueue queue(NotificationCenter::defaultCenter());
  return queue;
}

bool NotificationQueue::onMainThread() const {
  if (QCoreApplication::instance() && MainThreadChannel::isMainThread()) return true;
  qWarning("NotificationQueue: used off the main thread or without an application object");
  return false;
}

bool NotificationQueue::matches(const Notification& a, const Notification& b, unsigned mask) {
  if (mask == NoCoalescing) return false;
  if ((mask & CoalescingOnName) && a.name != b.name) return false;
  if ((mask & CoalescingOnSender) && a.object != b.object) return false;
  return true;
}

void NotificationQueue::dequeueNotificationsMatching(const Notification& n, unsigned mask) {
  if (!onMainThread()) return;
  for (auto* list : {&asap_, &idle_})
    list->erase(std::remove_if(list->begin(), list->end(), [&](const Notification& p) { return matches(p, n, mask); }),
                list->end());
}

void NotificationQueue::enqueueNotification(const Notification& n, PostingStyle style, unsigned mask) {
  if (!onMainThread()) return;
  if (style == PostNow) {
    dequeueNotificationsMatching(n, mask);
    center_.postNotification(n);
    return;
  }
  for (const auto* list : {&asap_, &idle_})
    for (const Notification& p : *list)
      if (matches(p, n, mask)) return;
  if (style == PostASAP) {
    asap_.push_back(n);
    if (!asapScheduled_) {
      asapScheduled_ = true;
      QMetaObject::invokeMethod(context_.get(), [this] { postASAP(); }, Qt::QueuedConnection);
    }
  } else {
    idle_.push_back(n);
    watchIdle();
  }
}

// The main dispatcher announces that it is about to wait; some dispatchers
// say so at the start of every turn, with events still pending, so the
// notifications go out from a lowest-priority event posted then.
void NotificationQueue::watchIdle() {
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  if (!d || d == dispatcher_) return;
  dispatcher_ = d;
  QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, context_.get(), [this] { aboutToBlock(); });
}

void NotificationQueue::aboutToBlock() {
  if (idle_.empty() || idleScheduled_) return;
  idleScheduled_ = true;
  QCoreApplication::postEvent(context_.get(), new QEvent(NotificationQueueReceiver::idleEvent()), INT_MIN);
}

void NotificationQueue::postASAP() {
  asapScheduled_ = false;
  // Take the batch out first: observers may enqueue (for the next turn) or
  // run a nested loop that comes back here.
  std::vector<Notification> batch;
  batch.swap(asap_);
  for (const Notification& n : batch) center_.postNotification(n);
}

void NotificationQueue::postIdle() {
  idleScheduled_ = false;
  std::vector<Notification> batch;
  batch.swap(idle_);
  for (const Notification& n : batch) center_.postNotification(n);
}
