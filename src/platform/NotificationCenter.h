#pragma once
// Synchronous notifications: posting calls every matching observer on the
// posting thread before it returns.
//
// Observers identify themselves by address. An observer may add or remove
// observers (itself included) while a notification is delivered: one removed
// during a delivery is not called afterwards, one added is called from the
// next posting on. Registration is thread-safe; an observer removed on one
// thread while another thread is calling it may still be running.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Notification.h"

class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // An empty name or a null sender matches any. Registering twice delivers
  // twice; a null observer or an empty callback registers nothing.
  void addObserver(const void* observer, const std::string& name, const void* sender, Callback callback);
  // Every registration of the observer.
  void removeObserver(const void* observer);
  // The observer's registrations for this name and sender; an empty name or a
  // null sender is no criterion.
  void removeObserver(const void* observer, const std::string& name, const void* sender);

  void postNotification(const Notification& notification);
  void postNotificationName(const std::string& name, const void* sender,
                            std::map<std::string, std::any> userInfo = {});

 private:
  struct Registration;
  std::mutex lock_;
  std::vector<std::shared_ptr<Registration>> registrations_;
};
