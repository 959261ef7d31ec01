// How a selection draws itself in a document view: ants, their phase and
// when the handles show.
#include <QPainter>

#include <algorithm>
#include <atomic>

#include "document/selections/Marquee.h"
#include "document/selections/MarqueeQuery.h"

namespace {
// Shared by all selections, so their ants move in step; atomic, so threads can step and read it
// without a lock.
std::atomic<int> gPhase{0};
std::atomic<bool> gTimerRedraw{false};
std::atomic<bool> gAnimatesBitmapAnts{false};

// Compares identity: a copy of a listed selection does not match.
bool contains(const GroupObjectList& list, const GroupObject* object) {
  return std::any_of(list.begin(), list.end(), [&](const auto& o) { return o.get() == object; });
}
}  // namespace

void Marquee::incPhase() { ++gPhase; }

int Marquee::phase() { return gPhase; }

// Phase 11 gives 3 / 8 = 0.375, and the pattern repeats after 8 steps.
double Marquee::phaseFraction() { return (gPhase % 8) / 8.0; }

// Holds for every later draw until it is set back to false.
void Marquee::setTimerRedraw(bool timerRedraw) { gTimerRedraw = timerRedraw; }

void Marquee::setAnimatesBitmapAnts(bool animates) { gAnimatesBitmapAnts = animates; }

void Marquee::drawMarqueeWithZoom(QPainter&, double, double) const {}

void Marquee::drawBoundsKnobsWithZoom(QPainter&, double) const {}

bool Marquee::isHighlightedInContext(const DocumentQuery* context) const {
  const auto* query = dynamic_cast<const MarqueeQuery*>(context);
  return query && contains(query->selectedMarquees(), this);
}

// A context that is not a MarqueeQuery, or is null, does not filter by the active list: the ants
// are drawn, but without handles, since isHighlightedInContext then answers false.
void Marquee::drawAtZoom(QPainter& painter, double zoom, const QRectF&, DocumentQuery* context) {
  if (!isActive()) return;
  const auto* query = dynamic_cast<const MarqueeQuery*>(context);
  if (query && !contains(query->activeMarquees(), this)) return;
  // Long traced outlines keep still ants unless asked otherwise.
  if (gTimerRedraw && isLongPath() && !gAnimatesBitmapAnts) return;
  // The early returns come before this save, so it stays paired with the restore below.
  painter.save();
  drawMarqueeWithZoom(painter, zoom, phaseFraction());
  if (!isCaching() && isHighlightedInContext(context)) {
    if (query && query->selectedTool() == MarqueeQuery::kBezierTool)
      drawKnobsWithZoom(painter, zoom);
    else
      drawBoundsKnobsWithZoom(painter, zoom);
  }
  painter.restore();
}
