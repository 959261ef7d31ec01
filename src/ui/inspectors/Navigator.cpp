/*
 * Keeps a thumbnail pane in step with the active document window. Notifications, window resizes
 * and scroll range changes drop the thumbnail and post one coalesced private notification, whose
 * handler does the redrawing. The pane listens only between activate and deactivate, and follow
 * moves the event filter and scroll bar connections to whichever window is current.
 */
#include "ui/inspectors/Navigator.h"

#include <QEvent>
#include <QScrollBar>
#include <QLabel>
#include <QVBoxLayout>

#include "document/layers/LayerEnvironment.h"
#include "kit/CoalescedNotifications.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/NavigatorView.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/DocView.h"

namespace {
constexpr const char* kNavNotification = "__NavNotification";

}  // namespace

Navigator& Navigator::sharedInstance() {
  static Navigator* shared = new Navigator;  // lives as long as the process
  return *shared;
}

Navigator::Navigator() {
  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("Navigator"));
  auto* title = new QLabel(localizedUiText("Navigator"), box_);
  title->setAlignment(Qt::AlignCenter);
  navigator_ = new NavigatorView(box_);
  navigator_->setFixedSize(240, 200);
  auto* layout = new QVBoxLayout(box_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title);
  layout->addWidget(navigator_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  box_->resize(260, 420);
}

void Navigator::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(box_, localizedUiText("Navigator"), this);
}

void Navigator::activate() {
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {"ContextSwitch", "FullInspectorUpdate", "DidChange"})
    center.addObserver(this, name, nullptr, [this](const Notification&) { changedMainWindow(); });
  center.addObserver(this, "DocScrolled", nullptr, [this](const Notification& n) { update(n); });
  // The pane's own notification comes back here, so a burst of changes ends in fullNotification
  // and not in a redraw for each change.
  center.addObserver(this, kNavNotification, nullptr, [this](const Notification& n) { fullNotification(n); });
  active_ = true;
  navigator_->recache();
  DocView* view = NestInspector::activeView();
  follow(view);
  // The first drawing is direct, without waiting for a coalesced notification.
  navigator_->drawWithContext(view);
}

void Navigator::deactivate() {
  // Removes all the observers added in activate, the private one included.
  NotificationCenter::defaultCenter().removeObserver(this);
  active_ = false;
  follow(nullptr);
  navigator_->recache();  // a hidden pane holds no thumbnail
}

void Navigator::follow(DocView* view) {
  QWidget* window = view ? view->window() : nullptr;
  // Staying on the same window keeps the filter and connections as they are, so repeated calls do
  // not install them twice.
  if (watched_ == window) return;
  if (watched_) watched_->removeEventFilter(this);
  // The old window's scroll bars must be let go too, or their range changes would go on refreshing
  // the pane for a window it no longer follows.
  for (const QMetaObject::Connection& c : scrollConnections_) disconnect(c);
  scrollConnections_.clear();
  watched_ = window;
  if (!watched_) return;
  watched_->installEventFilter(this);
  // A zoom changes the scroll ranges without a scroll notice of its own.
  if (BitmapScroll* scroll = view->scrollView())
    for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()})
      scrollConnections_.push_back(connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (active_) changedMainWindow();
      }));
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
  // Only a document window's resizing rebuilds the thumbnail.
  if (active_ && watched == watched_ && event->type() == QEvent::Resize) changedMainWindow();
  // The event is passed on, so watching the window does not swallow its resize.
  return QObject::eventFilter(watched, event);
}

void Navigator::changedMainWindow() {
  navigator_->recache();
  DocView* view = NestInspector::activeView();
  follow(view);
  // The view travels as the notification's object, a bare address that the handler looks up again
  // among the open views.
  coalesceNotificationName(kNavNotification, view);
}

void Navigator::update(const Notification& notification) {
  navigator_->recache();
  // Scrolling names its own sender, which may be a view or its window; viewNamedBy accepts both.
  coalesceNotificationName(kNavNotification, viewNamedBy(notification.object));
}

void Navigator::fullNotification(const Notification& notification) {
  navigator_->recache();
  // If the view has closed since the post, the lookup gives null and the thumbnail is cleared.
  navigator_->drawWithContext(viewNamedBy(notification.object));
}
