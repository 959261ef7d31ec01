/*
 * Packs the name and sender into a Notification and leaves the merging to the default queue.
 */
#include "kit/CoalescedNotifications.h"

void coalesceNotificationName(const std::string& name, const void* object, NotificationQueue::PostingStyle style,
                              unsigned mask) {
  Notification notification;
  notification.name = name;
  notification.object = object;
  NotificationQueue::defaultQueue().enqueueNotification(notification, style, mask);
}
