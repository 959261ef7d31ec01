/*
 * Moves tree objects through the pasteboard and makes the temporary files that drags hand out.
 * Objects travel either as archived copies, where one bad object rejects the whole list, or as
 * references to live objects, where bad entries are skipped. Files go into a private folder per
 * process and temporary directory. A DragFiles object deletes the files made during its drag, the
 * exit handler removes the folders, and removeStaleTemporaryDirectories() clears what ended
 * processes left behind.
 */
#include "document/objects/GroupPasteboardSupport.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/layers/LayerEnvironment.h"
#include "kit/HVFileManager.h"

namespace {

// Room for a number and the extension within the platform's 255 bytes.
constexpr size_t kMaxNameBytes = 200;

// Turns an object name into a single path component: "../a/b" first becomes ".._a_b", then
// "___a_b".
std::string safeFileName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would count as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7f) c = '_';
  }
  for (char& c : safe) {
    if (c != '.') break;
    c = '_';  // no hidden files, no "." or ".."
  }
  if (safe.size() > kMaxNameBytes) {
    // If a three-byte character fills bytes 199 to 201, byte 200 is a continuation byte, so the
    // cut moves back to 199 and drops the whole character.
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xc0) == 0x80) --cut;  // whole UTF-8 characters
    safe.resize(cut);
  }
  return safe;
}

constexpr char kFolderPrefix[] = "Orvella3-drag-";

std::string systemTemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored. Trailing slashes are trimmed below, so "/var/tmp/" and
  // "/var/tmp" share one entry in madeFolders().
  std::string dir = tmp && *tmp == '/' ? tmp : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::mutex& foldersLock() {
  static std::mutex lock;
  return lock;
}

// The folders made by this process, by the temporary folder they are in.
std::map<std::string, std::string>& madeFolders() {
  // Deliberately not freed, so removeMadeFolders() can still use it at exit, whatever order static
  // objects are destroyed in.
  static auto* made = new std::map<std::string, std::string>;
  return *made;
}

void removeMadeFolders() {
  std::lock_guard<std::mutex> guard(foldersLock());
  std::error_code error;
  for (const auto& [dir, folder] : madeFolders()) std::filesystem::remove_all(folder, error);
  madeFolders().clear();
}

// The files made while a drag runs; the depth of nested drags.
struct DragState {
  int depth = 0;
  std::vector<std::string> files;
};
// This state has no lock, unlike the folder map, so drags and createFileForName() belong on one
// thread.
DragState& dragState() {
  static DragState state;
  return state;
}

}  // namespace

GroupPasteboardSupport::DragFiles::DragFiles() { ++dragState().depth; }

GroupPasteboardSupport::DragFiles::~DragFiles() {
  DragState& state = dragState();
  // Only the outermost drag deletes: with two nested, the inner end takes the depth from 2 to 1
  // and keeps the files, the outer takes it to 0.
  if (--state.depth > 0) return;
  for (const std::string& path : state.files) ::unlink(path.c_str());
  state.files.clear();
}

void GroupPasteboardSupport::removeStaleTemporaryDirectories() {
  const std::string dir = systemTemporaryFolder();
  const std::string prefix = kFolderPrefix;
  std::error_code error;
  // Collected first and removed afterwards, so the directory is not changed while it is being
  // read.
  std::vector<std::filesystem::path> stale;
  for (auto it = std::filesystem::directory_iterator(dir, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // "Orvella3-drag-<pid>-XXXXXX"
    const size_t dash = name.find('-', prefix.size());
    const std::string digits = name.substr(prefix.size(), dash == std::string::npos ? 0 : dash - prefix.size());
    // Nine digits at most keep the number within a 32-bit pid_t, and std::stol cannot throw. A
    // name without the second dash gives empty digits and is skipped here.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    // Six characters must follow the dash, as mkdtemp() makes them. With pid 4711 the prefix ends
    // at 14 and the dash is at 18, so the name must be 25 long.
    if (name.size() != dash + 1 + 6) continue;
    const pid_t pid = pid_t(std::stol(digits));
    struct stat st {};
    // lstat() does not follow links, so a symbolic link with a matching name is skipped, as is
    // another user's folder.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // Signal 0 only asks whether the process exists. ESRCH alone proves it is gone; EPERM means it
    // runs under another user. The test for pid 0 comes before kill(), where 0 would address the
    // caller's process group.
    if (pid == ::getpid() || pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running
    stale.push_back(it->path());
  }
  for (const auto& path : stale) std::filesystem::remove_all(path, error);
}

// Drops nulls, repeats and objects that have a listed group above them, keeping the order. If G
// holds A, the list [A, G, A, B] becomes [G, B].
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

std::optional<GroupObjectList> GroupPasteboardSupport::decodeObjects(Unarchiver& coder, Accepts accepts) {
  GroupObjectList objects = coder.decodeObjects<GroupObject>();
  if (coder.failed()) return std::nullopt;
  for (const auto& o : objects)
    if (!o || !accepts(o.get())) return std::nullopt;
  // An object the stream names twice would sit at two places of a tree.
  if (!nodesAreUnique(objects)) return std::nullopt;
  return objects;
}

// Checks whole subtrees, so a list naming both a group and a node inside it fails as well as one
// with a plain repeat.
bool GroupPasteboardSupport::nodesAreUnique(const GroupObjectList& objects) {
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
  // An object inside a listed group travels with that group and needs no reference of its own.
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
  // Reduced again on reading, because the property list may name an object twice or next to its
  // group.
  return outermost(out);
}

// The write needs both a context and a pasteboard, but unlisten() runs either way, so waiting ends
// even when nothing was written.
void GroupPasteboardSupport::flushContext(const std::function<void(const GroupObjectList&, Pasteboard&)>& write) {
  if (GroupRoot::context() && GroupRoot::pasteboard()) write(GroupRoot::pbSelection(), *GroupRoot::pasteboard());
  GroupRoot::unlisten();
}

bool GroupPasteboardSupport::writeFileName(const std::string& path, Pasteboard& pasteboard) {
  // This pasteboard type holds an array of paths, so even a single path is wrapped in one.
  return pasteboard.setPropertyList(PlistValue(PlistValue::Array{PlistValue(path)}), NSFilenamesPboardType);
}

std::string GroupPasteboardSupport::temporaryDirectory() {
  const std::string dir = systemTemporaryFolder();
  // Others share the system folder: the files go into a folder only this
  // user can enter, one per temporary folder the process has used.
  std::lock_guard<std::mutex> guard(foldersLock());
  struct stat st {};
  // A remembered folder is checked again before use, since it may have been deleted meanwhile;
  // then a new one is made and replaces the entry.
  auto found = madeFolders().find(dir);
  if (found != madeFolders().end() && ::lstat(found->second.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == ::geteuid())
    return found->second;
  std::string pattern =
      dir + (dir == "/" ? "" : "/") + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp() replaces the X's in place, so pattern holds the real path afterwards. On failure the
  // empty answer makes createFileForName() fail too.
  if (!::mkdtemp(pattern.data())) return std::string();
  // The static initializer registers the exit handler once, however many folders are made.
  static const bool removedAtExit = [] { return std::atexit(removeMadeFolders) == 0; }();
  (void)removedAtExit;
  madeFolders()[dir] = pattern;
  return pattern;
}

// Creates an empty file and answers its path, or an empty string on failure. "Logo" with "png"
// tries "Logo.png", "Logo 2.png" and so on up to 10000.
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
      // Files made outside a drag are not recorded, so no DragFiles object deletes them.
      if (dragState().depth > 0) dragState().files.push_back(path);
      return path;
    }
    // Only a taken name is worth another number; an error such as a missing folder would just
    // repeat.
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}
