#pragma once
// The tracking loop's events in the application: a local event loop that
// takes Qt's mouse events of the tracked button (drags and its release)
// while it runs, and periodic ticks from a timer. Every other mouse and key
// event is discarded meanwhile: the loop is modal.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

#include "ui/tools/TrackingLoop.h"

class QEventLoop;
class QWidget;

class QtTrackingSource : public QObject, public TrackingSource {
 public:
  // Locations are taken in the window of `view`; `button` is the Qt button tracked.
  QtTrackingSource(QWidget* view, Qt::MouseButton button);
  ~QtTrackingSource() override;

  void startPeriodic(double delay, double period) override;
  void stopPeriodic() override;
  bool releaseQueued() override;
  void discardBeforeRelease() override;
  TrackEvent next() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void push(const TrackEvent& event);

  QPointer<QWidget> view_;
  Qt::MouseButton button_;
  std::deque<TrackEvent> queue_;
  bool tickPending_ = false;
  QTimer timer_;
  double period_ = 0.15;
  QEventLoop* loop_ = nullptr;  // while waiting
  bool ended_ = false;  // the view went away: answer a release
};
