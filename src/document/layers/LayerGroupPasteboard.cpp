/*
 * Turns the layers and groups of a copy or drag into pasteboard data on demand.
 * pasteboardProvideDataForType takes the selection kept by GroupRoot and passes it to the writer
 * for the requested type, which archives, renders, references or files it. The selection, its
 * pasteboard and its owner are static state of GroupRoot, so most writers first check ownsContext.
 * When the copied document announces a change or its end, flushPasteboard has the archive written
 * at once. The drag mask call has to precede a file request, because the flag it stores picks
 * archive or TIFF.
 */
#include "document/layers/LayerGroupPasteboard.h"

#include <QSaveFile>

#include <unistd.h>

#include "document/layers/Layer.h"
#include "document/layers/LayerArray.h"
#include "document/layers/LayerComposer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GroupPasteboardSupport.h"
#include "platform/BitmapImageRep.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"

namespace {

using Support = GroupPasteboardSupport;

// Sets the caching flag for a rendering, and clears it however it ends.
class CachingScope {
 public:
  CachingScope() { GroupObject::setIsCaching(true); }
  // Sets false, not the value found on entry, so scopes must not be nested: once an inner one
  // ends, the rest of the outer one runs with the flag off.
  ~CachingScope() { GroupObject::setIsCaching(false); }
  CachingScope(const CachingScope&) = delete;
  CachingScope& operator=(const CachingScope&) = delete;
};

// QSaveFile gathers the bytes in a temporary file and replaces the target only in commit. On an
// early return its destructor drops them, so the target keeps what it had.
bool writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size()))
    return false;
  return file.commit();
}

}  // namespace

LayerGroupPasteboard::LayerGroupPasteboard() {
  // The data must be on the pasteboard before the copied document changes
  // or goes away.
  auto flush = [this](const Notification& n) { flushPasteboard(n.object); };
  // No sender is named here; flushPasteboard compares the sender with the context's document
  // itself. The callbacks capture this, which holds because shared() never frees the object.
  NotificationCenter::defaultCenter().addObserver(this, "MayChange", nullptr, flush);
  NotificationCenter::defaultCenter().addObserver(this, "DocDied", nullptr, flush);
}

LayerGroupPasteboard& LayerGroupPasteboard::shared() {
  static LayerGroupPasteboard* side = new LayerGroupPasteboard;  // owner of every layer copy, never freed
  return *side;
}

bool LayerGroupPasteboard::ownsContext() const {
  return GroupRoot::contextOwner() == this;  // LayerGroup::classSide() is this
}

// Reading back

bool LayerGroupPasteboard::canInitWithPasteboard(Pasteboard& pasteboard) {
  return pasteboard.hasType(LayerGroupType);
}

GroupObjectList LayerGroupPasteboard::objectFromPasteboard(Pasteboard& pasteboard) {
  if (!pasteboard.hasType(LayerGroupType)) return {};
  auto data = pasteboard.dataForType(LayerGroupType);
  if (!data) return {};
  return LayerArray::objectsWithData(*data).value_or(GroupObjectList{});
}

GroupObjectList LayerGroupPasteboard::objectRefFromPasteboard(Pasteboard& pasteboard) {
  return Support::readReferences(pasteboard, LayerGroupReferenceType, &LayerArray::isTreeObject);
}

// Writers

bool LayerGroupPasteboard::writeReferenceInSelection(const GroupObjectList& objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  return Support::writeReferences(objects, pasteboard, LayerGroupReferenceType);
}

bool LayerGroupPasteboard::writeLayerInSelection(const GroupObjectList* objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  // Null and empty differ: null falls back to the pasteboard's references, while an empty list
  // stays empty.
  const GroupObjectList list = Support::outermost(objects ? *objects : objectRefFromPasteboard(pasteboard));
  const std::vector<uint8_t> data = LayerArray::archivedData(list);
  return !data.empty() && pasteboard.setData(data, LayerGroupType);
}

std::vector<uint8_t> LayerGroupPasteboard::imageRepInSelection(const GroupObjectList* objects,
                                                               Pasteboard& pasteboard) {
  // The fallback here is the archive, not the references, so a picture can still be drawn after
  // the live objects have changed or gone.
  const GroupObjectList list = Support::outermost(objects ? *objects : objectFromPasteboard(pasteboard));
  const QRectF box = LayerComposer::unitedBoundingBox(list);
  QImage image;
  {
    // The inner block ends the flag right after the drawing, before the TIFF is encoded.
    CachingScope noHandles;
    image = LayerEnvironment::current().renderLayers(list, box.size(), 2);
  }
  if (image.isNull()) return {};
  std::optional<BitmapImageRep> rep = BitmapImageRep::imageRepWithImage(image);
  if (!rep) return {};
  // An image has whole pixels but the box may be fractional, so the exact size in points is set on
  // the representation: a box 100.5 points wide stays 100.5.
  rep->setSize(box.size());
  return rep->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0);
}

bool LayerGroupPasteboard::writeTIFFInSelection(const GroupObjectList* objects, Pasteboard& pasteboard) {
  const std::vector<uint8_t> tiff = imageRepInSelection(objects, pasteboard);
  if (!tiff.empty()) pasteboard.setData(tiff, NSTIFFPboardType);
  return true;
}

bool LayerGroupPasteboard::writeLayerInSelectionToFile(const GroupObjectList& objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  const GroupObjectList list = Support::outermost(objects);
  if (list.empty()) return false;
  // The front object alone names the file, however many are dragged, so the empty list has to be
  // turned away before this.
  const std::string path =
      createFileForName(temporaryDirectory(), list.front()->name(), lastWasLocal_ ? "ovlayer" : "tiff");
  if (path.empty()) return false;
  bool written;
  if (lastWasLocal_) {
    written = LayerArray::archiveToFile(list, path);
  } else {
    const std::vector<uint8_t> tiff = imageRepInSelection(&list, pasteboard);
    written = !tiff.empty() && writeAtomically(path, tiff);  // no picture, no file
  }
  if (!written) {
    ::unlink(path.c_str());  // the empty file made for it
    return false;
  }
  // The name goes on the pasteboard only after the file is complete, so a receiver is not pointed
  // at an empty or half-written one.
  return Support::writeFileName(path, pasteboard);
}

// The provider and the context

void LayerGroupPasteboard::pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) {
  // Once the context has ended the objects are those the pasteboard holds.
  const bool inContext = GroupRoot::contextOwner() != nullptr;
  // The selection belongs to the context's own pasteboard. A request from another one, such as
  // that of an earlier drag, is left unanswered rather than filled with the wrong objects.
  if (inContext && GroupRoot::pasteboard() && GroupRoot::pasteboard() != &pasteboard) return;
  const GroupObjectList selection = GroupRoot::pbSelection();
  // With no context, contextOwner() is null and ownsContext() fails, so the reference, archive and
  // file writers refuse. TIFF is the one type still produced then, drawn from the archive already
  // on the pasteboard.
  const GroupObjectList* objects = inContext ? &selection : nullptr;
  if (type == LayerGroupReferenceType)
    writeReferenceInSelection(selection, pasteboard);
  else if (type == LayerGroupType)
    writeLayerInSelection(objects, pasteboard);
  else if (type == NSTIFFPboardType)
    writeTIFFInSelection(objects, pasteboard);
  else if (type == NSFilenamesPboardType)
    writeLayerInSelectionToFile(selection, pasteboard);
}

void LayerGroupPasteboard::flushPBContents() {
  // Only the archive is written here. That is enough for a later TIFF request, which can be
  // rendered from it.
  Support::flushContext(
      [this](const GroupObjectList& selection, Pasteboard& pasteboard) { writeLayerInSelection(&selection, pasteboard); });
}

void LayerGroupPasteboard::pasteboardChangedOwner(Pasteboard& pasteboard) {
  if (&pasteboard == GroupRoot::pasteboard()) GroupRoot::unlisten();
}

void LayerGroupPasteboard::flushPasteboard(const void* document) {
  std::shared_ptr<DocumentQuery> context = GroupRoot::context();
  // The sender is compared by address and not used as a document, which matters while it is going
  // away. A context owned by another class side is left for that side to flush, even for the same
  // document.
  if (!document || !context || !ownsContext() || static_cast<const void*>(context->document()) != document) return;
  flushPBContents();
}

int LayerGroupPasteboard::draggingSourceOperationMaskForLocal(bool local) {
  lastWasLocal_ = local;
  return GroupRoot::ClassSide::draggingSourceOperationMaskForLocal(local);
}

QImage LayerGroupPasteboard::iconWithSize(LayerGroup& group, QSizeF size) {
  // shared_from_this needs the group to be held by a shared_ptr already; a group on the stack
  // would throw here.
  return LayerEnvironment::current().renderLayers({group.shared_from_this()}, size, 0);
}

// Temporary files

std::string LayerGroupPasteboard::temporaryDirectory() { return Support::temporaryDirectory(); }

std::string LayerGroupPasteboard::createFileForName(const std::string& folder, const std::string& name,
                                                    const std::string& extension) {
  return Support::createFileForName(folder, name, extension);
}
