#pragma once
// Deferred, coalescing notifications on the main thread's Qt event loop.
//
// PostASAP notifications are posted at the next turn of the loop, PostWhenIdle
// ones once the loop has nothing else to do: when it is about to wait for
// more events, after every event already posted (a loop spun with
// processEvents() without WaitForMoreEvents never gets idle). PostNow ones
// are posted at once. An enqueued notification that matches a
// pending one by the coalescing mask is dropped; PostNow first removes the
// matching pending ones and then posts. Main thread only: calls from other
// threads are refused with a warning.
#include <QPointer>

#include <memory>
#include <vector>

#include "platform/Notification.h"

class NotificationCenter;
class QObject;
class QAbstractEventDispatcher;

class NotificationQueue {
 public:
  enum PostingStyle { PostWhenIdle = 1, PostASAP = 2, PostNow = 3 };
  enum Coalescing : unsigned { NoCoalescing = 0, CoalescingOnName = 1, CoalescingOnSender = 2 };

  explicit NotificationQueue(NotificationCenter& center);
  ~NotificationQueue();
  NotificationQueue(const NotificationQueue&) = delete;
  NotificationQueue& operator=(const NotificationQueue&) = delete;

  // Posts to the default centre. Made on first use, which must be on the main thread.
  static NotificationQueue& defaultQueue();

  void enqueueNotification(const Notification& notification, PostingStyle style,
                           unsigned coalesceMask = CoalescingOnName | CoalescingOnSender);
  // Removes the pending notifications that match by the mask (NoCoalescing matches none).
  void dequeueNotificationsMatching(const Notification& notification, unsigned coalesceMask);

 private:
  bool onMainThread() const;
  void watchIdle();
  void aboutToBlock();
  void postASAP();
  void postIdle();
  friend class NotificationQueueReceiver;

  static bool matches(const Notification& a, const Notification& b, unsigned mask);

  NotificationCenter& center_;
  std::unique_ptr<QObject> context_;  // receiver of the deferred calls
  QPointer<QAbstractEventDispatcher> dispatcher_;
  std::vector<Notification> asap_;
  std::vector<Notification> idle_;
  bool asapScheduled_ = false;
  bool idleScheduled_ = false;
};
