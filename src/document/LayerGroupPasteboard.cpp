/*
 * Puts copied or dragged layers on a pasteboard when a type is asked for, and reads them back.
 * pasteboardProvideDataForType picks the writer: references, an archive, a TIFF or a file. During
 * a GroupRoot context the objects come from its selection; afterwards a TIFF can still be drawn
 * from the archive on the pasteboard. That is why a notice that the copied document may change or
 * has died leads through flushPasteboard to flushPBContents, which writes the archive and then
 * ends the context.
 */
#include "document/LayerGroupPasteboard.h"

#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

#include "document/Layer.h"
#include "document/LayerArray.h"
#include "document/LayerComposer.h"
#include "document/LayerEnvironment.h"
#include "document/LayerGroup.h"
#include "kit/HVFileManager.h"
#include "platform/BitmapImageRep.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"

namespace {

// The objects without those a listed group already holds, and each once:
// written twice, an object would sit at two places of the tree it is
// pasted into.
GroupObjectList outermost(const GroupObjectList& objects) {
  // All objects are collected before the first is judged, because a layer may be listed ahead of
  // the group that holds it.
  std::unordered_set<const GroupObject*> listed;
  for (const auto& o : objects)
    if (o) listed.insert(o.get());
  GroupObjectList out;
  std::unordered_set<const GroupObject*> taken;
  for (const auto& o : objects) {
    if (!o || !taken.insert(o.get()).second) continue;
    bool inListedGroup = false;
    // The walk goes up through every ancestor, so a layer is left out even when the listed group
    // is its grandparent and the group between them is not listed.
    for (const GroupObject* g = o->supergroup(); g && !inListedGroup; g = g->supergroup())
      inListedGroup = listed.count(g) != 0;
    if (!inListedGroup) out.push_back(o);
  }
  return out;
}

// Sets the caching flag for a rendering, and clears it however it ends.
class CachingScope {
 public:
  CachingScope() { GroupObject::setIsCaching(true); }
  // This sets false rather than the earlier value, so scopes must not be nested: the inner one
  // would end caching for the outer. Copies are barred for the same reason.
  ~CachingScope() { GroupObject::setIsCaching(false); }
  CachingScope(const CachingScope&) = delete;
  CachingScope& operator=(const CachingScope&) = delete;
};

// QSaveFile writes beside the target and puts the result in place at commit, so a failed open or a
// short write leaves the file at path as it was.
bool writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size()))
    return false;
  return file.commit();
}

// Room for a number and the extension within the platform's 255 bytes.
constexpr size_t kMaxNameBytes = 200;

std::string safeFileName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7f) c = '_';
  }
  for (char& c : safe) {
    if (c != '.') break;
    c = '_';  // no hidden files, no "." or ".."
  }
  if (safe.size() > kMaxNameBytes) {
    // If a three-byte character fills bytes 199 to 201, safe[200] is a continuation byte; cut
    // steps back to 199 and the character goes as a whole.
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xc0) == 0x80) --cut;  // whole UTF-8 characters
    safe.resize(cut);
  }
  return safe;
}

}  // namespace

LayerGroupPasteboard::LayerGroupPasteboard() {
  // The data must be on the pasteboard before the copied document changes
  // or goes away.
  auto flush = [this](const Notification& n) { flushPasteboard(n.object); };
  // No sender is named here; flushPasteboard compares the sender with the context's document
  // instead. The callbacks hold this, so the object has to outlive them, as the one from shared()
  // does.
  NotificationCenter::defaultCenter().addObserver(this, "MayChange", nullptr, flush);
  NotificationCenter::defaultCenter().addObserver(this, "DocDied", nullptr, flush);
}

LayerGroupPasteboard& LayerGroupPasteboard::shared() {
  static LayerGroupPasteboard* side = new LayerGroupPasteboard;  // owner of every layer copy, never freed
  return *side;
}

// A context started through LayerGroup's class side counts as well as one started through this
// object. The writers that ask this refuse when another kind of copy, or none, holds the context.
bool LayerGroupPasteboard::ownsContext() const {
  const GroupRoot::ClassSide* owner = GroupRoot::contextOwner();
  return owner && (owner == this || owner == &LayerGroup::classSide());
}

// Reading back

bool LayerGroupPasteboard::canInitWithPasteboard(Pasteboard& pasteboard) {
  return pasteboard.hasType(LayerGroupType);
}

// A missing type, missing data and a damaged archive all give an empty list, so callers cannot
// tell them apart.
GroupObjectList LayerGroupPasteboard::objectFromPasteboard(Pasteboard& pasteboard) {
  if (!pasteboard.hasType(LayerGroupType)) return {};
  auto data = pasteboard.dataForType(LayerGroupType);
  if (!data) return {};
  return LayerArray::objectsWithData(*data).value_or(GroupObjectList{});
}

GroupObjectList LayerGroupPasteboard::objectRefFromPasteboard(Pasteboard& pasteboard) {
  if (!pasteboard.hasType(LayerGroupReferenceType)) return {};
  auto refs = pasteboard.propertyListForType(LayerGroupReferenceType);
  if (!refs || !refs->isArray()) return {};
  GroupObjectList out;
  for (const PlistValue& ref : refs->asArray()) {
    if (!ref.isString()) continue;
    auto object = Pasteboard::objectForReference<GroupObject>(ref.asString());
    if (object && LayerArray::isLayerTreeObject(object.get())) out.push_back(std::move(object));
  }
  return outermost(out);
}

// Writers

bool LayerGroupPasteboard::writeReferenceInSelection(const GroupObjectList& objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  PlistValue refs{PlistValue::Array{}};
  for (const auto& o : outermost(objects)) refs.addObject(Pasteboard::referenceForObject(o));
  return pasteboard.setPropertyList(refs, LayerGroupReferenceType);
}

// With null objects, the layers are those the pasteboard's references name. A failed archive comes
// back empty and is not set, so the type never gets empty data from here.
bool LayerGroupPasteboard::writeLayerInSelection(const GroupObjectList* objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  const GroupObjectList list = outermost(objects ? *objects : objectRefFromPasteboard(pasteboard));
  const std::vector<uint8_t> data = LayerArray::archivedData(list);
  return !data.empty() && pasteboard.setData(data, LayerGroupType);
}

std::vector<uint8_t> LayerGroupPasteboard::imageRepInSelection(const GroupObjectList* objects,
                                                               Pasteboard& pasteboard) {
  const GroupObjectList list = outermost(objects ? *objects : objectFromPasteboard(pasteboard));
  const QRectF box = LayerComposer::unitedBoundingBox(list);
  QImage image;
  {
    // The scope ends with the block, so the caching flag covers the drawing and not the TIFF
    // conversion.
    CachingScope noHandles;
    image = LayerEnvironment::current().renderLayers(list, box.size(), 2);
  }
  if (image.isNull()) return {};
  std::optional<BitmapImageRep> rep = BitmapImageRep::imageRepWithImage(image);
  if (!rep) return {};
  // The size is that of the layers' united box, whatever number of pixels the rendering has.
  rep->setSize(box.size());
  return rep->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0);
}

// This does not ask ownsContext, since it also serves after the context has ended, when objects is
// null and the archive is drawn. The result is true with or without a picture, so it does not tell
// whether the type was filled.
bool LayerGroupPasteboard::writeTIFFInSelection(const GroupObjectList* objects, Pasteboard& pasteboard) {
  const std::vector<uint8_t> tiff = imageRepInSelection(objects, pasteboard);
  if (!tiff.empty()) pasteboard.setData(tiff, NSTIFFPboardType);
  return true;
}

// The file is named after the first object, so the empty list is turned away first. The last drag
// query decides the form: an archive for a local drag, a TIFF otherwise. The path goes on the
// pasteboard only once the contents are written.
bool LayerGroupPasteboard::writeLayerInSelectionToFile(const GroupObjectList& objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  const GroupObjectList list = outermost(objects);
  if (list.empty()) return false;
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
  return pasteboard.setPropertyList(PlistValue(PlistValue::Array{PlistValue(path)}), NSFilenamesPboardType);
}

// The provider and the context

void LayerGroupPasteboard::pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) {
  // Once the context has ended the objects are those the pasteboard holds.
  const bool inContext = GroupRoot::contextOwner() != nullptr;
  // A running context belongs to one pasteboard; a request from a different one gets nothing.
  if (inContext && GroupRoot::pasteboard() && GroupRoot::pasteboard() != &pasteboard) return;
  const GroupObjectList selection = GroupRoot::pbSelection();
  // The pointer refers to the local selection, which must live until the writers return. Null
  // tells them to take the objects from the pasteboard.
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

// Only the archive is written, since a TIFF can be drawn from it later. The selection is fetched
// before unlisten ends the context.
void LayerGroupPasteboard::flushPBContents() {
  if (GroupRoot::context() && GroupRoot::pasteboard()) {
    const GroupObjectList selection = GroupRoot::pbSelection();
    writeLayerInSelection(&selection, *GroupRoot::pasteboard());
  }
  GroupRoot::unlisten();
}

// The new owner has its own contents, so nothing is written, and a change on another pasteboard
// leaves the context alone.
void LayerGroupPasteboard::pasteboardChangedOwner(Pasteboard& pasteboard) {
  if (&pasteboard == GroupRoot::pasteboard()) GroupRoot::unlisten();
}

// The document pointer is compared and never followed, so it may belong to a document that is
// going away. The local shared pointer keeps the context object alive while flushPBContents ends
// the context.
void LayerGroupPasteboard::flushPasteboard(const void* document) {
  std::shared_ptr<DocumentQuery> context = GroupRoot::context();
  if (!document || !context || !ownsContext() || static_cast<const void*>(context->document()) != document) return;
  flushPBContents();
}

int LayerGroupPasteboard::draggingSourceOperationMaskForLocal(bool local) {
  // Kept for writeLayerInSelectionToFile, which may run later and is not told where the drag goes.
  lastWasLocal_ = local;
  return GroupRoot::ClassSide::draggingSourceOperationMaskForLocal(local);
}

QImage LayerGroupPasteboard::iconWithSize(LayerGroup& group, QSizeF size) {
  // shared_from_this needs the group to be owned by a shared_ptr already.
  return LayerEnvironment::current().renderLayers({group.shared_from_this()}, size, 0);
}

// Temporary files

std::string LayerGroupPasteboard::temporaryDirectory() {
  // An unset, empty or relative TMPDIR falls back to "/tmp"; "/var/tmp/" becomes "/var/tmp", so
  // that the separator added later is not doubled.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp == '/' ? tmp : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The new file stays empty until the caller fills or removes it. A second "Logo" becomes "Logo 2";
// after 10000 taken names, or on any error but a taken name, the path is empty.
std::string LayerGroupPasteboard::createFileForName(const std::string& folder, const std::string& name,
                                                    const std::string& extension) {
  std::string base = safeFileName(name);
  if (base.empty()) base = safeFileName(LayerEnvironment::current().localizedString("Untitled"));
  if (base.empty()) base = "Untitled";
  const std::string& separator = HVFileManager::pathSeparator();
  for (int n = 1; n <= 10000; ++n) {
    const std::string file = n == 1 ? base : base + " " + std::to_string(n);
    const std::string path = folder + separator + file + "." + extension;
    // Made here or not at all: an existing file or link is never opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}
