// Document(NewDocumentArchiving): the folder form of the native document. A
// directory holds each tree's hierarchy as a property list, one TIFF file
// per layer, one archive file per selection and the layers' placements and
// names; images put into the folder by hand become extra layers. There is no
// undo history in this form.
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/documents/Document.h"
#include "document/documents/NativeDocumentFiles.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"
#include "kit/HVFileManager.h"
#include "kit/MemoryManagement.h"
#include "kit/StringPaths.h"
#include "platform/PropertyList.h"
#include "raster/OBitmap.h"

namespace {

namespace files = NativeDocumentFiles;

using files::kLayerInfo;
using files::kLayerSuffix;
using files::kLayerTransform;
using files::kMarqueeInfo;
using files::kMarqueeSuffix;
using files::kMarqueeTransform;

// Object files and extra images are read whole (layer files memory-mapped);
// anything larger is not taken for part of a document.
constexpr uint64_t kMaxObjectFileBytes = uint64_t(2) << 30;

// The identifiers of one save: numbers counted up from 1 in tree order. An
// object's address would not do: a freed layer's address can come back for
// another object of the same save, and the two would share one file.
using ObjectIds = std::unordered_map<const GroupObject*, int>;

bool numberObjects(const GroupRoot& root, ObjectIds& ids, int& next) {
  for (const auto& object : root.deepLayers()) {
    if (dynamic_cast<const GroupRoot*>(object.get())) continue;
    if (next == std::numeric_limits<int>::max()) return false;
    ids.emplace(object.get(), next++);
  }
  return true;
}

std::string idText(int id) { return std::to_string(id); }

std::string objectFileName(int id, const std::string& suffix) { return idText(id) + "." + suffix; }

std::string inFolder(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// Element 0 the group's name, then each child top first: a nested array for
// a group, the identifier's text for a layer or selection.
PlistValue hierarchicalRepresentationForRoot(const GroupRoot& group, const ObjectIds& ids) {
  PlistValue::Array items{PlistValue(group.name())};
  for (const auto& child : group.layers()) {
    if (const auto* nested = dynamic_cast<const GroupRoot*>(child.get()))
      items.push_back(hierarchicalRepresentationForRoot(*nested, ids));
    else
      items.emplace_back(idText(ids.at(child.get())));
  }
  return PlistValue(std::move(items));
}

// The object file of every layer or selection of the tree; stops at the
// first that cannot be written.
bool writeRecursiveTree(const GroupRoot& group, const std::string& folder, const std::string& suffix,
                        bool compressed, const ObjectIds& ids) {
  for (const auto& object : group.deepLayers()) {
    if (dynamic_cast<const GroupRoot*>(object.get())) continue;
    if (!object->archiveToPath(inFolder(folder, objectFileName(ids.at(object.get()), suffix)), compressed))
      return false;
  }
  return true;
}

// printf's "%g", whatever the process locale.
std::string shortG(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

// Placement, name and TIFF settings of every layer (the name alone for any
// other object), keyed by identifier.
bool writeTransformationTree(const GroupRoot& group, const std::string& folder, bool layers, const ObjectIds& ids) {
  PlistValue entries(PlistValue::Dictionary{});
  for (const auto& object : group.deepLayers()) {
    if (dynamic_cast<const GroupRoot*>(object.get())) continue;
    PlistValue entry(PlistValue::Dictionary{});
    entry.setObjectForKey("Name", object->name());
    if (const auto* layer = dynamic_cast<const Layer*>(object.get())) {
      int compression = NSTIFFCompressionNone;
      float factor = 0;
      if (layer->bitmap()) layer->bitmap()->getCompression(&compression, &factor);
      entry.setObjectForKey("Transform", layer->transform().description());
      entry.setObjectForKey("Compression", std::to_string(compression));
      entry.setObjectForKey("Factor", shortG(factor));
    }
    entries.setObjectForKey(idText(ids.at(object.get())), std::move(entry));
  }
  return PropertyList::writeFile(entries, inFolder(folder, layers ? kLayerTransform : kMarqueeTransform));
}

// An identifier's text: decimal digits, a minus sign allowed, leading zeros
// padding the number they precede, within a signed 32-bit integer. The file
// name is made from the number, so it is always a plain one.
std::optional<int> parseId(const std::string& text) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The text form of a transform, whole: the word, six finite numbers and
// nothing else. A partial text would silently place the object elsewhere.
bool isTransformText(std::string_view text) {
  size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
  };
  skipBlanks();
  constexpr std::string_view kWord = "Affine";
  if (text.substr(pos, kWord.size()) != kWord) return false;
  pos += kWord.size();
  for (int i = 0; i < 6; ++i) {
    const size_t before = pos;
    skipBlanks();
    if (pos == before || pos >= text.size()) return false;
    double value = 0;
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value,
                                        std::chars_format::fixed);
    if (result.ec != std::errc() || !std::isfinite(value)) return false;
    pos = static_cast<size_t>(result.ptr - text.data());
  }
  skipBlanks();
  return pos == text.size();
}

enum class PlistRead { Missing, Read, Damaged };

// A property list of the folder: missing is no error, anything else that
// does not read (not a plain regular file, too long, not property-list
// text, not of the kind asked for) is.
PlistRead readFolderPlist(const std::string& folder, const std::string& name, PlistValue::Type kind,
                          PlistValue& out) {
  const std::string path = inFolder(folder, name);
  if (files::isMissing(path)) return PlistRead::Missing;
  if (!files::isRegularFileOfBoundedSize(path, std::numeric_limits<uint64_t>::max())) return PlistRead::Damaged;
  std::optional<PlistValue> value = PropertyList::readFile(path);
  if (!value || value->type() != kind) return PlistRead::Damaged;
  out = std::move(*value);
  return PlistRead::Read;
}

// Rebuilds one tree from its hierarchy, its entries and its object files.
class TreeReader {
 public:
  TreeReader(Document& document, std::string folder, const std::string& suffix, bool layers,
             const PlistValue& entries)
      : document_(document), folder_(std::move(folder)), suffix_(suffix), layers_(layers), entries_(entries) {}

  bool loadObjectsFromPath(GroupRoot& group, const PlistValue& hierarchy) {
    const PlistValue::Array& items = hierarchy.asArray();
    if (items.empty()) return true;  // the group stays as it is
    if (!items[0].isString()) return false;
    group.setName(items[0].asString());
    for (size_t i = 1; i < items.size(); ++i) {
      std::shared_ptr<GroupObject> child;
      if (items[i].isArray()) {
        std::shared_ptr<GroupRoot> nested;
        if (layers_)
          nested = HVMakeSharedInZone<LayerGroup>(document_.zone(), &group);
        else
          nested = HVMakeSharedInZone<MarqueeGroup>(document_.zone(), &group);
        if (!loadObjectsFromPath(*nested, items[i])) return false;
        child = std::move(nested);
      } else if (items[i].isString()) {
        child = loadObject(items[i].asString());
      }
      if (!child) return false;
      group.addLayer(child);
    }
    group.recalc();
    return true;
  }

 private:
  std::shared_ptr<GroupObject> loadObject(const std::string& text) {
    const std::optional<int> id = parseId(text);
    if (!id || !used_.insert(*id).second) return nullptr;  // the same object twice is no tree
    const std::string name = objectFileName(*id, suffix_);
    if (!files::isPlainFileName(name)) return nullptr;
    const std::string path = inFolder(folder_, name);
    if (!files::isRegularFileOfBoundedSize(path, kMaxObjectFileBytes)) return nullptr;
    std::shared_ptr<TransformObject> object;
    if (layers_)
      object = Layer::unarchiveFromPath(path, document_.zone(), &document_);
    else
      object = Marquee::unarchiveFromPath(path);
    if (!object) return nullptr;

    const PlistValue entry = entries_.objectForKey(idText(*id));
    if (entry.isNil()) return object;  // keeps what it was read or made with
    if (!entry.isDictionary()) return nullptr;
    const PlistValue transform = entry.objectForKey("Transform");
    const PlistValue objectName = entry.objectForKey("Name");
    if ((!transform.isNil() && !transform.isString()) || (!objectName.isNil() && !objectName.isString()))
      return nullptr;
    if (transform.isString()) {
      if (!isTransformText(transform.asString())) return nullptr;
      object->setTransform(HVAffineTransform(transform.asString()));
      if (objectName.isString()) object->setName(objectName.asString());
    }
    return object;
  }

  Document& document_;
  std::string folder_;
  const std::string& suffix_;
  bool layers_;
  const PlistValue& entries_;
  std::unordered_set<int> used_;
};

bool readTree(Document& document, const std::string& folder, const std::string& hierarchyName,
              const std::string& entriesName, const std::string& suffix, bool layers, GroupRoot& root) {
  PlistValue hierarchy;
  PlistValue entries(PlistValue::Dictionary{});
  if (readFolderPlist(folder, hierarchyName, PlistValue::Type::Array, hierarchy) == PlistRead::Damaged) return false;
  if (readFolderPlist(folder, entriesName, PlistValue::Type::Dictionary, entries) == PlistRead::Damaged) return false;
  TreeReader reader(document, folder, suffix, layers, entries);
  // Entries of objects the hierarchy does not hold are never looked up.
  return reader.loadObjectsFromPath(root, hierarchy);
}

bool hasImageExtension(const std::string& name) { return pathExtensionIsOneOf(name, OBitmap::imageFileTypes()); }

}  // namespace

bool Document::archiveToFileNamed(const std::string& path, bool compressed) const {
  namespace fs = std::filesystem;
  const std::string target = files::normalizedTarget(path);
  if (target.empty()) return false;
  const fs::path targetPath(target);
  // a/b.ovdoc keeps its previous version as a/b~.ovdoc; only a document
  // of ours, or a file, gives way.
  const std::string backup = files::backupNameFor(target);
  if (!files::targetMayBeReplaced(target, true) || !files::backupMayBeReplaced(backup)) return false;
  if (!HVFileManager::defaultManager().createDirectoriesAtPath(targetPath.parent_path().string())) return false;

  // Everything goes into a folder of its own first; the document in place
  // is touched only once the new version is complete.
  files::removeStaleTemporaries(target);
  const std::string folder = files::makeTemporaryFolderBeside(target);
  if (folder.empty() || !files::saveStep("write")) return false;
  ObjectIds ids;
  int next = 1;
  const bool written =
      numberObjects(*rootLayer_, ids, next) && numberObjects(*rootMarquee_, ids, next) &&
      PropertyList::writeFile(hierarchicalRepresentationForRoot(*rootLayer_, ids), inFolder(folder, kLayerInfo)) &&
      PropertyList::writeFile(hierarchicalRepresentationForRoot(*rootMarquee_, ids), inFolder(folder, kMarqueeInfo)) &&
      writeRecursiveTree(*rootLayer_, folder, kLayerSuffix, compressed, ids) &&
      writeRecursiveTree(*rootMarquee_, folder, kMarqueeSuffix, compressed, ids) &&
      writeTransformationTree(*rootLayer_, folder, true, ids);
  if (!written) {
    files::removeTemporary(folder);
    return false;
  }
  return files::replaceWithCompleteVersion(target, folder, backup);
}

bool Document::initializeFromFileWrapper(const std::string& folder) {
  BitmapZoneScope zoneScope(zone());
  // Both trees are read aside and replace the document's only when whole.
  auto layers = HVMakeSharedInZone<LayerGroup>(zone());
  auto marquees = HVMakeSharedInZone<MarqueeGroup>(zone());
  layers->setAnchor(QPointF(0, 0));
  marquees->setAnchor(QPointF(0, 0));
  layers->setName(rootLayer_->name());
  marquees->setName(rootMarquee_->name());
  try {
    if (!readTree(*this, folder, kLayerInfo, kLayerTransform, kLayerSuffix, true, *layers) ||
        !readTree(*this, folder, kMarqueeInfo, kMarqueeTransform, kMarqueeSuffix, false, *marquees))
      return false;
  } catch (const std::exception&) {
    return false;
  }
  auto previousLayers = std::exchange(rootLayer_, layers);
  auto previousMarquees = std::exchange(rootMarquee_, marquees);
  bool orphans = false;
  try {
    orphans = addOrphanedLayersAtPath(folder);
  } catch (const std::exception&) {
    orphans = false;
  }
  if (!orphans) {
    rootLayer_ = std::move(previousLayers);
    rootMarquee_ = std::move(previousMarquees);
    return false;
  }
  clearEdited();
  return true;
}

bool Document::addOrphanedLayersAtPath(const std::string& folder) {
  for (const std::string& name : HVFileManager::defaultManager().directoryContentsAtPath(folder)) {
    if (!files::isPlainFileName(name) || !hasImageExtension(name)) continue;
    const std::string path = inFolder(folder, name);
    // Only a file of the folder itself: no link out of it, no device.
    if (!files::isRegularFileOfBoundedSize(path, std::numeric_limits<uint64_t>::max())) continue;
    if (!files::isRegularFileOfBoundedSize(path, kMaxObjectFileBytes)) return false;
    auto bitmap = OBitmap::imageRepWithContentsOfFile(path);
    auto layer = bitmap ? Layer::initWithBitmap(bitmap, this) : nullptr;
    if (!layer) return false;  // an image that cannot be read fails the whole document
    rootLayer_->addLayer(layer);
  }
  return true;
}
