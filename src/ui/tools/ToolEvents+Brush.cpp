// The brush tool: each dab runs the selected action through the brush on
// the main layer, driven here on the main thread; with Shift a straight
// line, shown as a marching rubber band until the release.
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "actionmanager/ActionManager.h"
#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/masks/EllipticBrushShape.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionEngine.h"
#include "kit/HVGeometry.h"
#include "ui/tools/BrushSource.h"
#include "ui/tools/ToolEvents.h"
#include "ui/tools/ToolFrame.h"
#include "ui/tools/ToolPalette.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"

using toolframe::SuspendedEngines;

namespace {


ToolEvents::ActionSource& actionSource() {
  static ToolEvents::ActionSource source;
  return source;
}

// The brush engine of the last stroke, kept while it may serve the next.
struct PersistentBrush {
  std::shared_ptr<ActionEngine> engine;
  std::shared_ptr<BrushShape> shape;
  bool airbrush = false;
  bool active = false;
  Document* document = nullptr;  // not retained: the engine's document
};

PersistentBrush& persistent() {
  static PersistentBrush brush;
  return brush;
}

// The brush pane's brush; without the pane (or a brush from it) a round
// brush of the palette's width.
std::shared_ptr<BrushShape> currentBrushShape() {
  if (BrushSource* source = BrushSource::current())
    if (auto shape = source->brushShape()) return std::shared_ptr<BrushShape>(std::move(shape));
  auto shape = std::make_shared<EllipticBrushShape>();
  double w = 1;
  if (BrushPane* pane = ToolPalette::brushPane()) w = pane->brushWidth();
  shape->setWidth(w);
  shape->setHeight(w);
  return shape;
}

double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

QRectF unite(const QRectF& a, const QRectF& b) { return a.isNull() ? b : b.isNull() ? a : a.united(b); }

QRectF toQ(const NSRect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }
NSRect toNS(const QRectF& r) { return NSRect{{float(r.x()), float(r.y())}, {float(r.width()), float(r.height())}}; }

// The document rectangle a dab of the brush at a point covers.
QRectF dabBox(const BrushShape& shape, QPointF at) {
  return toQ(shape.boundingBoxForLocation(NSPoint{float(at.x()), float(at.y())}));
}

QRectF spanned(QPointF a, QPointF b) { return QRectF(a, b).normalized(); }

}  // namespace

void ToolEvents::setActionSource(ActionSource source) { actionSource() = std::move(source); }
bool ToolEvents::hasActivePersistentBrush() { return persistent().active; }

void ToolEvents::purgePersistentBrush() {
  PersistentBrush& p = persistent();
  if (!p.active) return;
  // Cleared first: ending the engine announces changes that purge again.
  auto engine = std::move(p.engine);
  p = PersistentBrush();
  engine->postEndExecThread();
  engine->postEndMainThread();
}

bool ToolEvents::makeBrushEngine(const ActionData& data, bool recordInHistory) {
  DocView* o = owner();
  auto engine = data.brushEngine();
  if (!engine) return false;
  purgePersistentBrush();  // an engine left from another document ends first
  o->notifyMayChange();
  engine->setContext(o->docWindow());
  engine->setDocument(o->document());
  if (recordInHistory) DocMgr::addToActionHistory(std::static_pointer_cast<EngineData>(data.copy()));
  engine->preLaunchMainThread();
  engine->preLaunchExecThread();
  BrushSource* source = BrushSource::current();
  const bool airbrush = source && source->isAirbrushMode();
  auto shape = currentBrushShape();
  shape->setIsAirbrushMode(airbrush);
  engine->setBrushShape(*shape);
  PersistentBrush& p = persistent();
  p.engine = engine;
  p.shape = shape;
  p.airbrush = airbrush;
  p.document = o->document();
  // Alive from now on: whatever ends it (an undo, another tool) closes its undo step.
  p.active = true;
  return true;
}

namespace {
std::shared_ptr<ActionData> selectedAction() {
  if (actionSource()) return actionSource()();
  ActionManager* manager = ActionManager::activeManager();
  return manager ? manager->selectedActionData() : nullptr;
}

// The brush of another document, or of a stroke left open, ends before a stroke here.
bool persistentServes(Document* document) {
  const PersistentBrush& p = persistent();
  return BitmapView::persistentBrush() && p.active && p.document == document;
}
}  // namespace

void ToolEvents::brush(QMouseEvent* event) {
  DocView* o = owner();
  auto data = selectedAction();
  if (!data || !o->isIdle() || !o->document()) {
    DocMgr::beep();
    return;
  }
  SuspendedEngines engines;
  if (!persistentServes(o->document()) && !makeBrushEngine(*data, true)) {
    DocMgr::refuse(*data);
    return;
  }
  PersistentBrush& p = persistent();
  callbackRect_ = callbackRect2_ = QRectF();
  lastRedisplay_ = now();
  callbackBool_ = p.airbrush;
  state_.callbackLocation = state_.callbackLastLocation = anchor_;
  state_.callbackPeriodic = false;
  brushCallback();
  genericEventLoop([this] { brushCallback(); }, event, callbackBool_ ? 0.01 : 0.05, true);
  if (!callbackRect2_.isNull()) o->document()->displayAllRect(callbackRect2_);
  if (p.engine) p.engine->setIsClean(true);
  if (!BitmapView::persistentBrush()) purgePersistentBrush();
}

void ToolEvents::brushCallback() {
  PersistentBrush& p = persistent();
  if (!p.engine) return;
  const QPointF at = state_.callbackLocation;
  if (!callbackBool_ || state_.callbackPeriodic) {
    if (state_.callbackFirst) {
      p.engine->brushDownAt(at.x(), at.y());
      state_.callbackFirst = false;
    } else {
      const QPointF from = state_.callbackLastLocation;
      p.engine->applyBrushAt(from.x(), from.y(), at.x(), at.y());
    }
    callbackRect2_ = unite(callbackRect2_, dabBox(*p.shape, at));
  }
  const double t = now();
  if (t - lastRedisplay_ > 0.1 && !callbackRect2_.isNull()) {
    const QRectF whole = toQ(HVIntegralRect(toNS(callbackRect2_)));
    if (callbackBool_ || whole != callbackRect_) owner()->document()->displayAllRect(whole);
    callbackRect_ = whole;
    callbackRect2_ = dabBox(*p.shape, at);
    lastRedisplay_ = t;
  }
}

void ToolEvents::line(QMouseEvent* event) {
  DocView* o = owner();
  auto data = selectedAction();
  if (!data || !o->isIdle() || !o->document()) {
    DocMgr::beep();
    return;
  }
  const QPointF p0 = anchor_;
  SuspendedEngines engines;
  callbackInt_ = 0;
  if (!persistentServes(o->document()) && !makeBrushEngine(*data, false)) {
    DocMgr::beep();
    return;
  }
  const QPointF last = genericEventLoop([this] { lineCallback(); }, event, 0.15, false);
  PersistentBrush& p = persistent();
  p.engine->brushDownAt(p0.x(), p0.y());
  p.engine->applyBrushAt(p0.x(), p0.y(), last.x(), last.y());
  if (!BitmapView::persistentBrush()) {
    purgePersistentBrush();
  } else {
    o->document()->displayAllRect(dabBox(*p.shape, p0).united(dabBox(*p.shape, last)));
  }
}

void ToolEvents::lineCallback() {
  DocView* o = owner();
  const QPointF from = anchor_, to = state_.callbackLocation;
  const QRectF r = spanned(from, to);
  // An exactly horizontal or vertical line shows no rubber band.
  if (r.width() == 0 || r.height() == 0) {
    callbackRect_ = QRectF();
    return;
  }
  const double zoom = o->currentZoom();
  const double grow = 4 * std::max(1 / zoom, 1.0);  // the feedback grows the area once more
  const double phase = double(callbackInt_ % 7) / 6;
  drawFeedback(r.adjusted(-grow, -grow, grow, grow), [from, to, phase](QPainter& painter) {
    QPen pen(Qt::white, 0);
    painter.setPen(pen);
    painter.drawLine(from, to);
    // Cosmetic pen: the dashes are 10 screen points at any zoom.
    pen.setColor(Qt::black);
    pen.setDashPattern({10, 10});
    pen.setDashOffset(std::trunc(2 * 10 * phase));
    painter.setPen(pen);
    painter.drawLine(from, to);
  });
  ++callbackInt_;
  callbackRect_ = r;
}
