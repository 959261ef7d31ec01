/*
 * Turns the mouse and key events of a document view into tool actions, from drawing and reshaping
 * selections to picking layers and running commands. An event filter notes each press and the tool
 * it hit with; the view's press handler then passes it to mouseDown or rightMouseDown, and most
 * tools follow the mouse in genericEventLoop until the release. The loop steps read the pointer
 * from state_ and the press point from anchor_, and draw on an overlay instead of the document.
 * While tracking_ is set, the filter and the handler leave further events alone. A tool that adds
 * a selection snapshots before the change and again once it is shaped.
 */
#include "ui/tools/ToolEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actionmanager/ActionManager.h"
#include "actionmanager/RightClickMenu.h"
#include "app/documents/DocMgr.h"
#include "app/shell/DocPrefs.h"
#include "document/selections/BezierMarquee.h"
#include "document/documents/Document.h"
#include "document/selections/FreehandMarquee.h"
#include "document/objects/GOUndoEntry.h"
#include "document/selections/BitmapMarquee.h"
#include "document/objects/GroupRoot.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/selections/MarqueeGroup.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/Interface.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedColorPanel.h"
#include "ui/inspectors/SelectionInspector.h"
#include "ui/tools/QtTrackingSource.h"
#include "ui/tools/ToolFrame.h"
#include "ui/tools/ToolPalette.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"

namespace {

// A local static is built on first use, so the setter works however early it is called. While the
// function is empty, new selections keep the settings they were made with.
std::function<void(Marquee&)>& marqueeSettings() {
  static std::function<void(Marquee&)> apply;
  return apply;
}

// While no maker is set, genericEventLoop follows the real mouse through QtTrackingSource.
ToolEvents::SourceMaker& sourceMaker() {
  static ToolEvents::SourceMaker maker;
  return maker;
}

// The tool keys, in the order of the tool numbers.
constexpr char kToolKeys[] = "refbtswpaozch";

using toolframe::Caching;
using toolframe::localized;
using toolframe::SuspendedEngines;

}  // namespace

// The function is kept until clear or the next draw, because paintEvent may call it again;
// whatever it captures by reference must live that long.
void FeedbackView::draw(const QRectF& viewArea, Drawing drawing) {
  drawing_ = std::move(drawing);
  area_ = viewArea.toAlignedRect().intersected(rect());
  // repaint paints at once, where update would wait for the event loop, so each step of a drag is
  // seen immediately.
  repaint(area_);
}

void FeedbackView::clear() {
  if (!drawing_) return;
  // Dropped before the repaint: paintEvent then draws nothing and the view below shows through. A
  // second clear returns early.
  drawing_ = nullptr;
  if (!area_.isEmpty()) repaint(area_);
  area_ = QRect();
}

void FeedbackView::paintEvent(QPaintEvent*) {
  if (!drawing_) return;
  QPainter painter(this);
  painter.setClipRect(area_);
  drawing_(painter);
}

ToolEvents::ToolEvents(BitmapView& view, QObject* parent) : QObject(parent), view_(&view) {
  // The view is the overlay's Qt parent and deletes it.
  feedback_ = new FeedbackView(&view);
  feedback_->setObjectName("toolFeedback");
  feedback_->setupForView(&view);
  view.installEventFilter(this);
  view.setAcceptDrops(true);
  // The handler is given only a point and modifiers, so it takes the full event that eventFilter
  // stored just before. Returning false leaves the press to the view.
  view.setMousePressHandler([this](BitmapView&, QPointF, Qt::KeyboardModifiers) {
    QMouseEvent* press = press_;
    // Taken once: the pointer is good only while Qt delivers this press, and must not be found
    // again by a later call.
    press_ = nullptr;
    if (!press || tracking_ || !owner()) return false;
    if (press->button() == Qt::LeftButton)
      mouseDown(press);
    else if (press->button() == Qt::RightButton)
      rightMouseDown(press);
    else
      return false;
    return true;
  });
}

void ToolEvents::setMarqueeSettings(std::function<void(Marquee&)> apply) { marqueeSettings() = std::move(apply); }

void ToolEvents::applyMarqueeSettings(Marquee& marquee) {
  if (marqueeSettings()) marqueeSettings()(marquee);
}
void ToolEvents::setSourceMaker(SourceMaker maker) { sourceMaker() = std::move(maker); }

DocView* ToolEvents::owner() const { return view_->owner(); }

// Null when the view has no palette, since the palette is what leads to the tools.
ToolEvents* ToolEvents::forView(const DocView* view) {
  ToolPalette* palette = ToolPalette::forView(view);
  return palette ? palette->events() : nullptr;
}

// Returning true keeps an event from the view. Presses return false on purpose, because the view
// must receive them to call the press handler.
bool ToolEvents::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_ || tracking_ || !owner()) return false;
  if (dragEvent(event)) return true;
  // The press reaches the view's press entry point, which hands it on here.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    // The event is kept by pointer, not copied, so it has to be used before this delivery ends.
    press_ = static_cast<QMouseEvent*>(event);
    // Read before the press takes the focus: that ends text editing, which
    // chooses the arrow, but this press still belongs to the tool it hit with.
    pressTool_ = owner()->selectedTool();
  }
  if (event->type() == QEvent::KeyPress) {
    keyDown(static_cast<QKeyEvent*>(event));
    // keyDown accepts the keys it handles and ignores the rest, which then go on to the view.
    return event->isAccepted();
  }
  return false;
}

void ToolEvents::mouseDown(QMouseEvent* event) {
  DocView* o = owner();
  const QPointF p = view_->convertPointFromView(event->position(), view_);
  // Makes the first step of a brush stroke a single dab; later steps join the last point to the
  // new one.
  state_.callbackFirst = true;
  anchor_ = p;
  // The tool noted at the press wins over the current one. It is used up here, and -1 means none
  // was noted, as when rightMouseDown has just chosen the arrow.
  const int tool = pressTool_ >= 0 ? pressTool_ : o->selectedTool();
  pressTool_ = -1;
  if (event->modifiers() & Qt::ControlModifier) {
    QPointF inside;
    // Without mouse coordinates the press is not swallowed but goes on to the tool. Once they are
    // found it ends here, even if there is no colour at the point.
    if (o->getMouseCoordinates(inside)) {
      if (auto color = o->colorAt(p)) SharedColorPanel::setColor(*color);
      return;
    }
  }
  // Meta + click is the custom click (Ctrl + click picks a colour).
  if (event->modifiers() & Qt::MetaModifier) {
    // A brush engine kept from an earlier stroke is ended, closing its undo step, before the
    // custom hooks run.
    purgePersistentBrush();
    tracking_ = true;
    customClick(event);
    tracking_ = false;
    return;
  }
  // Set until the tool returns, so that events arriving during its loop start no second tool.
  tracking_ = true;
  switch (tool) {
    case ToolPalette::kRectangle:
    case ToolPalette::kEllipse:
    case ToolPalette::kStar:
      // The change is announced before the tool touches the document. The brush does so itself
      // when it makes an engine, and zoom, crop and hand skip it here.
      o->notifyMayChange();
      newBezier(event);
      break;
    case ToolPalette::kFreehand:
      o->notifyMayChange();
      newFreehand(event);
      break;
    case ToolPalette::kBezier:
      o->notifyMayChange();
      bezierEvent(event);
      break;
    case ToolPalette::kFill:
      o->notifyMayChange();
      newFill(event);
      break;
    case ToolPalette::kText:
      o->notifyMayChange();
      newText(event);
      break;
    case ToolPalette::kBrush:
      if (event->modifiers() & Qt::ShiftModifier)
        line(event);
      else
        brush(event);
      break;
    case ToolPalette::kZoom: zoom(event); break;
    case ToolPalette::kCrop: crop(event); break;
    case ToolPalette::kHand: hand(event); break;
    case ToolPalette::kArrow:
    case ToolPalette::kRotate:
      o->notifyMayChange();
      arrowEvent(event);
      break;
    default: break;
  }
  tracking_ = false;
  // The tools that shape a selection ask for the cached screen image to be kept during the drag;
  // here it is released.
  o->setKeepsCache(false);
}

// The tests run in order of precedence, tool letters first, so a letter in kToolKeys never reaches
// the commands below. Every handled key is accepted, even if it had nothing to act on.
void ToolEvents::keyDown(QKeyEvent* event) {
  DocView* o = owner();
  const QString text = event->text();
  if (!text.isEmpty()) {
    const char c = char(text.at(0).toLower().toLatin1());
    // The position in kToolKeys is the tool number: r gives 0 and b gives 3. A character outside
    // Latin-1 becomes 0, and strchr would match that with the string's end and give 13, hence the
    // test of c.
    if (const char* k = c ? std::strchr(kToolKeys, c) : nullptr) {
      if (ToolPalette* palette = ToolPalette::forView(o)) palette->selectTool(int(k - kToolKeys));
      event->accept();
      return;
    }
  }
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Plus:
    case Qt::Key_PageDown:
      cycleMainLayer(1);
      event->accept();
      return;
    case Qt::Key_Minus:
    case Qt::Key_PageUp:
      cycleMainLayer(-1);
      event->accept();
      return;
    default: break;
  }
  const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
  // Document y grows upwards, so Up adds to it: Shift and Up move the selection by (0, 10).
  const struct {
    int key;
    double dx, dy;
  } moves[] = {{Qt::Key_Up, 0, step}, {Qt::Key_Down, 0, -step}, {Qt::Key_Left, -step, 0}, {Qt::Key_Right, step, 0}};
  for (const auto& m : moves)
    if (event->key() == m.key) {
      moveSelectionBy(m.dx, m.dy);
      event->accept();
      return;
    }
  if (event->key() == Qt::Key_Space) {
    o->toggleZoom();
    event->accept();
    return;
  }
  if (!text.isEmpty()) {
    const QChar c = text.at(0);
    if (c >= '0' && c <= '9') {
      // The digit is the intensity itself, except that 0 stands for 10; 7 gives 7.
      ActionManager::setIntensity(c == '0' ? 10 : c.digitValue());
      event->accept();
      return;
    }
    if (c.toLower() == 'g' || c.toLower() == 'm') {
      if (ActionManager* manager = ActionManager::activeManager()) {
        if (c.toLower() == 'g')
          manager->run();
        else
          manager->runMask();
      }
      event->accept();
      return;
    }
  }
  // The delete character is also recognised by its text, in case the key code is neither of the
  // two.
  if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace || text == QString(QChar(127))) {
    SelectionInspector& pane = SelectionInspector::sharedInstance();
    const bool layers = pane.removeSelectedLayers();
    const bool marquees = pane.removeSelectedMarquees();  // both are always asked
    if (!layers && !marquees) DocMgr::beep();
    event->accept();
    return;
  }
  // The filter sees Tab before the view does, so accepting it also stops Qt from moving the focus.
  if (event->key() == Qt::Key_Tab) {
    o->toggleMaskActivation();
    event->accept();
    return;
  }
  event->ignore();
}

// Runs one drag from the press to its end and returns the last point; line and customClick use
// that as the end of the stroke. The callback takes no arguments: it finds the pointer and
// modifiers in state_.
QPointF ToolEvents::genericEventLoop(const std::function<void()>& callback, QMouseEvent* press, double delay, bool coalesce,
                                     const std::function<bool(QPointF)>& leaves) {
  // The loop follows the button that began it, which lets rightMouseDown reuse the arrow tool.
  const Qt::MouseButton button = press->button() == Qt::LeftButton ? Qt::LeftButton : Qt::RightButton;
  std::unique_ptr<TrackingSource> source =
      sourceMaker() ? sourceMaker()(view_, button) : std::make_unique<QtTrackingSource>(view_, button);
  QWidget* window = view_->window();
  const TrackEvent first{TrackEvent::kDrag, window->mapFromGlobal(press->globalPosition()), unsigned(press->modifiers())};
  TrackingLoop::Hooks hooks;
  hooks.toDocument = [this](QPointF w) { return view_->convertPointFromView(w, nullptr); };
  // Lets the loop wipe the outline of the last step from the overlay.
  hooks.restoreFeedback = [this] { feedback_->clear(); };
  hooks.callback = callback;
  hooks.leaves = leaves;
  return TrackingLoop::run(*source, first, delay, coalesce, state_, hooks);
}

// The drawing function works in document coordinates and is copied, because the overlay keeps it
// after this call returns.
void ToolEvents::drawFeedback(const QRectF& documentArea, const std::function<void(QPainter&)>& drawing) {
  DocView* o = owner();
  // Room for line widths, added once in document units and once in view units. At zoom 0.25 it is
  // 4 each time; at zoom 1 or more it is 1.
  const double grow = std::max(1 / o->currentZoom(), 1.0);
  QRectF viewArea = view_->convertDocRectToView(documentArea.adjusted(-grow, -grow, grow, grow));
  viewArea = viewArea.adjusted(-grow, -grow, grow, grow).intersected(view_->visibleRect());
  feedback_->draw(view_->viewToLocal(viewArea), [o, drawing](QPainter& painter) {
    painter.save();
    // Puts the painter into document coordinates, so a caller can draw its points as they are.
    o->translateForMarquees(painter);
    drawing(painter);
    painter.restore();
  });
}

// Removes, but does not add: the caller adds the selection and then closes the returned undo step
// with postActionSnapshot. The new selection is already part of the first snapshot. It may be
// null, as for selectAll.
std::shared_ptr<GOUndoEntry> ToolEvents::autoRemoveMarqueesAndAdd(const std::shared_ptr<GroupObject>& marquee, bool shift) {
  DocView* o = owner();
  Document* document = o->document();
  o->notifyMayChange();
  auto undo = std::make_shared<GOUndoEntry>(document);
  if (BitmapView::dragReplacesMarquee() && !shift) {
    GroupObjectList objects = document->rootMarquee()->deepLayers();
    if (!objects.empty()) objects.erase(objects.begin());  // not the root itself
    if (marquee) objects.push_back(marquee);
    // Taken before the selections are cleared, so that undo can bring them back.
    undo->preActionSnapshotWithObjects(objects);
    o->clearAllMarquees();
  } else {
    // Nothing is removed here, so the new selection is all the step has to cover.
    GroupObjectList objects;
    if (marquee) objects.push_back(marquee);
    undo->preActionSnapshotWithObjects(objects);
  }
  undo->setTitle(localized("MarqAddUndo"));
  return undo;
}

// Makes the selection at the press point, puts it into the document and lets the same drag shape
// it. A tool that draws no path beeps before anything has changed.
void ToolEvents::newBezier(QMouseEvent* event) {
  DocView* o = owner();
  const QPointF p = anchor_;
  std::shared_ptr<BezierMarquee> marquee;
  switch (o->selectedTool()) {
    case ToolPalette::kRectangle: marquee = BezierMarquee::initRectangularMarqueeWithAnchor(p); break;
    case ToolPalette::kEllipse: marquee = BezierMarquee::initEllipticMarqueeWithAnchor(p); break;
    case ToolPalette::kStar: marquee = BezierMarquee::initStarMarqueeWithAnchor(p, 0.3, 14); break;
    case ToolPalette::kBezier: marquee = std::make_shared<BezierMarquee>(p); break;
    default: DocMgr::beep(); return;
  }
  auto undo = autoRemoveMarqueesAndAdd(marquee, event->modifiers() & Qt::ShiftModifier);
  if (marqueeSettings()) marqueeSettings()(*marquee);
  o->document()->addMarquee(marquee);
  o->selectLayer(marquee);
  if (o->selectedTool() == ToolPalette::kBezier)
    bezierKnobDrag(marquee, marquee->addKnobAtPoint(p), event);  // -1: the first point stays
  else
    resizeObject(marquee, event);
  // Closed after the drag, so making and shaping the selection are undone together.
  undo->postActionSnapshot();
  o->notifyDidRearrange();
}

void ToolEvents::hideAndRedisplay(GroupObject& object) {
  // The view is redrawn without the object, so the kept screen image does not hold its old outline
  // under the one being dragged. repaint must finish before the object becomes active again.
  object.setIsActive(false);
  owner()->displayView();
  view_->repaint();
  object.setIsActive(true);
}

// One step of a selection being shaped by a drag: the screen image kept,
// the step announced, the outline drawn.
void ToolEvents::drawResizing(Marquee& marquee) {
  owner()->setKeepsCache(true);
  NotificationCenter::defaultCenter().postNotificationName("DynamicResize", view_);
  drawOutline(marquee);
}

// The selection is captured by reference, so it must outlive the drawing held by the overlay; the
// drag loops hold it by shared pointer.
void ToolEvents::drawOutline(Marquee& marquee) {
  DocView* o = owner();
  const QRectF visible = o->visibleRect();
  drawFeedback(marquee.redrawFrame(), [&marquee, o, visible](QPainter& painter) {
    marquee.drawAtZoom(painter, o->currentZoom(), visible, o);
  });
}

// Shapes a new selection by dragging its knob 2. The inner block ends the caching and lets the
// engines go on before the rearrangement is announced.
void ToolEvents::resizeObject(const std::shared_ptr<Marquee>& marquee, QMouseEvent* event) {
  {
    SuspendedEngines engines;
    Caching caching;
    hideAndRedisplay(*marquee);
    // Each step starts again from the selection as it was made, so the
    // result depends only on the mouse. Unless centred, the corner opposite
    // the dragged one is put on the press point first: a drag from A to B
    // spans exactly A to B (the new selection lies around the press point).
    const HVAffineTransform made = marquee->transform();
    // Copied, so that each step measures from the same press point.
    const QPointF press = anchor_;
    genericEventLoop(
        [this, marquee, made, press] {
          const auto flags = Qt::KeyboardModifiers(state_.callbackFlags);
          const bool centred = flags & Qt::AltModifier;
          marquee->setTransform(made);
          if (!centred) {
            const QRectF box = marquee->untransformedBoundingBox();
            const QPointF corner = made.transformPoint(QPointF(box.left(), box.top() + box.height()));
            // Moves the whole selection so that the fixed corner meets the press: with the press
            // at (100, 100) and the corner at (95, 105), the anchor shifts by (5, -5).
            marquee->setAnchor(marquee->anchor() + (press - corner));
          }
          marquee->scaleBoundsKnob(2, state_.callbackLocation, centred, flags & Qt::ControlModifier);
          drawResizing(*marquee);
        },
        event, 0, true);
    // The group is brought up to date once, after the drag, not at every step.
    if (GroupRoot* group = marquee->supergroup()) group->recalc();
  }
  owner()->notifyDidRearrange();
}

void ToolEvents::newFreehand(QMouseEvent* event) {
  DocView* o = owner();
  {
    Caching caching;
    SuspendedEngines engines;
    auto marquee = std::make_shared<FreehandMarquee>(anchor_);
    auto undo = autoRemoveMarqueesAndAdd(marquee, event->modifiers() & Qt::ShiftModifier);
    if (marqueeSettings()) marqueeSettings()(*marquee);
    o->document()->addMarquee(marquee);
    o->selectLayer(marquee);
    // The selection is already in the document, so it is hidden once before the trace is drawn on
    // the overlay.
    hideAndRedisplay(*marquee);
    genericEventLoop(
        [this, marquee] {
          marquee->addPoint(state_.callbackLocation);
          drawOutline(*marquee);
        },
        event, 0, true);
    // The trace is finished before the group is recalculated and the snapshot taken, so redo
    // brings back the completed outline.
    marquee->endTrace();
    if (GroupRoot* group = marquee->supergroup()) group->recalc();
    undo->postActionSnapshot();
  }
  o->notifyDidRearrange();
}

// Works by removal: no selection is passed, so the helper clears the present ones when drags
// replace selections, and the undo step is closed at once.
void ToolEvents::selectAll() {
  auto undo = autoRemoveMarqueesAndAdd(nullptr, false);
  undo->postActionSnapshot();
  owner()->notifyDidRearrange();
}

namespace {
// One set of tolerances serves all views; newFill copies it when a fill starts.
ToolEvents::FillTolerances gFillTolerances;

// Compares identity: an equal but separate object does not count.
bool among(const GroupObjectList& list, const GroupObject* object) {
  return std::any_of(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
}
}  // namespace

void ToolEvents::setFillTolerances(const FillTolerances& tolerances) { gFillTolerances = tolerances; }
ToolEvents::FillTolerances ToolEvents::fillTolerances() { return gFillTolerances; }

void ToolEvents::bezierKnobDrag(const std::shared_ptr<BezierMarquee>& marquee, int knob, QMouseEvent* event) {
  {
    Caching caching;
    SuspendedEngines engines;
    hideAndRedisplay(*marquee);
    callbackInt_ = knob;
    genericEventLoop(
        [this, marquee] {
          // A negative knob moves nothing, though the outline is still drawn; this is the case for
          // the first point of a new path.
          if (callbackInt_ >= 0) marquee->moveKnob(callbackInt_, state_.callbackLocation);
          drawResizing(*marquee);
        },
        event, 0, true);
    if (GroupRoot* group = marquee->supergroup()) group->recalc();
  }
  owner()->notifyDidRearrange();
}

// The first hit wins, with selections asked before layers. The two outputs are set only when the
// result is true.
bool ToolEvents::checkKnobHit(int& knob, std::shared_ptr<GroupObject>& object, bool bezier) const {
  DocView* o = owner();
  const double zoom = o->currentZoom();
  GroupObjectList candidates = o->activeMarquees();
  // The bezier tool moves path points only: layers and bounds knobs are not its.
  if (!bezier)
    for (const auto& layer : o->activeTrueLayers()) candidates.push_back(layer);
  for (const auto& candidate : candidates) {
    auto* transformed = dynamic_cast<TransformObject*>(candidate.get());
    // An object that is not highlighted in this view cannot be caught by its knobs.
    if (!transformed || !candidate->isHighlightedInContext(o)) continue;
    if (bezier) {
      if (auto* path = dynamic_cast<BezierMarquee*>(candidate.get())) {
        const int k = path->knobAtPoint(anchor_, zoom);
        if (k != -1) {
          knob = k;
          object = candidate;
          return true;
        }
      }
      continue;
    }
    const int k = candidate->boundsKnobAtPoint(anchor_, zoom);
    if (k != -1) {
      knob = k;
      object = candidate;
      return true;
    }
  }
  return false;
}

// A press has three outcomes: it adds a point to the single selected free path, drags a point it
// hit, or starts a new path.
void ToolEvents::bezierEvent(QMouseEvent* event) {
  DocView* o = owner();
  const double zoom = o->currentZoom();
  const GroupObjectList& selected = o->selectedMarquees();
  if (selected.size() == 1) {
    auto path = std::dynamic_pointer_cast<BezierMarquee>(selected.front());
    // The press must miss the path's own points; one that hits goes on to the knob test below and
    // moves that point instead.
    if (path && path->bezierType() == BezierMarquee::kFree && path->knobAtPoint(anchor_, zoom) == -1) {
      bezierKnobDrag(path, path->addKnobAtPoint(anchor_), event);
      return;
    }
  }
  int knob = -1;
  std::shared_ptr<GroupObject> object;
  if (checkKnobHit(knob, object, true)) {
    auto path = std::static_pointer_cast<BezierMarquee>(object);
    {
      SuspendedEngines engines;
      Caching caching;
      o->setKeepsCache(true);
      hideAndRedisplay(*path);
      auto undo = std::make_shared<GOUndoEntry>(o->document());
      // Taken before the first move, so undo returns the point to where it was.
      undo->preActionSnapshotWithObjects({object});
      undo->setTitle(localized("MarqResizeUndo"));
      callbackInt_ = knob;
      genericEventLoop(
          [this, path] {
            owner()->setKeepsCache(true);
            path->moveKnob(callbackInt_, state_.callbackLocation);
            drawOutline(*path);
          },
          event, 0, true);
      undo->postActionSnapshot();
    }
    o->notifyDidRearrange();
    return;
  }
  newBezier(event);
}

void ToolEvents::newFill(QMouseEvent* event) {
  DocView* o = owner();
  const bool replacing = BitmapView::dragReplacesMarquee() && !(event->modifiers() & Qt::ShiftModifier);
  std::shared_ptr<GroupObject> target;
  if (replacing) {
    // While selections are replaced, only layers are asked. The other way asks selections first,
    // and hitting one ends in a beep, as it is not a Layer.
    target = layerUnderMouseAt(anchor_);
  } else {
    o->makeHidden(o->allMarquees());
    target = objectUnderMouseAt(anchor_);
  }
  auto layer = std::dynamic_pointer_cast<Layer>(target);
  if (!layer) {
    DocMgr::beep();
    return;
  }
  {
    SuspendedEngines engines;
    const FillTolerances t = gFillTolerances;
    auto marquee = BitmapMarquee::initFillMarqueeWithLayer(*layer, anchor_, t.hueFull, t.hueZero, t.saturationFull,
                                                          t.saturationZero, t.brightnessFull, t.brightnessZero, t.alphaFull,
                                                          t.alphaZero);
    // No selection has been cleared yet, so a fill that yields nothing leaves the old ones in
    // place.
    if (!marquee) {
      DocMgr::beep();
      return;
    }
    if (marqueeSettings()) marqueeSettings()(*marquee);
    // Adding instead of replacing is passed on as the shift argument.
    auto undo = autoRemoveMarqueesAndAdd(marquee, !replacing);
    o->document()->addMarquee(marquee);
    o->selectLayer(marquee);
    if (GroupRoot* group = marquee->supergroup()) group->recalc();
    undo->postActionSnapshot();
  }
  o->notifyDidRearrange();
}

// Two passes over all layers: a hit by isPointOnObject on any layer beats a hit by
// isPointInObject, even on a layer earlier in the list.
std::shared_ptr<GroupObject> ToolEvents::topLayerUnderMouseAt(QPointF point) const {
  DocView* o = owner();
  const double zoom = o->currentZoom();
  const GroupObjectList active = o->activeTrueLayers();
  const GroupObjectList all = o->allLayers();
  for (const auto& layer : all)
    if (among(active, layer.get()) && layer->isPointOnObject(point, zoom)) return layer;
  for (const auto& layer : all)
    if (among(active, layer.get()) && layer->isPointInObject(point, zoom)) return layer;
  return nullptr;
}

std::shared_ptr<GroupObject> ToolEvents::layerUnderMouseAt(QPointF point) const {
  auto main = owner()->toProcessLayer();
  // The layer being processed wins wherever its bounding box holds the point, even if another
  // layer would be hit there.
  if (main && main->boundingBox().contains(point)) return main;
  return topLayerUnderMouseAt(point);
}

// Goes from the most specific hit to the least: knobs of selected objects, then selections, then
// layers. Within each pass the order of the document's list decides.
std::shared_ptr<GroupObject> ToolEvents::objectUnderMouseAt(QPointF point) const {
  DocView* o = owner();
  const double zoom = o->currentZoom();
  for (const auto& m : o->selectedMarquees())
    if (m->boundsKnobAtPoint(point, zoom) != -1) return m;
  for (const auto& l : o->selectedTrueLayers())
    if (l->boundsKnobAtPoint(point, zoom) != -1) return l;
  // These two lists only tell who takes part in a pass; the walk itself follows allMarquees.
  const GroupObjectList process = o->toProcessMarquees();
  const GroupObjectList selectedTrue = o->selectedTrueMarquees();
  const GroupObjectList allMarq = o->allMarquees();
  for (const auto& m : allMarq)
    if (among(process, m.get()) && m->isPointOnObject(point, zoom)) return m;
  for (const auto& m : allMarq)
    if (among(selectedTrue, m.get()) && m->isPointInObject(point, zoom)) return m;
  for (const auto& m : allMarq)
    if (among(process, m.get()) && m->isPointInObject(point, zoom)) return m;
  const GroupObjectList active = o->activeLayers();
  const GroupObjectList all = o->allLayers();
  for (const auto& l : all)
    if (among(active, l.get()) && l->isPointOnObject(point, zoom)) return l;
  for (const auto& l : all)
    if (among(active, l.get()) && l->isPointInObject(point, zoom)) return l;
  return nullptr;
}

// Lists the layers in the reverse of allLayers, and tests bounding boxes only, so a layer is
// offered even where a click would miss its shape.
GroupObjectList ToolEvents::sortedActiveLayersAtPoint(QPointF point) const {
  DocView* o = owner();
  const GroupObjectList active = o->activeTrueLayers();
  GroupObjectList all = o->allLayers();
  GroupObjectList out;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (among(active, it->get()) && (*it)->boundingBox().contains(point)) out.push_back(*it);
  return out;
}

void ToolEvents::cycleMainLayer(int step) {
  DocView* o = owner();
  const GroupObjectList active = o->activeTrueLayers();
  GroupObjectList list;
  for (const auto& l : o->allLayers())
    if (among(active, l.get())) list.push_back(l);
  const auto main = o->toProcessLayer();
  const int n = int(list.size());
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& l) { return l.get() == main.get(); });
  // Without a current layer among the active ones there is no place to step from, so nothing
  // happens.
  if (n == 0 || it == list.end()) return;
  const int i = int(it - list.begin());
  // A positive step goes towards the front of the list and wraps: of 3 layers, step 1 from index 0
  // gives 2, and step -1 from index 2 gives 0. Adding n again keeps the index from going negative
  // for larger steps.
  const auto next = list[size_t(((i + n - step) % n + n) % n)];
  o->selectLayer(next);
  o->setToProcessLayer(next);
}

// The hooks get the layer under the mouse, or null where there is none. Dragging looks it up at
// every step, but the release reports the layer of the press again.
void ToolEvents::customClick(QMouseEvent* event) {
  DocView* o = owner();
  Document* document = o->document();
  auto layerAt = [this](QPointF p) { return std::dynamic_pointer_cast<Layer>(topLayerUnderMouseAt(p)); };
  auto ns = [](QPointF p) { return NSPoint{float(p.x()), float(p.y())}; };
  const auto first = layerAt(anchor_);
  Interface::privateCustomMessage(Interface::CustomHook::MouseDown, ns(anchor_), first.get(), document);
  const QPointF last = genericEventLoop(
      [&] {
        const auto layer = layerAt(state_.callbackLocation);
        Interface::privateCustomMessage(Interface::CustomHook::MouseDragged, ns(state_.callbackLocation), layer.get(),
                                        document);
      },
      event, 0, true);
  Interface::privateCustomMessage(Interface::CustomHook::MouseUp, ns(last), first.get(), document);
}

void ToolEvents::rightMouseDown(QMouseEvent* event) {
  DocView* o = owner();
  if (DocPrefs::sharedInstance().rightMouseDrags()) {
    ToolPalette* palette = ToolPalette::forView(o);
    if (!palette) return;
    const int previous = palette->selectedTool();
    // The arrow is chosen only for this drag; the previous tool comes back when mouseDown returns.
    palette->selectTool(ToolPalette::kArrow);
    pressTool_ = -1;  // the tool recorded at the press was the previous one
    mouseDown(event);  // the loop follows the right button
    palette->selectTool(previous);
    return;
  }
  const GroupObjectList layers = sortedActiveLayersAtPoint(view_->convertPointFromView(event->position(), view_));
  if (layers.empty()) return;
  QStringList names;
  // The menu opens on the layer being processed, or on the first entry if that layer is not under
  // the mouse.
  int preselected = 0;
  const auto main = o->toProcessLayer();
  for (size_t i = 0; i < layers.size(); ++i) {
    names << QString::fromStdString(layers[i]->name());
    if (layers[i].get() == main.get()) preselected = int(i);
  }
  // While the menu is open, the filter leaves the view's events alone.
  tracking_ = true;
  const int chosen = RightClickMenu::selectedIndexWithItems(names, preselected, event->globalPosition().toPoint());
  tracking_ = false;
  // An index outside the list means no choice and changes nothing; a valid one counts in the order
  // of the names.
  if (chosen < 0 || chosen >= int(layers.size())) return;
  o->selectLayer(layers[size_t(chosen)]);
  o->setToProcessLayer(layers[size_t(chosen)]);
}
