/*
 * Turns Qt's callbacks into a queue that a tracking loop reads one event at a time. The
 * application-wide filter and the timer both feed push, and next takes from the front, running a
 * nested event loop only while the queue is empty. The filter is in place for the object's whole
 * life, so ordinary mouse and key input stays blocked until it is destroyed.
 */
#include "ui/tools/QtTrackingSource.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

QtTrackingSource::QtTrackingSource(QWidget* view, Qt::MouseButton button) : view_(view), button_(button) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    // The first timeout ends the delay; from here on the timer repeats at the period, 150 ms for
    // 0.15.
    timer_.start(int(period_ * 1000));
    timer_.setSingleShot(false);
    // Ticks do not pile up: one waits at most.
    if (tickPending_) return;
    tickPending_ = true;
    push(TrackEvent{TrackEvent::kPeriodic, {}, 0, false});
  });
  qApp->installEventFilter(this);
}

QtTrackingSource::~QtTrackingSource() { qApp->removeEventFilter(this); }

void QtTrackingSource::startPeriodic(double delay, double period) {
  period_ = period;
  timer_.setSingleShot(true);
  timer_.start(int(std::max(delay, 0.0) * 1000));
}

// A tick already in the queue stays there and is still delivered.
void QtTrackingSource::stopPeriodic() { timer_.stop(); }

bool QtTrackingSource::releaseQueued() {
  QApplication::sendPostedEvents();
  return std::any_of(queue_.begin(), queue_.end(), [](const TrackEvent& e) { return e.type == TrackEvent::kRelease; });
}

void QtTrackingSource::discardBeforeRelease() {
  // Without a queued release this empties the queue. A dropped tick must clear tickPending_, or no
  // further tick would be queued.
  while (!queue_.empty() && queue_.front().type != TrackEvent::kRelease) {
    if (queue_.front().type == TrackEvent::kPeriodic) tickPending_ = false;
    queue_.pop_front();
  }
}

TrackEvent QtTrackingSource::next() {
  if (queue_.empty() && !ended_) {
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }
  if (queue_.empty()) return TrackEvent{TrackEvent::kRelease, {}, 0, false};  // the view went away
  TrackEvent event = queue_.front();
  queue_.pop_front();
  if (event.type == TrackEvent::kPeriodic) tickPending_ = false;
  return event;
}

void QtTrackingSource::push(const TrackEvent& event) {
  queue_.push_back(event);
  // Wakes next if it is waiting; otherwise the event stays queued for its next call.
  if (loop_) loop_->quit();
}

bool QtTrackingSource::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      if (!watched->isWidgetType()) return false;  // the window's copy reaches its widget too
      auto* mouse = static_cast<QMouseEvent*>(event);
      const bool release = event->type() == QEvent::MouseButtonRelease;
      if (!view_) {
        ended_ = true;
        if (loop_) loop_->quit();
        return true;
      }
      // On a release, buttons() no longer holds the released button, so button() is compared
      // instead. Moves without the tracked button are swallowed unqueued.
      if (release ? mouse->button() == button_ : bool(mouse->buttons() & button_)) {
        const QPointF window = view_->window()->mapFromGlobal(mouse->globalPosition());
        push(TrackEvent{release ? TrackEvent::kRelease : TrackEvent::kDrag, window, unsigned(mouse->modifiers())});
      }
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel: return watched->isWidgetType();
    default: return false;
  }
}
