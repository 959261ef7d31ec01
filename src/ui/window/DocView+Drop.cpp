// What dropped, pasted or served things become in a document: new layers
// from images and bitmaps, archived and dragged objects added or moved,
// parameter dictionaries run as jobs. Every insertion is one undo step.
#include <QFileInfo>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/documents/DocMgr.h"
#include "app/io/IOManager.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GOUndoEntry.h"
#include "document/objects/TransformObject.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"
#include "engine/core/ActionData.h"
#include "engine/core/Engine.h"
#include "kit/HVZone.h"
#include "platform/Archiver.h"
#include "platform/Pasteboard.h"
#include "raster/OBitmap.h"
#include "ui/tools/ToolPalette.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"

namespace {

std::string localized(const char* key) { return LayerEnvironment::current().localizedString(key); }

// QFileInfo takes the suffix after the last dot, so "photo.final.PNG" gives "png" and a name
// without a dot gives an empty string.
std::string lowercaseExtension(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).suffix().toLower().toStdString();
}

// Parameter files are small texts; anything larger is not one.
constexpr std::streamsize kLargestParameterFile = 4 << 20;

void selectArrow(DocView& view) {
  if (ToolPalette* palette = ToolPalette::forView(&view)) palette->selectTool(ToolPalette::kArrow);
}

// "x/y" of a copied layer: x before the last separator, y after it.
std::optional<QPointF> positionFrom(const std::string& text) {
  // "12.5/40" gives the point (12.5, 40). Both halves must parse as numbers: "12.5/" fails on its
  // empty second half and yields no position at all, not half of one.
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  bool okX = false, okY = false;
  const double x = QString::fromStdString(text.substr(0, slash)).trimmed().toDouble(&okX);
  const double y = QString::fromStdString(text.substr(slash + 1)).trimmed().toDouble(&okY);
  if (!okX || !okY) return std::nullopt;
  return QPointF(x, y);
}

}  // namespace

const std::vector<std::string>& DocView::droppableExtensions() {
  // Built once, on the first call. Every entry is lowered because isDroppableFile() compares
  // against lowercaseExtension() by exact match.
  static const std::vector<std::string> extensions = [] {
    std::vector<std::string> e = IOManager::readableDocuments();
    for (const char* own : {"ovmarquee", "ovlayer", "ovaction", "ovengine"}) e.push_back(own);
    for (auto& x : e) x = QString::fromStdString(x).toLower().toStdString();
    return e;
  }();
  return extensions;
}

bool DocView::isDroppableFile(const std::string& path) const {
  const auto& e = droppableExtensions();
  // A document cannot be dropped onto itself. This is a plain string comparison, so it only
  // catches the path spelled exactly as the document spells it.
  if (document_ && path == document_->documentName()) return false;
  return std::find(e.begin(), e.end(), lowercaseExtension(path)) != e.end();
}

// Adds all objects as one undo step. The two snapshots must enclose the autoAddLayer() loop, and
// the may-change and did-change notices enclose both. The selection is replaced only after the
// change is announced.
bool DocView::snapshotAddedObjects(const GroupObjectList& objects) {
  if (!document_ || objects.empty()) return false;
  notifyMayChange();
  auto undo = std::make_shared<GOUndoEntry>(document_);
  undo->preActionSnapshotWithObjects(objects);
  undo->setTitle(localized("GOAddUndo"));
  for (const auto& o : objects) document_->autoAddLayer(o);
  undo->postActionSnapshot();
  notifyDidChange();
  selectLayers(objects);
  return true;
}

// Same bracket of notices and snapshots as adding. layersMoved() calls this on the source view
// when objects go to another document.
bool DocView::removeLayers(const GroupObjectList& objects) {
  if (!document_ || objects.empty()) return false;
  notifyMayChange();
  auto undo = std::make_shared<GOUndoEntry>(document_);
  undo->preActionSnapshotWithObjects(objects);
  undo->setTitle(localized("GORemoveUndo"));
  for (const auto& o : objects) document_->autoRemoveLayer(o);
  undo->postActionSnapshot();
  notifyDidChange();
  selectLayers(objects);
  return true;
}

// Chooses the route by extension alone. The drop point is used only for images: archived objects
// go to the middle of the visible area, and parameter files have no position. An image file
// without readable bitmaps still counts as accepted.
bool DocView::fileDragged(const std::string& path, QPointF at) {
  if (!document_) return false;
  if (path == document_->documentName()) {
    DocMgr::beep();
    return false;
  }
  const std::string ext = lowercaseExtension(path);
  if (ext == "ovlayer" || ext == "ovmarquee") {
    // Only the archive's own kind: layers from layer files, selections from selection files.
    auto object = Unarchiver::unarchiveObjectWithFile<GroupObject>(path);
    // The archive must match its extension: a selection stored in a layer file is refused, and so
    // is the reverse. The null test comes first because unarchiving may yield nothing.
    const bool fits = object && (ext == "ovlayer" ? isLayer(object.get())
                                                  : (dynamic_cast<Marquee*>(object.get()) ||
                                                     dynamic_cast<MarqueeGroup*>(object.get())));
    if (!fits) {
      DocMgr::beep();
      return false;
    }
    return layersDragged({object});
  }
  if (ext == "ovaction" || ext == "ovengine") return actionFileDragged(path);
  GroupObjectList layers;
  {
    BitmapZoneScope zone(HVZone::zoneOf(document_));
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    // One file may hold several bitmaps. Each becomes its own layer under the same file name, and
    // bitmaps that give no layer are skipped. They are collected first so that a single undo step
    // covers them all.
    for (auto& bitmap : OBitmap::imageRepsWithContentsOfFile(path)) {
      if (auto layer = Layer::initWithBitmap(bitmap, document_, at)) {
        layer->setName(name);
        layers.push_back(layer);
      }
    }
  }
  if (layers.empty()) return true;  // no image: nothing added, still taken
  snapshotAddedObjects(layers);
  selectArrow(*this);
  // Must follow the insertion, because setToProcessLayer() ignores an object that is not yet among
  // the document's layers.
  setToProcessLayer(layers.back());
  return true;
}

// Accepts a null bitmap and answers false, which lets pasteboardDragged() pass on whatever it
// found without testing it.
bool DocView::bitmapDragged(std::shared_ptr<OBitmap> bitmap, QPointF at) {
  if (!document_ || !bitmap) return false;
  std::shared_ptr<Layer> layer;
  {
    BitmapZoneScope zone(HVZone::zoneOf(document_));
    layer = Layer::initWithBitmap(std::move(bitmap), document_, at);
  }
  if (!layer) return false;
  snapshotAddedObjects({layer});
  makeActive({layer});
  selectLayer(layer);
  selectArrow(*this);
  // Set explicitly because makeActive() changes the main layer only if the previous one is not in
  // its list. When toProcessLayer() already falls back to the new layer, nothing would be stored.
  setToProcessLayer(layer);
  return true;
}

bool DocView::pasteboardDragged(Pasteboard& pasteboard, QPointF at) {
  if (!document_) return false;
  std::shared_ptr<OBitmap> bitmap;
  {
    BitmapZoneScope zone(HVZone::zoneOf(document_));
    // Any image the platform reads (TIFF first); PostScript only without one.
    bitmap = OBitmap::imageRepWithPasteboard(pasteboard);
  }
  if (pasteboard.hasType("LayerPositionType"))
    if (auto text = pasteboard.stringForType("LayerPositionType"))
      if (auto position = positionFrom(*text)) {
        // A position that parses replaces the drop point; otherwise the drop point stands.
        at = *position;
        // Pasting into the document the layer was copied from shifts it, so that the copy does not
        // cover its source: "100/50" lands at (110, 60). In another document it keeps (100, 50).
        if (auto stamp = pasteboard.stringForType("LayerDocumentType"))
          if (QString::fromStdString(*stamp).trimmed().toInt() == LayerEnvironment::current().uniqueStamp(document_))
            at += QPointF(10.0, 10.0);
      }
  return bitmapDragged(std::move(bitmap), at);
}

bool DocView::layersDragged(const GroupObjectList& objects) {
  const QRectF v = visibleRect();
  // The centre of what the user sees: a visible area at (0, 100) sized 400 by 300 gives (200,
  // 250).
  return layersDragged(objects, v.topLeft() + QPointF(v.width() / 2, v.height() / 2));
}

bool DocView::layersDragged(const GroupObjectList& objects, QPointF at) {
  if (!document_ || objects.empty()) return false;
  notifyMayChange();
  auto undo = std::make_shared<GOUndoEntry>(document_);
  // Taken before the loop, since the loop already changes the members by activating, centring and
  // reassigning them.
  undo->preActionSnapshotWithObjects(objects);
  undo->setTitle(localized("GOAddUndo"));
  for (const auto& object : objects) {
    for (const auto& member : object->deepLayers()) {
      member->setIsActive(true);
      // Every transformed member of a dropped group lands on the same point.
      if (auto* t = dynamic_cast<TransformObject*>(member.get())) t->setCenterPoint(at);
      // Members may come from an archive or another document, so each layer is bound to this
      // document before its top object is added below.
      if (auto* layer = dynamic_cast<Layer*>(member.get())) layer->reassignToDocument(document_);
    }
    // Only the top object is added; a group brings its members with it.
    document_->autoAddLayer(object);
  }
  undo->postActionSnapshot();
  notifyDidChange();
  selectLayers(objects);
  // Only a plain layer in front becomes the main layer. A group or a selection there leaves the
  // main layer as it was.
  if (auto first = std::dynamic_pointer_cast<Layer>(objects.front())) setToProcessLayer(first);
  selectArrow(*this);
  return true;
}

bool DocView::layersMoved(const GroupObjectList& objects, QPointF at, DocView* from) {
  if (!document_ || objects.empty()) return false;
  // Between two documents a move is a removal there and a drop here, so each document gets its own
  // undo entry. Two views of the same document fall through to the move in place.
  if (from && from != this && from->document() != document_) {
    from->removeLayers(objects);
    return layersDragged(objects, at);
  }
  notifyMayChange();
  auto undo = std::make_shared<GOUndoEntry>(document_);
  undo->preActionSnapshotWithObjects(objects);
  undo->setTitle(localized("GOReorderUndo"));
  QRectF all;
  for (const auto& o : objects) all = all.isNull() ? o->boundingBox() : all.united(o->boundingBox());
  // One offset serves every member, which keeps their arrangement. With boxes at (10, 10) and (50,
  // 40) and a target of (100, 80), the offset is (90, 70) and the second box ends at (140, 110).
  const QPointF d = at - all.topLeft();  // the union's lower-left corner lands on the point
  for (const auto& object : objects)
    for (const auto& member : object->deepLayers()) {
      // Leaves carry the positions; a group follows its members.
      if (auto* t = dynamic_cast<TransformObject*>(member.get())) t->setAnchor(t->anchor() + d);
      member->setIsActive(true);
    }
  undo->postActionSnapshot();
  notifyDidChange();
  selectLayers(objects);
  return true;
}

bool DocView::actionFileDragged(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text;
  // One byte more than the limit is requested, so an oversized file is recognised without knowing
  // its size: 4194304 bytes pass, 4194305 are refused.
  text.resize(size_t(kLargestParameterFile) + 1);
  in.read(text.data(), kLargestParameterFile + 1);
  if (in.gcount() > kLargestParameterFile) {
    DocMgr::beep();
    return false;
  }
  // Cuts the buffer to the bytes actually read. A short read sets the stream's fail state, so the
  // count decides here and not the stream.
  text.resize(size_t(in.gcount()));
  return actionDragged(text);
}

bool DocView::actionDragged(const std::string& text) {
  if (!document_) return false;
  auto data = EngineData::engineDataFromDescription(text);
  // A dropped file never saves, and never names a class no loaded module registered.
  std::shared_ptr<Engine> engine;
  // Comparing optionals means that data naming no class also passes this test; engineForLevel()
  // then decides whether an engine results.
  if (data && data->engineClass() != std::optional<std::string>("SaveEngine")) engine = data->engineForLevel(1);
  if (!engine) {
    // Text that parsed but gave no engine is refused with its data; text that did not parse only
    // beeps.
    if (data)
      DocMgr::refuse(*data);
    else
      DocMgr::beep();
    return false;
  }
  DocMgr::addToActionHistory(data);
  // Context and document are set before the engine is handed over as a job, so it never enters the
  // queue without them.
  engine->setContext(window_);
  engine->setDocument(document_);
  document_->addJob(engine);
  return true;
}
