// Orvella3(Public), Orvella3(Private): the services every subsystem and the
// modules reach through the application object.
#include <QLoggingCategory>
#include <QWidget>

#include "app/shell/Orvella3.h"
#include "app/documents/Logger.h"
#include "document/documents/DocumentEnvironment.h"
#include "document/documents/DocumentQuery.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/CoalescedNotifications.h"
#include "platform/Bundle.h"
#include "platform/Notification.h"
#include "platform/NotificationQueue.h"
#include "platform/Pasteboard.h"
#include "raster/OBitmap.h"

namespace {

// What layers, views and the scheduler ask of the application. A document
// environment, so documents keep it installed, with the application's
// logger behind it.
class ApplicationEnvironment : public DocumentEnvironment {
 public:
  explicit ApplicationEnvironment(Orvella3& app) : app_(app) {}
  DocumentQuery* activeContext() override { return app_.activeContext(); }
  std::string localizedString(const std::string& key) override {
    // Before launching has read the table, the resources' own copy answers.
    if (app_.stringTable().empty()) return LayerEnvironment::localizedString(key);
    return app_.localizedString(key);
  }
  bool isExpertMode() override { return app_.isExpertMode(); }
  void logDocument(Document& document) override { Logger::sharedInstance().logDocument(document); }

 private:
  Orvella3& app_;
};

}  // namespace

void Orvella3::installEnvironment() {
  environment_ = std::make_unique<ApplicationEnvironment>(*this);
  LayerEnvironment::install(environment_.get());
}

std::string Orvella3::localizedStringIn(const StringTable& table, const std::string& key) {
  auto it = table.find(key);
  if (it != table.end()) return it->second;
  qWarning("Unknown localized string %s requested", key.c_str());
  return key;
}

Orvella3::StringTable Orvella3::mainStringTable() {
  // A missing or damaged table leaves every text at its key.
  return Bundle::mainBundle().stringTable("Main").value_or(StringTable());
}

std::string Orvella3::localizedString(const std::string& key) const { return localizedStringIn(stringTable_, key); }

void Orvella3::newMain(QWidget* window) {
  mainWindow_ = window;
  context_ = window ? dynamic_cast<DocumentQuery*>(window) : nullptr;
  NotificationQueue::defaultQueue().dequeueNotificationsMatching(Notification{"ContextSwitch", nullptr, {}},
                                                                 NotificationQueue::CoalescingOnName);
  coalesceNotificationName("ContextSwitch", context_, NotificationQueue::PostWhenIdle,
                           NotificationQueue::CoalescingOnName);
}

void Orvella3::noMain() {
  mainWindow_ = nullptr;
  context_ = nullptr;
  coalesceNotificationName("ContextSwitch", nullptr, NotificationQueue::PostWhenIdle,
                           NotificationQueue::CoalescingOnName);
}

bool Orvella3::canBecomeMain(const QWidget* window) {
  return window && (dynamic_cast<const DocumentQuery*>(window) || window->property("becomesMain").toBool());
}

void Orvella3::keyWindowChanged(QWidget* window) {
  if (canBecomeMain(window)) {
    if (window != mainWindow_) newMain(window);
    return;
  }
  // A panel or no window of ours: the main window stays main while it is shown.
  if (mainWindow_ && mainWindow_->isVisible()) return;
  if (mainWindow_ || context_) noMain();
}

Pasteboard& Orvella3::pasteboard() { return Pasteboard::generalPasteboard(); }

std::shared_ptr<OBitmap> Orvella3::bitmapFromPasteboard(Pasteboard& pasteboard) {
  return OBitmap::imageRepWithPasteboard(pasteboard);
}

QFont Orvella3::baseFontOfSize(float size) {
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(size < 6.0f ? 10.0 : size);
  return font;
}
