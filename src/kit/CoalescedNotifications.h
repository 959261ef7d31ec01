#pragma once
// Change notices that are posted once however often they are asked for in
// one turn of the event loop: each call enqueues a notification of the name
// and sender on the default notification queue, where it coalesces with the
// pending ones. Main thread only (the queue refuses other threads).
#include <string>

#include "platform/NotificationQueue.h"

// Style: PostWhenIdle (1), PostASAP (2) or PostNow (3); mask: NoCoalescing
// (0), CoalescingOnName (1), CoalescingOnSender (2), or both.
void coalesceNotificationName(const std::string& name, const void* object,
                              NotificationQueue::PostingStyle style = NotificationQueue::PostASAP,
                              unsigned mask = NotificationQueue::CoalescingOnSender);
