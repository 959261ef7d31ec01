#pragma once
// The modal loop that follows the mouse while a tool works: it calls the
// tool back for the steps of a drag until the tracked button is released.
// Its events come from a source: Qt's mouse events and a timer in the
// application, a script in the tests.
//
// With a delay other than 0 the callback runs for every event; with delay 0
// for the first, and afterwards only for periodic ticks whose location
// differs from the last callback's (drags then only carry the location
// forward). With coalescing, a queued release throws away the events queued
// before it, so the loop ends at once. Either way the release ends the drag
// where it happened: when its place differs from the last callback's, the
// callback runs once more there.
#include <QPointF>

#include <functional>

struct TrackEvent {
  enum Type { kDrag, kRelease, kPeriodic };
  Type type = kDrag;
  QPointF location;  // window coordinates
  unsigned flags = 0;  // Qt::KeyboardModifiers
  bool hasLocation = true;  // false: a tick, or a release the source made up (the view went away)
};

class TrackingSource {
 public:
  virtual ~TrackingSource() = default;
  // Periodic ticks: the first after `delay` seconds, then every `period`.
  virtual void startPeriodic(double delay, double period) = 0;
  virtual void stopPeriodic() = 0;
  // Whether a release of the tracked button is queued (the queue is left as it is).
  virtual bool releaseQueued() = 0;
  // Drops every queued event before the first queued release.
  virtual void discardBeforeRelease() = 0;
  // The next queued drag or release, else waits for one or for a tick.
  virtual TrackEvent next() = 0;
};

// What the tools read of the drag being tracked; one set for all tools.
struct TrackingState {
  QPointF callbackLocation, callbackLastLocation;
  bool callbackFirst = true;
  bool callbackPeriodic = false;
  unsigned callbackFlags = 0;
  bool callbackScrolled = false;
};

class TrackingLoop {
 public:
  static constexpr double kPeriod = 0.15;

  struct Hooks {
    std::function<QPointF(QPointF)> toDocument;  // window → document coordinates
    std::function<void()> restoreFeedback;       // erases the last step's feedback
    std::function<void()> callback;
    // Asked with the document location of every step; answering true ends
    // the loop at once (the drag has become a drag-and-drop).
    std::function<bool(QPointF)> leaves;
  };
  // Answers the document location of the last event handled.
  static QPointF run(TrackingSource& source, const TrackEvent& press, double delay, bool coalesce, TrackingState& state,
                     const Hooks& hooks);
};
