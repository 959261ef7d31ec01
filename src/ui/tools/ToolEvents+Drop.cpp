// The document view as a drop target: whether a drag may be dropped and as
// what, and on the drop the dispatch by pasteboard type to the view
// controller's drop operations; also the edit commands, which share them.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/objects/GOUndoEntry.h"
#include "kit/HVZone.h"
#include "raster/OBitmap.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroupPasteboard.h"
#include "document/selections/MarqueeGroupPasteboard.h"
#include "engine/core/CopyEngine.h"
#include "platform/Color.h"
#include "platform/Pasteboard.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/inspectors/SelectionInspector.h"
#include "ui/tools/ToolEvents.h"
#include "ui/tools/ToolFrame.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"

namespace {

const std::string kLayerGroupType = "LayerGroupType";
const std::string kSelGroupType = "SelGroupType";
const std::string kSelGroupReferenceType = "SelGroupReferenceType";

bool has(const QMimeData& data, const std::string& type) { return data.hasFormat(QString::fromStdString(type)); }

// An image of any kind the bitmap loaders take.
bool hasImage(const QMimeData& data) {
  // Only the format names are looked at, so a hovering drag is judged without fetching its
  // picture.
  std::vector<std::string> types;
  for (const QString& f : data.formats()) types.push_back(f.toStdString());
  return HVBitmap::canInitWithPasteboardTypes(types);
}

// A URL that is not a local file is left out, so a dragged web link gives an empty list.
std::vector<std::string> localPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  return paths;
}

// The drag's data as a pasteboard of the process's own.
void fill(Pasteboard& pasteboard, const QMimeData& data) {
  std::vector<std::string> types;
  for (const QString& f : data.formats()) types.push_back(f.toStdString());
  // The types are declared before any bytes are set, and the bytes are copied out of the drag.
  pasteboard.declareTypes(types, nullptr);
  for (const QString& f : data.formats()) {
    const QByteArray bytes = data.data(f);
    pasteboard.setData(std::vector<uint8_t>(bytes.begin(), bytes.end()), f.toStdString());
  }
}

}  // namespace

// The first matching kind decides, so a drag with both a colour and a picture counts as a colour.
// dragEvent asks here while hovering and again on the drop, so both follow the same rules.
Qt::DropAction ToolEvents::dragOperation(const QMimeData& data, Qt::DropActions offered, const QObject* source) const {
  DocView* o = owner();
  // A drag begun in this view or its overlay is refused. Qt gives a null source for a drag from
  // another application, which goes on to the tests below.
  if (!o || (source && (source == view_ || source == feedback_))) return Qt::IgnoreAction;
  const bool copy = offered & Qt::CopyAction;
  // The generic operation (the paper colour changes) is Qt's move.
  if (data.hasColor()) return offered & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;
  // Copy wins whenever the source offers it; a drag offered without copy becomes a move.
  if (has(data, kLayerGroupType) || has(data, kSelGroupType)) return copy ? Qt::CopyAction : Qt::MoveAction;
  if (hasImage(data) || has(data, "ActionType") || has(data, "EngineType")) return Qt::CopyAction;
  // One droppable file is enough to welcome the drag; performDrop skips the others.
  if (data.hasUrls() && copy)
    for (const std::string& path : localPaths(data))
      if (o->isDroppableFile(path)) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

// Expects an action that dragOperation gave and a point in the view's own coordinates. The first
// branch that matches takes the whole drop, and its result tells dragEvent whether to accept the
// event.
bool ToolEvents::performDrop(const QMimeData& data, Qt::DropAction action, QPointF local) {
  DocView* o = owner();
  // Announced before any branch, so a drop that fails below has been announced as well.
  o->notifyMayChange();
  const QPointF p = view_->convertPointFromView(local, view_);
  const bool copy = action == Qt::CopyAction;
  Pasteboard pasteboard;
  fill(pasteboard, data);
  if (data.hasColor()) {
    o->setPaperColor(Color::fromQColor(qvariant_cast<QColor>(data.colorData())));
    o->displayView();
    return true;
  }
  // Tested before the group types: a copy carrying both takes this path, while a move falls
  // through to the references.
  if (copy && has(data, "LayerDocumentType")) return o->pasteboardDragged(pasteboard, p);
  DocView* from = NestInspector::activeView();
  if (has(data, kLayerGroupType)) {
    // A copy reads the objects themselves; a move reads references and also passes the view they
    // come from.
    if (copy) return o->layersDragged(LayerGroupPasteboard::shared().objectFromPasteboard(pasteboard), p);
    return o->layersMoved(LayerGroupPasteboard::shared().objectRefFromPasteboard(pasteboard), p, from);
  }
  if (has(data, kSelGroupReferenceType)) {
    if (copy) return o->layersDragged(MarqueeGroupPasteboard::shared().objectFromPasteboard(pasteboard), p);
    return o->layersMoved(MarqueeGroupPasteboard::shared().objectRefFromPasteboard(pasteboard), p, from);
  }
  if (has(data, NSTIFFPboardType) || has(data, NSPostScriptPboardType)) return o->pasteboardDragged(pasteboard, p);
  if (hasImage(data)) {
    // Another application's picture: its bytes, or Qt's decoded image.
    std::shared_ptr<OBitmap> bitmap;
    {
      // The zone scope covers the decoding alone and has ended when the bitmap is handed over.
      BitmapZoneScope zone(HVZone::zoneOf(o->document()));
      bitmap = OBitmap::imageRepWithPasteboard(&data);
    }
    return bitmap && o->bitmapDragged(std::move(bitmap), p);
  }
  for (const char* type : {"ActionType", "EngineType"})
    if (has(data, type)) {
      // The type found first settles the matter: a missing list, or one with two elements, refuses
      // the drop without trying the other type.
      auto list = pasteboard.propertyListForType(type);
      if (!list || !list->isArray() || list->asArray().size() != 1) return false;
      const PlistValue& element = list->asArray().front();
      return o->actionDragged(element.isString() ? element.asString() : PropertyList::toText(element));
    }
  // The call stands before the || so that each droppable file is handed over even after one has
  // succeeded. With files A and B, where only A succeeds, the result is still true.
  bool any = false;
  for (const std::string& path : localPaths(data))
    if (o->isDroppableFile(path)) any = o->fileDragged(path, p) || any;
  return any;
}

// True means the event was consumed, not that the drop was accepted: a refused drag also returns
// true.
bool ToolEvents::dragEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
      auto* e = static_cast<QDragMoveEvent*>(event);
      const Qt::DropAction action = e->mimeData() ? dragOperation(*e->mimeData(), e->possibleActions(), e->source())
                                                  : Qt::IgnoreAction;
      if (action == Qt::IgnoreAction) {
        e->ignore();
      } else {
        e->setDropAction(action);
        e->accept();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QMimeData* data = e->mimeData();
      const Qt::DropAction action = data ? dragOperation(*data, e->possibleActions(), e->source()) : Qt::IgnoreAction;
      if (action == Qt::IgnoreAction) {
        e->ignore();
        return true;
      }
      e->setDropAction(action);
      if (performDrop(*data, action, e->position()))
        e->accept();
      else
        e->ignore();
      return true;
    }
    default: return false;
  }
}

// --- the view as a Services requestor ---

bool ToolEvents::writeSelectionToPasteboard(Pasteboard& pasteboard, const std::vector<std::string>& types) {
  // TIFF is the one type answered; a request without it leaves the pasteboard untouched.
  if (std::find(types.begin(), types.end(), NSTIFFPboardType) == types.end()) return false;
  SelectionInspector::sharedInstance().copyTo(pasteboard);
  return true;
}

// Without selected layers the picture is dropped at HVCenterPoint; with them it replaces them. A
// picture that cannot be read leaves the layers alone.
bool ToolEvents::readSelectionFromPasteboard(Pasteboard& pasteboard) {
  DocView* o = owner();
  Document* document = o->document();
  if (!document) return false;
  o->notifyMayChange();
  std::shared_ptr<OBitmap> bitmap;
  {
    BitmapZoneScope zone(HVZone::zoneOf(document));
    bitmap = OBitmap::imageRepWithPasteboard(pasteboard);
  }
  const GroupObjectList selected = o->selectedTrueLayers();
  if (selected.empty()) return bitmap && o->bitmapDragged(bitmap, HVCenterPoint);
  if (!bitmap) return false;
  QRectF all;
  // The new layer is centred on the joint box: layers reaching from x 0 to 10 and from 20 to 30
  // give a centre at 15.
  for (const auto& l : selected) all = all.isNull() ? l->boundingBox() : all.united(l->boundingBox());
  std::shared_ptr<Layer> layer;
  {
    BitmapZoneScope zone(HVZone::zoneOf(document));
    layer = Layer::initWithBitmap(bitmap, document, all.center());
  }
  if (!layer) return false;
  layer->setName(selected.front()->name());
  // The processed image takes the place of the layers it was made from, as one undo step.
  GroupObjectList objects{layer};
  // The snapshot takes in the new layer and the old ones and must precede the removal; the closing
  // one follows both changes.
  objects.insert(objects.end(), selected.begin(), selected.end());
  auto undo = std::make_shared<GOUndoEntry>(document);
  undo->preActionSnapshotWithObjects(objects);
  undo->setTitle(toolframe::localized("LayerServiceUndo"));
  // The list is a copy, so removing layers from the document does not disturb this loop.
  for (const auto& l : selected) document->autoRemoveLayer(l);
  document->autoAddLayer(layer);
  undo->postActionSnapshot();
  o->notifyDidChange();
  return true;
}

// --- edit commands ---

void ToolEvents::copy() {
  DocView* o = owner();
  if (!o->isIdle()) {
    DocMgr::beep();
    return;
  }
  if (o->toProcessMarquees().empty())
    SelectionInspector::sharedInstance().copyTo(Pasteboard::generalPasteboard());
  else if (!CopyEngine::copySelectionInContext(*o->docWindow()))
    DocMgr::beep();
}

// Chooses between objects and pixels just as copy does; white stands in when the view has no paper
// colour.
void ToolEvents::cut() {
  DocView* o = owner();
  if (!o->isIdle()) {
    DocMgr::beep();
    return;
  }
  // Objects are copied and then removed as one undo step; selected pixels
  // are copied and then cleared, also as one step.
  if (o->toProcessMarquees().empty())
    SelectionInspector::sharedInstance().cutTo(Pasteboard::generalPasteboard());
  else if (!CopyEngine::cutSelectionInContext(*o->docWindow(), o->paperColor().value_or(Color::whiteColor())))
    DocMgr::beep();
}

void ToolEvents::paste() {
  DocView* o = owner();
  Pasteboard& pasteboard = Pasteboard::generalPasteboard();
  // Only the first type present is tried: if a layer group cannot be pasted, the command beeps
  // even when a picture lies beside it.
  bool done = false;
  if (pasteboard.hasType(kLayerGroupType))
    done = o->layersDragged(LayerGroupPasteboard::shared().objectFromPasteboard(pasteboard));
  else if (pasteboard.hasType(kSelGroupType))
    done = o->layersDragged(MarqueeGroupPasteboard::shared().objectFromPasteboard(pasteboard));
  else if (HVBitmap::canInitWithPasteboardTypes(pasteboard.types()))
    done = o->pasteboardDragged(pasteboard, HVCenterPoint);
  if (!done) DocMgr::beep();
}

// The result says whether the name was known and the view has tools, not whether the command
// worked: a paste that only beeps still returns true.
bool ToolEvents::performEditCommand(DocView* view, const std::string& name) {
  ToolEvents* events = view ? forView(view) : nullptr;
  if (!events) return false;
  if (name == "copy")
    events->copy();
  else if (name == "cut")
    events->cut();
  else if (name == "paste")
    events->paste();
  else if (name == "selectAll")
    events->selectAll();
  else
    return false;
  return true;
}
