#include "ui/tools/TrackingLoop.h"

namespace {

// One step: the tool is called back at `p` over erased feedback.
void callBack(TrackingState& state, const TrackingLoop::Hooks& hooks, QPointF p) {
  state.callbackLocation = p;
  state.callbackScrolled = false;
  if (hooks.restoreFeedback) hooks.restoreFeedback();
  hooks.callback();
  state.callbackLastLocation = state.callbackLocation;
  state.callbackFirst = false;
}

}  // namespace

QPointF TrackingLoop::run(TrackingSource& source, const TrackEvent& press, double delay, bool coalesce,
                          TrackingState& state, const Hooks& hooks) {
  bool first = true;
  QPointF last(0, 0);
  QPointF previousWindow = press.location;
  state.callbackFlags = press.flags;
  state.callbackPeriodic = false;
  source.startPeriodic(delay, kPeriod);
  TrackEvent event = press;
  bool left = false;
  while (event.type != TrackEvent::kRelease) {
    const QPointF p = hooks.toDocument(event.location);
    if (hooks.leaves && hooks.leaves(p)) {
      last = p;
      left = true;
      break;
    }
    const bool call = delay != 0 || first || (state.callbackPeriodic && p != state.callbackLastLocation);
    if (call) {
      callBack(state, hooks, p);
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
  // The drag ends where the button was released: a last motion that no
  // tick has reached yet (a quick drag, the moves a queued release threw
  // away) is called back at the release's place.
  if (!left && event.hasLocation) {
    const QPointF p = hooks.toDocument(event.location);
    if (p != state.callbackLastLocation) callBack(state, hooks, p);
    last = p;
  }
  if (hooks.restoreFeedback) hooks.restoreFeedback();
  return last;
}
