// The arrow and rotate tools: knob drags that resize or rotate one object,
// selection by click, moves by drag, and the arrow keys' moves.
#include <QDrag>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GOUndoEntry.h"
#include "document/objects/GroupRoot.h"
#include "document/objects/TransformObject.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"
#include "kit/MouseDragged.h"
#include "platform/Pasteboard.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/LayerSelInsMatrix.h"
#include "ui/inspectors/MarqueeSelInsMatrix.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/inspectors/NestMatrix.h"
#include "ui/tools/ToolEvents.h"
#include "ui/tools/ToolFrame.h"
#include "ui/tools/ToolPalette.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DisplayCache.h"
#include "ui/window/DocView.h"
#include "ui/window/RulerView.h"

using toolframe::Caching;
using toolframe::localized;
using toolframe::SuspendedEngines;

namespace {

// Empty until setPaneOpener is called, so callers test it before use.
ToolEvents::PaneOpener& paneOpener() {
  static ToolEvents::PaneOpener opener;
  return opener;
}

// Compares identity, not content.
bool contains(const GroupObjectList& list, const GroupObject* object) {
  return std::any_of(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
}

// The members of `order` that are in `set`, in the order of `order`.
GroupObjectList ordered(const GroupObjectList& order, const GroupObjectList& set) {
  // Members of the set that are missing from the order are dropped: order A B C with set C A X
  // gives A C.
  GroupObjectList out;
  for (const auto& o : order)
    if (contains(set, o.get())) out.push_back(o);
  return out;
}

QRectF grown(const QRectF& r, double d) { return r.adjusted(-d, -d, d, d); }

}  // namespace

void ToolEvents::setPaneOpener(PaneOpener opener) { paneOpener() = std::move(opener); }

// Changes the anchors only. Callers follow it with recalcBounds for the enclosing groups and do
// their own redrawing.
void ToolEvents::moveObjects(const GroupObjectList& objects, double dx, double dy) {
  for (const auto& o : objects) o->setAnchor(o->anchor() + QPointF(dx, dy));
}

// Recalculates the direct parent of each object; objects without a group are skipped.
void ToolEvents::recalcBounds(const GroupObjectList& objects) {
  for (const auto& o : objects)
    if (GroupRoot* group = o->supergroup()) group->recalc();
}

QRectF ToolEvents::unionDisplayRectOfObjects(const GroupObjectList& objects) {
  QRectF r;
  // The first frame replaces the null rectangle; an empty list gives a null one.
  for (const auto& o : objects) r = r.isNull() ? o->redrawFrame() : r.united(o->redrawFrame());
  return r;
}

// One layer is enough: a list that mixes layers and marquees counts as layers in the callers.
bool ToolEvents::containsLayer(const GroupObjectList& objects) {
  return std::any_of(objects.begin(), objects.end(), [](const auto& o) { return dynamic_cast<Layer*>(o.get()) != nullptr; });
}

// A layer is part of the composed picture, so the rectangle is displayed anew. Other objects are
// only drawn over it as feedback.
void ToolEvents::redrawTransformObject(GroupObject& object, const QRectF& rect) {
  DocView* o = owner();
  if (dynamic_cast<Layer*>(&object)) {
    o->displayRect(rect);
    return;
  }
  const QRectF visible = o->visibleRect();
  drawFeedback(rect, [&object, o, visible](QPainter& painter) { object.drawAtZoom(painter, o->currentZoom(), visible, o); });
}

// A hit on a knob takes precedence over the object under the mouse; checkKnobHit fills in both the
// knob and its object.
void ToolEvents::arrowEvent(QMouseEvent* event) {
  int knob = -1;
  std::shared_ptr<GroupObject> object;
  if (checkKnobHit(knob, object, false))
    knobDrag(object, knob, event);
  else
    objectDragEvent(event);
}

void ToolEvents::knobDrag(const std::shared_ptr<GroupObject>& object, int knob, QMouseEvent* event) {
  DocView* o = owner();
  auto* transformed = dynamic_cast<TransformObject*>(object.get());
  // Reshaping a layer under a running job would change what the job writes.
  if (!transformed || !o->isIdle()) {
    DocMgr::beep();
    return;
  }
  // Every tool but the arrow rotates here.
  const bool rotating = o->selectedTool() != ToolPalette::kArrow;
  auto* layer = dynamic_cast<Layer*>(object.get());
  {
    SuspendedEngines engines;
    Caching caching;
    // Taken before the loop, as each step resets to it.
    const HVAffineTransform pressTransform = transformed->transform();
    if (!layer) o->setKeepsCache(true);
    hideAndRedisplay(*object);
    auto undo = std::make_shared<GOUndoEntry>(o->document());
    // Taken before the layer is faded, just as the closing snapshot comes after the fade is
    // lifted, so both see the object at its normal fade.
    undo->preActionSnapshotWithObjects({object});
    const bool faded = BitmapView::dragTransparent() && layer;
    if (faded) layer->incFade();
    undo->setTitle(localized(rotating ? "MarqRotateUndo" : "MarqResizeUndo"));
    genericEventLoop(
        [this, o, object, transformed, layer, knob, rotating, &pressTransform] {
          const QRectF before = object->redrawFrame();
          if (!layer) o->setKeepsCache(true);
          // Every step starts again from the press: the result depends on the mouse alone.
          transformed->setTransform(pressTransform);
          const auto flags = Qt::KeyboardModifiers(state_.callbackFlags);
          if (rotating)
            transformed->rotateBoundsKnob(knob, state_.callbackLocation);
          else
            transformed->scaleBoundsKnob(knob, state_.callbackLocation, flags & Qt::AltModifier, flags & Qt::ControlModifier);
          // One screen pixel in document points, but at least one point: 4 at zoom 0.25, 1 at zoom
          // 4. The union with the old frame erases the previous step.
          const double d = std::max(1 / o->currentZoom(), 1.0);
          redrawTransformObject(*object, grown(before.united(object->redrawFrame()), d));
        },
        event, 0, true);
    if (faded) layer->decFade();
    if (GroupRoot* group = object->supergroup()) group->recalc();
    undo->postActionSnapshot();
  }
  // Sent after the block, when the engine and caching guards have gone out of scope.
  o->notifyDidRearrange();
}

// Selects first, then waits to see whether the press becomes a drag. A plain press on an object
// that is already highlighted leaves the selection alone, so that several objects can be dragged
// together; only if nothing moved is the selection reduced to that one object.
void ToolEvents::objectDragEvent(QMouseEvent* event) {
  DocView* o = owner();
  // Read before the selection changes, to be compared with the new selection after a move.
  const auto main = o->toProcessLayer();
  const QPointF p = anchor_;
  const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
  // Shift is ignored on a double click, which would otherwise toggle the object a second time.
  const bool additive = (event->modifiers() & Qt::ShiftModifier) && !doubleClick;
  const auto obj = objectUnderMouseAt(p);
  const bool highlighted = obj && obj->isHighlightedInContext(o);
  if (!additive) {
    if (!highlighted) o->selectLayer(obj);
  } else {
    o->toggleLayer(obj, !highlighted);
  }
  // Tells moveByDrag that the view must be redrawn in full before the drag starts.
  const bool changed = additive || !highlighted;
  if (doubleClick) {
    if (paneOpener()) paneOpener()(obj);
    return;
  }
  bool moved = false;
  if (!o->isIdle()) {
    // A busy document selects but moves nothing; a drag is told so.
    if (waitForMouseDrag(view_, *event)) DocMgr::beep();
  } else if (waitForMouseDrag(view_, *event)) {
    moved = moveByDrag(event, changed);
  }
  if (!moved) {
    if (obj && !additive) {
      o->selectLayer(obj);
      // A clicked layer also becomes the one to process, and this path ends without the redraw and
      // the LayerSelect notification below.
      if (dynamic_cast<Layer*>(obj.get())) {
        o->setToProcessLayer(obj);
        return;
      }
    }
    o->displayView();
    NotificationCenter::defaultCenter().postNotificationName("LayerSelect", view_);
    return;
  }
  const GroupObjectList selected = o->selectedTrueLayers();
  // The layer to process stays if it is among the selected ones; otherwise the first selected
  // layer takes over.
  if (!selected.empty() && (!main || !contains(selected, main.get()))) o->setToProcessLayer(selected.front());
}

// Returns false only when there is nothing to move, for instance after a shift-click took the last
// object out of the selection; the caller then treats the press as a click. A drag out of the view
// counts as moved.
bool ToolEvents::moveByDrag(QMouseEvent* event, bool selectionChanged) {
  DocView* o = owner();
  // Document order rather than selection order, layers before marquees.
  GroupObjectList objects = ordered(o->allLayers(), o->selectedTrueLayers());
  for (const auto& m : ordered(o->allMarquees(), o->selectedTrueMarquees())) objects.push_back(m);
  if (objects.empty()) return false;
  const bool layers = containsLayer(objects);
  // Remembers exactly which layers were faded, so each incFade gets its decFade. The raw pointers
  // stay valid because objects holds the layers.
  std::vector<Layer*> faded;
  if (BitmapView::dragTransparent())
    for (const auto& object : objects)
      if (auto* layer = dynamic_cast<Layer*>(object.get())) {
        layer->incFade();
        faded.push_back(layer);
      }
  {
    Caching caching;
    SuspendedEngines engines;
    o->notifyMayChange();
    // The cached picture can serve as a backdrop only if neither the selection marks nor the
    // layers in it change.
    if (selectionChanged || layers) {
      o->setKeepsCache(false);
      o->displayView();
    } else {
      o->setKeepsCache(true);
    }
    // The loop moves by the distance since the previous step, so this starts at the press. From x
    // = 10 via 13 to 15 the steps are 3 and 2.
    location2_ = anchor_;
    prepareRulerLines(objects);
    auto undo = std::make_shared<GOUndoEntry>(o->document());
    undo->preActionSnapshotWithObjects(objects);
    undo->setTitle(localized("GOMoveUndo"));
    std::vector<QPointF> startAnchors;
    for (const auto& object : objects) startAnchors.push_back(object->anchor());
    genericEventLoop(
        [this, o, objects, layers] {
          const QRectF before = unionDisplayRectOfObjects(objects);
          o->setKeepsCache(!layers);
          const QPointF d = state_.callbackLocation - location2_;
          location2_ = state_.callbackLocation;
          moveObjects(objects, d.x(), d.y());
          drawRulerLines(objects);
          const double zoom = o->currentZoom();
          // The margin is 8 screen pixels in document points, widened again when zoomed out: 4 at
          // zoom 2, but 16 * 2 = 32 at zoom 0.5.
          o->displayRect(grown(before.united(unionDisplayRectOfObjects(objects)), 8 / zoom * std::max(1 / zoom, 1.0)));
        },
        event, 0, true,
        [this, o, &objects, &startAnchors, layers](QPointF p) {
          if (o->visibleRect().contains(p)) return false;
          // Out of the view the move becomes a drag of the objects, which
          // stay where they were.
          for (size_t i = 0; i < objects.size(); ++i) objects[i]->setAnchor(startAnchors[i]);
          // The bounds must match the restored anchors before the view is redrawn and the drag
          // picture is made.
          recalcBounds(objects);
          o->setKeepsCache(false);
          o->displayView();
          dragObjectsOut(objects, layers);
          return true;
        });
    undo->postActionSnapshot();
    for (Layer* layer : faded) layer->decFade();
    resetRulerLines();
    recalcBounds(objects);
  }
  o->notifyDidRearrange();
  return true;
}

// Runs a pasteboard drag of the objects. The group class of the matching root is declared as the
// pasteboard's owner, and the root gets the context it works in. Without a root or a context
// nothing is dragged.
void ToolEvents::dragObjectsOut(const GroupObjectList& objects, bool layers) {
  DocView* o = owner();
  Document* document = o->document();
  std::shared_ptr<GroupRoot> root;
  if (layers) root = document->rootLayer();
  else root = document->rootMarquee();
  std::shared_ptr<DocumentQuery> context = NestInspector::sharedContext(o);
  if (!root || !context) return;
  Pasteboard& pasteboard = NestMatrix::dragPasteboard();
  GroupRoot::ClassSide& side = root->groupClass();
  pasteboard.declareTypes(layers ? LayerSelInsMatrix::dragTypes() : MarqueeSelInsMatrix::dragTypes(), &side);
  root->setPBContext(context, &pasteboard);

  const QSizeF iconSize(96, 96);
  QImage image;
  if (layers) {
    GroupObjectList shown;
    // In a mixed list the marquees are left out of the picture.
    for (const auto& object : objects)
      if (dynamic_cast<Layer*>(object.get())) shown.push_back(object);
    image = DisplayCache(iconSize, shown, o, true, false, 0).image();
  } else {
    std::vector<std::shared_ptr<Marquee>> marquees;
    for (const auto& object : objects)
      if (auto m = std::dynamic_pointer_cast<Marquee>(object)) marquees.push_back(m);
    QRectF frame;
    // The icon covers the union of the marquees' bounding boxes.
    for (const auto& m : marquees) frame = frame.isNull() ? m->boundingBox() : frame.united(m->boundingBox());
    image = Marquee::iconWithSizeForMarquees(iconSize, marquees, frame);
  }
  QDrag drag(view_);
  drag.setMimeData(NestMatrix::newDragData());
  if (!image.isNull()) {
    drag.setPixmap(QPixmap::fromImage(image));
    // The picture hangs centred under the mouse; a 96 by 96 image is held at 48, 48.
    drag.setHotSpot(QPoint(image.width() / 2, image.height() / 2));
  }
  NestMatrix::runDrag(drag, side.draggingSourceOperationMaskForLocal(true));
  // Withdraws the types and the owner, so the pasteboard no longer offers this drag's objects.
  pasteboard.declareTypes({}, nullptr);  // the drag has ended
}

// Moves the selection of the active view, or of this object's own view when none is active, as one
// undo step. A zero distance returns early and so leaves no empty step in the history.
void ToolEvents::moveSelectionBy(double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  DocView* o = NestInspector::activeView();
  if (!o) o = owner();
  Document* document = o->document();
  if (!document) return;
  if (!o->isIdle()) {
    DocMgr::beep();
    return;
  }
  // The leaves only: a selected group's members are selected with it and
  // would otherwise move twice.
  GroupObjectList objects = o->selectedTrueMarquees();
  for (const auto& l : o->selectedTrueLayers()) objects.push_back(l);
  if (objects.empty()) return;
  document->notifyMayChange();
  auto undo = std::make_shared<GOUndoEntry>(document);
  // The two snapshots enclose the move and the recalculation; moving either would leave part of
  // the change out of the undo step.
  undo->preActionSnapshotWithObjects(objects);
  undo->setTitle(localized("GOMoveUndo"));
  moveObjects(objects, dx, dy);
  recalcBounds(objects);
  undo->postActionSnapshot();
  document->notifyDidRearrange();
}

// --- ruler lines follow the moved objects' edges ---

void ToolEvents::prepareRulerLines(const GroupObjectList& objects) {
  // Two marks per object on each ruler, so object 1 uses slots 2 and 3. -1 stands for no line yet.
  hMarks_.assign(2 * objects.size(), -1.0f);
  vMarks_.assign(2 * objects.size(), -1.0f);
}

void ToolEvents::drawRulerLines(const GroupObjectList& objects) {
  DocView* o = owner();
  if (!o->scrollView() || !o->scrollView()->rulersVisible()) return;
  // The second condition keeps the index within the marks when they were prepared for fewer
  // objects.
  for (size_t i = 0; i < objects.size() && 2 * i + 1 < hMarks_.size(); ++i) {
    const QRectF box = view_->convertDocRectToView(objects[i]->boundingBox());
    // In view coordinates: the first two edges go to the horizontal ruler, the last two to the
    // vertical one.
    const float edges[4] = {float(box.left()), float(box.right()), float(box.top()), float(box.bottom())};
    for (int k = 0; k < 2; ++k) {
      o->horizontalRuler()->moveRulerline(hMarks_[2 * i + k], edges[k]);
      // Kept as the old position for the next step, which moves the line away from there.
      hMarks_[2 * i + k] = edges[k];
      o->verticalRuler()->moveRulerline(vMarks_[2 * i + k], edges[2 + k]);
      vMarks_[2 * i + k] = edges[2 + k];
    }
  }
}

void ToolEvents::resetRulerLines() {
  DocView* o = owner();
  if (o->scrollView() && o->scrollView()->rulersVisible()) {
    // Moving a line to -1 takes it off the ruler, the reverse of its first move from -1.
    for (float& m : hMarks_) o->horizontalRuler()->moveRulerline(m, -1.0);
    for (float& m : vMarks_) o->verticalRuler()->moveRulerline(m, -1.0);
  }
  hMarks_.clear();
  vMarks_.clear();
}
