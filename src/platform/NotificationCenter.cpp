/*
 * Keeps a table of registrations under one mutex and delivers a posting by copying the matching
 * entries out, then calling them in registration order once the lock is released. The copies are
 * shared pointers, so an entry removed meanwhile stays alive until the delivery is done with it,
 * and its flag tells the loop to pass it over.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>

struct NotificationCenter::Registration {
  const void* observer;
  std::string name;
  const void* sender;
  Callback callback;
  // Cleared on removal, so a delivery already under way skips it.
  std::atomic<bool> active{true};
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, const void* sender,
                                     Callback callback) {
  if (!observer || !callback) return;
  auto r = std::make_shared<Registration>();
  r->observer = observer;
  r->name = name;
  r->sender = sender;
  r->callback = std::move(callback);
  std::lock_guard<std::mutex> guard(lock_);
  registrations_.push_back(std::move(r));
}

void NotificationCenter::removeObserver(const void* observer) { removeObserver(observer, std::string(), nullptr); }

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* sender) {
  if (!observer) return;
  std::lock_guard<std::mutex> guard(lock_);
  // The flag is cleared on the shared entry itself, since a delivery under way holds its own
  // pointer and would not notice the erase. Remaining entries keep their order.
  auto gone = std::remove_if(registrations_.begin(), registrations_.end(), [&](const auto& r) {
    const bool match = r->observer == observer && (name.empty() || r->name == name) && (!sender || r->sender == sender);
    if (match) r->active = false;
    return match;
  });
  registrations_.erase(gone, registrations_.end());
}

void NotificationCenter::postNotification(const Notification& n) {
  // Call outside the lock, on a snapshot, so observers may change the table.
  std::vector<std::shared_ptr<Registration>> targets;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& r : registrations_)
      if ((r->name.empty() || r->name == n.name) && (!r->sender || r->sender == n.object)) targets.push_back(r);
  }
  // The flag is read just before each call, not when the snapshot is taken, so a callback can
  // still cancel observers later in the same round.
  for (const auto& r : targets)
    if (r->active) r->callback(n);
}

void NotificationCenter::postNotificationName(const std::string& name, const void* sender,
                                              std::map<std::string, std::any> userInfo) {
  postNotification(Notification{name, sender, std::move(userInfo)});
}
