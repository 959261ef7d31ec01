/*
 * Carries group objects to and from a pasteboard, with an accepts test from the caller deciding
 * which kinds may come in. References are reduced with outermost both when written and when read,
 * and unusable ones are passed over. Archived objects are treated more strictly: decodeObjects
 * gives back the whole list or nothing. For files, temporaryDirectory supplies a folder,
 * createFileForName reserves a file in a folder and writeFileName puts a path on the pasteboard.
 */
#include "document/GroupPasteboardSupport.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/LayerEnvironment.h"
#include "kit/HVFileManager.h"

namespace {

// Room for a number and the extension within the platform's 255 bytes.
constexpr size_t kMaxNameBytes = 200;

// An empty name stays empty, which tells createFileForName to use a fallback. Slashes are replaced
// before leading dots: "../a" becomes ".._a" and then "___a".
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
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xc0) == 0x80) --cut;  // whole UTF-8 characters
    safe.resize(cut);
  }
  return safe;
}

}  // namespace

// The full set is built first because a group may come after its own child: [child, group, group]
// gives [group]. Order is kept and nulls are dropped.
GroupObjectList GroupPasteboardSupport::outermost(const GroupObjectList& objects) {
  std::unordered_set<const GroupObject*> listed;
  for (const auto& o : objects)
    if (o) listed.insert(o.get());
  GroupObjectList out;
  std::unordered_set<const GroupObject*> taken;
  for (const auto& o : objects) {
    if (!o || !taken.insert(o.get()).second) continue;
    bool inListedGroup = false;
    for (const GroupObject* g = o->supergroup(); g && !inListedGroup; g = g->supergroup())
      inListedGroup = listed.count(g) != 0;
    if (!inListedGroup) out.push_back(o);
  }
  return out;
}

// One null or refused object discards the whole list. nullopt stands for such data, while an empty
// list is a valid result.
std::optional<GroupObjectList> GroupPasteboardSupport::decodeObjects(Unarchiver& coder, Accepts accepts) {
  GroupObjectList objects = coder.decodeObjects<GroupObject>();
  if (coder.failed()) return std::nullopt;
  for (const auto& o : objects)
    if (!o || !accepts(o.get())) return std::nullopt;
  // An object the stream names twice would sit at two places of a tree.
  if (!nodesAreUnique(objects)) return std::nullopt;
  return objects;
}

bool GroupPasteboardSupport::nodesAreUnique(const GroupObjectList& objects) {
  // One set serves all the trees, so a node shared between two of them is found as well as one
  // repeated within a tree.
  std::unordered_set<const GroupObject*> seen;
  for (const auto& object : objects) {
    if (!object) return false;
    for (const auto& node : object->deepLayers())
      if (!seen.insert(node.get()).second) return false;
  }
  return true;
}

bool GroupPasteboardSupport::writeReferences(const GroupObjectList& objects, Pasteboard& pasteboard,
                                             const std::string& type) {
  PlistValue refs{PlistValue::Array{}};
  for (const auto& o : outermost(objects)) refs.addObject(Pasteboard::referenceForObject(o));
  return pasteboard.setPropertyList(refs, type);
}

GroupObjectList GroupPasteboardSupport::readReferences(Pasteboard& pasteboard, const std::string& type,
                                                       Accepts accepts) {
  if (!pasteboard.hasType(type)) return {};
  auto refs = pasteboard.propertyListForType(type);
  if (!refs || !refs->isArray()) return {};
  GroupObjectList out;
  for (const PlistValue& ref : refs->asArray()) {
    if (!ref.isString()) continue;
    auto object = Pasteboard::objectForReference<GroupObject>(ref.asString());
    if (object && accepts(object.get())) out.push_back(std::move(object));
  }
  return outermost(out);
}

void GroupPasteboardSupport::flushContext(const std::function<void(const GroupObjectList&, Pasteboard&)>& write) {
  // The data is written before unlisten, while the context still names the selection and its
  // pasteboard. unlisten runs even when there was nothing to write.
  if (GroupRoot::context() && GroupRoot::pasteboard()) write(GroupRoot::pbSelection(), *GroupRoot::pasteboard());
  GroupRoot::unlisten();
}

bool GroupPasteboardSupport::writeFileName(const std::string& path, Pasteboard& pasteboard) {
  return pasteboard.setPropertyList(PlistValue(PlistValue::Array{PlistValue(path)}), NSFilenamesPboardType);
}

std::string GroupPasteboardSupport::temporaryDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp == '/' ? tmp : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Others share the system folder: the files go into a folder only this
  // user can enter, one per temporary folder the process has used.
  static std::mutex lock;
  static std::map<std::string, std::string> made;
  std::lock_guard<std::mutex> guard(lock);
  struct stat st {};
  auto found = made.find(dir);
  // A remembered folder is used again only while it is still a real directory of this user; lstat
  // does not follow a link in its place. Otherwise a new folder is made and replaces the entry.
  if (found != made.end() && ::lstat(found->second.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
    return found->second;
  std::string pattern = dir + (dir == "/" ? "" : "/") + "Orvella3-drag-XXXXXX";
  if (!::mkdtemp(pattern.data())) return std::string();
  made[dir] = pattern;
  return pattern;
}

// The file is left empty for the caller to fill. "Logo" with "tiff" tries "Logo.tiff", then "Logo
// 2.tiff" and so on. An empty folder, which temporaryDirectory returns on failure, gives an empty
// path.
std::string GroupPasteboardSupport::createFileForName(const std::string& folder, const std::string& name,
                                                      const std::string& extension) {
  if (folder.empty()) return std::string();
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
    // Only a taken name is worth another number; an error such as a missing folder would come back
    // each time.
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}
