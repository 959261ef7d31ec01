/*
 * Turns mouse and key presses on a bitmap view into tool actions, chiefly drawing new marquees by
 * dragging. The event filter only remembers a press; the view's press handler then passes it to
 * mouseDown(), which picks the tool and, for the drawing tools, runs a tracking loop until the
 * drag ends. At each callback the marquee is changed and its outline painted on the feedback
 * overlay. One undo entry spans the drag, with its first snapshot taken before the marquee is
 * added and its second after the loop.
 */
#include "ui/ToolEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/DocMgr.h"
#include "document/BezierMarquee.h"
#include "document/Document.h"
#include "document/FreehandMarquee.h"
#include "document/GOUndoEntry.h"
#include "document/GroupRoot.h"
#include "document/LayerEnvironment.h"
#include "document/MarqueeGroup.h"
#include "engine/Scheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedColorPanel.h"
#include "ui/BitmapView.h"
#include "ui/DocView.h"
#include "ui/QtTrackingSource.h"
#include "ui/ToolPalette.h"

namespace {

// Held inside a function so that it exists at first use, whatever the order of static
// initialisation. While empty, new marquees are left as created.
std::function<void(Marquee&)>& marqueeSettings() {
  static std::function<void(Marquee&)> apply;
  return apply;
}

ToolEvents::SourceMaker& sourceMaker() {
  static ToolEvents::SourceMaker maker;
  return maker;
}

// The tool keys, in the order of the tool numbers.
constexpr char kToolKeys[] = "refbtswpaozch";

// Engines of every document stop for a drag; exactly those resume.
struct SuspendedEngines {
  SuspendedEngines() { Scheduler::sharedInstance().suspendAllLocalEngines(); }
  ~SuspendedEngines() { Scheduler::sharedInstance().releaseSuspendedEngines(); }
};

// The flag is shared by all objects and simply cleared at the end, so these scopes must not be
// nested.
struct Caching {
  Caching() { GroupObject::setIsCaching(true); }
  ~Caching() { GroupObject::setIsCaching(false); }
};

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

}  // namespace

// Only the new area is repainted, so an earlier outline must be wiped with clear() first, or its
// parts outside that area would stay visible.
void FeedbackView::draw(const QRectF& viewArea, Drawing drawing) {
  drawing_ = std::move(drawing);
  area_ = viewArea.toAlignedRect().intersected(rect());
  repaint(area_);
}

void FeedbackView::clear() {
  if (!drawing_) return;
  // Emptied before the repaint so that paintEvent() draws nothing; area_ is kept until then to
  // tell what to erase.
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
  feedback_ = new FeedbackView(&view);
  feedback_->setObjectName("toolFeedback");
  feedback_->setupForView(&view);
  view.installEventFilter(this);
  view.setMousePressHandler([this](BitmapView&, QPointF, Qt::KeyboardModifiers) {
    // The handler receives only a point and modifiers, so it takes the event the filter kept. The
    // pointer is dropped at once because the event does not outlive its delivery.
    QMouseEvent* press = press_;
    press_ = nullptr;
    if (!press || tracking_ || !owner() || press->button() != Qt::LeftButton) return false;
    mouseDown(press);
    return true;
  });
}

void ToolEvents::setMarqueeSettings(std::function<void(Marquee&)> apply) { marqueeSettings() = std::move(apply); }
void ToolEvents::setSourceMaker(SourceMaker maker) { sourceMaker() = std::move(maker); }

DocView* ToolEvents::owner() const { return view_->owner(); }

bool ToolEvents::eventFilter(QObject* watched, QEvent* event) {
  // Events that arrive during a drag pass through untouched; otherwise a key could switch tools or
  // a second press start another marquee midway.
  if (watched != view_ || tracking_ || !owner()) return false;
  // The press reaches the view's press entry point, which hands it on here.
  if (event->type() == QEvent::MouseButtonPress) press_ = static_cast<QMouseEvent*>(event);
  if (event->type() == QEvent::KeyPress) {
    keyDown(static_cast<QKeyEvent*>(event));
    return event->isAccepted();
  }
  return false;
}

void ToolEvents::mouseDown(QMouseEvent* event) {
  DocView* o = owner();
  const QPointF p = view_->convertPointFromView(event->position(), view_);
  state_.callbackFirst = true;
  anchor_ = p;
  const int tool = o->selectedTool();
  // When getMouseCoordinates() succeeds, Control picks a colour and no tool runs, even if
  // colorAt() yields nothing; otherwise the press goes on to the tool.
  if (event->modifiers() & Qt::ControlModifier) {
    QPointF inside;
    if (o->getMouseCoordinates(inside)) {
      if (auto color = o->colorAt(p)) SharedColorPanel::setColor(*color);
      return;
    }
  }
  tracking_ = true;
  switch (tool) {
    case ToolPalette::kRectangle:
    case ToolPalette::kEllipse:
    case ToolPalette::kStar:
      o->notifyMayChange();
      newBezier(event);
      break;
    case ToolPalette::kFreehand:
      o->notifyMayChange();
      newFreehand(event);
      break;
    default: break;
  }
  tracking_ = false;
  // Ends the cache keeping that the resize callback switches on.
  o->setKeepsCache(false);
}

void ToolEvents::keyDown(QKeyEvent* event) {
  DocView* o = owner();
  const QString text = event->text();
  if (!text.isEmpty()) {
    const char c = char(text.at(0).toLower().toLatin1());
    // The letter's index is the tool number: F or f is third, so tool 2. The test on c matters
    // because strchr() also matches the closing zero: a character outside Latin-1 becomes 0 and
    // would select 13, one past the last tool.
    if (const char* k = c ? std::strchr(kToolKeys, c) : nullptr) {
      if (ToolPalette* palette = ToolPalette::forView(o)) palette->selectTool(int(k - kToolKeys));
      event->accept();
      return;
    }
  }
  if (event->key() == Qt::Key_Space) {
    o->toggleZoom();
    event->accept();
    return;
  }
  // Once accepted, the key is filtered out before Qt can use it to move the focus.
  if (event->key() == Qt::Key_Tab) {
    o->toggleMaskActivation();
    event->accept();
    return;
  }
  event->ignore();
}

QPointF ToolEvents::genericEventLoop(const std::function<void()>& callback, QMouseEvent* press, double delay, bool coalesce) {
  const Qt::MouseButton button = press->button() == Qt::LeftButton ? Qt::LeftButton : Qt::RightButton;
  std::unique_ptr<TrackingSource> source =
      sourceMaker() ? sourceMaker()(view_, button) : std::make_unique<QtTrackingSource>(view_, button);
  QWidget* window = view_->window();
  // The press itself opens the loop, recast as a drag in window coordinates.
  const TrackEvent first{TrackEvent::kDrag, window->mapFromGlobal(press->globalPosition()), unsigned(press->modifiers())};
  TrackingLoop::Hooks hooks;
  hooks.toDocument = [this](QPointF w) { return view_->convertPointFromView(w, nullptr); };
  hooks.restoreFeedback = [this] { feedback_->clear(); };
  hooks.callback = callback;
  return TrackingLoop::run(*source, first, delay, coalesce, state_, hooks);
}

void ToolEvents::drawFeedback(const QRectF& documentArea, const std::function<void(QPainter&)>& drawing) {
  DocView* o = owner();
  // Margin around the outline: at zoom 0.25 grow is 4, so each side gains 4 document units and
  // then 4 view units; at zoom 2 both are 1.
  const double grow = std::max(1 / o->currentZoom(), 1.0);
  QRectF viewArea = view_->convertDocRectToView(documentArea.adjusted(-grow, -grow, grow, grow));
  viewArea = viewArea.adjusted(-grow, -grow, grow, grow).intersected(view_->visibleRect());
  feedback_->draw(view_->viewToLocal(viewArea), [o, drawing](QPainter& painter) {
    painter.save();
    o->translateForMarquees(painter);
    drawing(painter);
    painter.restore();
  });
}

// Returns an entry with only its first snapshot taken; the caller makes its change and then calls
// postActionSnapshot(). Marquees about to be cleared are recorded beforehand, while Shift keeps
// them in place. A null marquee adds nothing to the snapshot.
std::shared_ptr<GOUndoEntry> ToolEvents::autoRemoveMarqueesAndAdd(const std::shared_ptr<GroupObject>& marquee, bool shift) {
  DocView* o = owner();
  Document* document = o->document();
  o->notifyMayChange();
  auto undo = std::make_shared<GOUndoEntry>(document);
  if (BitmapView::dragReplacesMarquee() && !shift) {
    GroupObjectList objects = document->rootMarquee()->deepLayers();
    if (!objects.empty()) objects.erase(objects.begin());  // not the root itself
    if (marquee) objects.push_back(marquee);
    undo->preActionSnapshotWithObjects(objects);
    o->clearAllMarquees();
  } else {
    GroupObjectList objects;
    if (marquee) objects.push_back(marquee);
    undo->preActionSnapshotWithObjects(objects);
  }
  undo->setTitle(localized("MarqAddUndo"));
  return undo;
}

void ToolEvents::newBezier(QMouseEvent* event) {
  DocView* o = owner();
  const QPointF p = anchor_;
  std::shared_ptr<BezierMarquee> marquee;
  switch (o->selectedTool()) {
    case ToolPalette::kRectangle: marquee = BezierMarquee::initRectangularMarqueeWithAnchor(p); break;
    case ToolPalette::kEllipse: marquee = BezierMarquee::initEllipticMarqueeWithAnchor(p); break;
    case ToolPalette::kStar: marquee = BezierMarquee::initStarMarqueeWithAnchor(p, 0.3, 14); break;
    default: DocMgr::beep(); return;
  }
  auto undo = autoRemoveMarqueesAndAdd(marquee, event->modifiers() & Qt::ShiftModifier);
  if (marqueeSettings()) marqueeSettings()(*marquee);
  o->document()->addMarquee(marquee);
  o->selectLayer(marquee);
  resizeObject(marquee, event);
  // resizeObject() returns only when the drag is over, so the entry records the final shape and
  // not the steps between.
  undo->postActionSnapshot();
  o->notifyDidRearrange();
}

void ToolEvents::hideAndRedisplay(GroupObject& object) {
  // Inactive just for this redraw. repaint() finishes before it returns, so the flag can be set
  // back right after it; with update() the painting would come too late.
  object.setIsActive(false);
  owner()->displayView();
  view_->repaint();
  object.setIsActive(true);
}

void ToolEvents::drawOutline(Marquee& marquee) {
  DocView* o = owner();
  const QRectF visible = o->visibleRect();
  // The overlay keeps this reference after the call, so the marquee must live until clear(); the
  // loop callbacks hold it by shared pointer.
  drawFeedback(marquee.redrawFrame(), [&marquee, o, visible](QPainter& painter) {
    marquee.drawAtZoom(painter, o->currentZoom(), visible, o);
  });
}

void ToolEvents::resizeObject(const std::shared_ptr<Marquee>& marquee, QMouseEvent* event) {
  {
    SuspendedEngines engines;
    Caching caching;
    hideAndRedisplay(*marquee);
    genericEventLoop(
        [this, marquee] {
          // Read anew at each callback, so pressing or releasing a modifier changes the resize
          // during the drag.
          const auto flags = Qt::KeyboardModifiers(state_.callbackFlags);
          marquee->scaleBoundsKnob(2, state_.callbackLocation, flags & Qt::AltModifier, flags & Qt::ControlModifier);
          owner()->setKeepsCache(true);
          NotificationCenter::defaultCenter().postNotificationName("DynamicResize", view_);
          drawOutline(*marquee);
        },
        event, 0, true);
    if (GroupRoot* group = marquee->supergroup()) group->recalc();
  }
  // Outside the block, so the suspended engines are released and caching is off before the view is
  // told.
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
    hideAndRedisplay(*marquee);
    genericEventLoop(
        [this, marquee] {
          marquee->addPoint(state_.callbackLocation);
          drawOutline(*marquee);
        },
        event, 0, true);
    // The trace ends before the group is recalculated and the second snapshot taken, so both see
    // the finished shape.
    marquee->endTrace();
    if (GroupRoot* group = marquee->supergroup()) group->recalc();
    undo->postActionSnapshot();
  }
  o->notifyDidRearrange();
}

// Adds no marquee; when dragReplacesMarquee() is on, it clears the existing ones as one undo step.
void ToolEvents::selectAll() {
  auto undo = autoRemoveMarqueesAndAdd(nullptr, false);
  undo->postActionSnapshot();
  owner()->notifyDidRearrange();
}
