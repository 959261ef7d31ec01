#pragma once
// A notification: a name, the object that sent it and optional extra values.
#include <any>
#include <map>
#include <string>

struct Notification {
  std::string name;
  // The sender, compared by address only and never dereferenced by the
  // centre or the queue. A sender that goes away while notifications from it
  // are queued removes them first (NotificationQueue::dequeueNotificationsMatching).
  const void* object = nullptr;
  std::map<std::string, std::any> userInfo;
};
