/*
 * Runs a drag from press to release and returns the last document point reached. The loop and the
 * callback share `state`: the loop fills in the location before the call and reads it back
 * afterwards.
 */
#include "ui/TrackingLoop.h"

QPointF TrackingLoop::run(TrackingSource& source, const TrackEvent& press, double delay, bool coalesce,
                          TrackingState& state, const Hooks& hooks) {
  bool first = true;
  QPointF last(0, 0);
  QPointF previousWindow = press.location;
  state.callbackFlags = press.flags;
  state.callbackPeriodic = false;
  source.startPeriodic(delay, kPeriod);
  TrackEvent event = press;
  while (event.type != TrackEvent::kRelease) {
    const QPointF p = hooks.toDocument(event.location);
    if (hooks.leaves && hooks.leaves(p)) {
      last = p;
      break;
    }
    // With a zero delay, only the first pass and periodic events at a changed point call;
    // otherwise every pass does.
    const bool call = delay != 0 || first || (state.callbackPeriodic && p != state.callbackLastLocation);
    if (call) {
      state.callbackLocation = p;
      state.callbackScrolled = false;
      if (hooks.restoreFeedback) hooks.restoreFeedback();
      hooks.callback();
      state.callbackLastLocation = state.callbackLocation;
      state.callbackFirst = false;
      first = false;
    }
    last = p;
    if (coalesce && source.releaseQueued()) source.discardBeforeRelease();
    event = source.next();
    if (event.type == TrackEvent::kPeriodic) {
      event.location = previousWindow;
      state.callbackPeriodic = true;
    } else {
      state.callbackPeriodic = false;
      state.callbackFlags = event.flags;
      previousWindow = event.location;
    }
  }
  source.stopPeriodic();
  if (hooks.restoreFeedback) hooks.restoreFeedback();
  return last;
}
