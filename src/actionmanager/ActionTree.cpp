/*
 * Mirrors a set folder as a tree of entries and carries changes back to disk. Loading walks the
 * folder and hands each path to fileFound, which makes folder entries through createDirectories
 * and hangs the leaves below them. Entry files are written, renamed and deleted under the name
 * safeFileNameFor gives, and that needs the entry to be in the tree already. File names are built
 * from diskPath_ and the entry's place below root_, so the two belong together: setDiskPath alone
 * leaves the old entries in place, now mapped to files below the new path.
 */
#include "actionmanager/ActionTree.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "actionmanager/ActionManager.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/EngineEntry.h"
#include "engine/core/EngineData.h"
#include "kit/HVWalker.h"
#include "kit/StringPaths.h"
#include "platform/Bundle.h"

namespace fs = std::filesystem;

namespace {

const char* const kShelfName = ".shelf";

// Follows symbolic links. isDirectory is written only when the path exists, so callers give it a
// start value.
bool existsAt(const std::string& path, bool* isDirectory = nullptr) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}

bool isDirectoryAt(const std::string& path) {
  bool directory = false;
  return existsAt(path, &directory) && directory;
}

// A lone "/" is kept. Elsewhere the separator has to go, because paths are made by appending "/"
// and a name to the result.
std::string withoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The last component's name without its last extension.
std::string stemOf(const std::string& component) { return fs::path(component).stem().string(); }

// Takes off the extension and its dot: "Blurs.omx3" has 10 characters, less 4 and 1 leaves
// "Blurs". A path without an extension comes back as it is.
std::string withoutLastExtension(const std::string& path) {
  const std::string extension = pathExtension(path);
  return extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
}

}  // namespace

ActionTree::ActionTree() : root_(std::make_shared<ObjMgrDirectory>()) { ActionManager::initialize(); }

ActionTree::ActionTree(const std::string& path) : ActionTree() {
  setDiskPath(path);
  loadTree();
}

void ActionTree::setDiskPath(const std::string& path) {
  diskPath_ = withoutTrailingSeparators(stringByExpandingTildeInPath(path));
}

bool ActionTree::contains(const ObjMgrEntry* entry) const {
  return entry && root_ && entry->isDescendantOf(root_.get());
}

// Resolves the parent path by recursion, then looks the last name up in it: "/Blurs/Soft" asks for
// "/Blurs", which asks for "" and gets the top folder. Names are given without extensions, so a
// result of fullPathFor is not a path for this method. A parent that is a leaf or missing gives
// null.
std::shared_ptr<ObjMgrEntry> ActionTree::entryWithFullPath(const std::string& fullPath) const {
  if (fullPath.empty() || fullPath == "/") return root_;
  const auto slash = fullPath.rfind('/');
  const std::string parentPath = slash == std::string::npos ? std::string() : fullPath.substr(0, slash);
  const std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  auto parent = std::dynamic_pointer_cast<ObjMgrDirectory>(entryWithFullPath(parentPath));
  return parent ? parent->entryNamed(name) : nullptr;
}

// Climbs to the top folder, which has no parent and adds nothing, then appends one component per
// level on the way back. An entry that hangs in no tree also gives "", the same as the top folder,
// so callers that touch the disk check contains first.
std::string ActionTree::fullPathFor(const ObjMgrEntry* entry) const {
  if (!entry) return "";
  auto parent = entry->root();
  if (!parent) return "";
  return fullPathFor(parent.get()) + "/" + entry->name() + "." + entry->fileExtension();
}

std::string ActionTree::fileNameForObjectEntry(const ObjMgrEntry* entry) const {
  return diskPath_ + fullPathFor(entry);
}

// The names are checked one by one before the path is built, because a name holding a separator or
// ".." would change which file the path means. The finished path is then checked again with links
// resolved, since a folder inside the set may be a link to somewhere else.
std::optional<std::string> ActionTree::safeFileNameFor(const ObjMgrEntry* entry) const {
  if (!contains(entry)) return std::nullopt;
  for (const ObjMgrEntry* e = entry; e && e != root_.get(); e = e->root().get())
    if (!ObjMgrEntry::isValidName(e->name())) return std::nullopt;
  const std::string file = fileNameForObjectEntry(entry);
  if (!isInsideSet(file, entry == root_.get())) return std::nullopt;
  return file;
}

// weakly_canonical resolves links and ".." and accepts a path whose last parts do not exist yet,
// as for a file about to be written. The set itself passes only when the caller allows it, which
// safeFileNameFor does for the top folder alone.
bool ActionTree::isInsideSet(const std::string& path, bool allowSetItself) const {
  if (diskPath_.empty()) return false;
  std::error_code ec;
  const fs::path set = fs::weakly_canonical(diskPath_, ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(path, ec);
  if (ec) return false;
  if (target == set) return allowSetItself;
  // The closing "/" keeps a neighbour out: without it "/a/Basic.omx3-old" would count as inside
  // "/a/Basic.omx3".
  const std::string prefix = set.string() + "/";
  return target.string().compare(0, prefix.size(), prefix) == 0;
}

// Entries kept from before the call still hang in the old tree, so contains refuses them
// afterwards and they can no longer be fetched or written here.
bool ActionTree::loadTree() {
  auto top = std::dynamic_pointer_cast<ObjMgrDirectory>(entriesFromPath(diskPath_));
  // A path that is no set shows as an empty one.
  root_ = top ? top : std::make_shared<ObjMgrDirectory>();
  return true;
}

bool ActionTree::fetchObjectEntry(ObjMgrEntry* entry) {
  if (!contains(entry)) return false;
  return entry->setupFromFile(fileNameForObjectEntry(entry));
}

void ActionTree::recFetchObjectEntry(ObjMgrEntry* entry) {
  if (!entry) return;
  fetchObjectEntry(entry);
  if (auto folder = dynamic_cast<ObjMgrDirectory*>(entry)) {
    const auto children = folder->entries();  // a fetch may re-sort nothing, but stay safe
    for (const auto& child : children) recFetchObjectEntry(child.get());
  }
}

std::shared_ptr<EngineData> ActionTree::dataForEngineEntry(EngineEntry* entry) {
  if (!entry) return nullptr;
  fetchObjectEntry(entry);
  return entry->data();
}

// A folder gets only its own directory, not its contents; recWriteObjectEntry does the rest.
bool ActionTree::writeObjectEntry(ObjMgrEntry* entry) {
  if (!entry) return false;
  if (entry->isDirectory()) return createDirectoryTreeFor(entry);
  if (!entry->isLeaf() || !entry->hasPhysicalRepresentation()) return false;
  const auto file = safeFileNameFor(entry);
  return file && entry->archiveToFile(*file);
}

bool ActionTree::recWriteObjectEntry(ObjMgrEntry* entry) {
  if (!entry) return true;
  // The folder comes before its children because mkdir makes one level only, and a child's file
  // needs its folder. A failed write does not stop the others and is not reported: the result is
  // always true.
  writeObjectEntry(entry);
  if (entry->isDirectory())
    if (auto folder = dynamic_cast<ObjMgrDirectory*>(entry)) {
      const auto children = folder->entries();
      for (const auto& child : children) recWriteObjectEntry(child.get());
    }
  return true;
}

// A leaf passes the question on to its parent. With no entry, or a leaf without a parent, there is
// nothing to make and the answer is true.
bool ActionTree::createDirectoryTreeFor(ObjMgrEntry* entry) {
  if (!entry) return true;
  if (!entry->isDirectory()) return createDirectoryTreeFor(entry->root().get());
  const auto folder = safeFileNameFor(entry);
  if (!folder) return false;
  if (isDirectoryAt(*folder)) return true;
  return ::mkdir(folder->c_str(), 0777) == 0;
}

void ActionTree::recClearData(ObjMgrEntry* entry) {
  if (!entry) return;
  entry->clearDynamicData();
  if (auto folder = dynamic_cast<ObjMgrDirectory*>(entry))
    for (const auto& child : folder->entries()) recClearData(child.get());
}

// The entry is renamed in memory first, because the new file name is worked out from the entry,
// and gets its old name back if the file did not move.
bool ActionTree::renameEntry(const std::string& fullPath, const std::string& newName) {
  auto entry = entryWithFullPath(fullPath);
  if (!entry || !entry->hasPhysicalRepresentation()) return false;
  auto parent = entry->root();
  if (!parent) return false;
  if (!ObjMgrEntry::checkName(newName)) return false;
  if (parent->entryNamed(newName)) return false;
  const auto oldFile = safeFileNameFor(entry.get());
  if (!oldFile) return false;
  const std::string oldName = entry->name();
  entry->setUniqueNameInRoot(newName, parent.get());
  const auto newFile = safeFileNameFor(entry.get());
  // Never over another file: a file of the same name that the set ignores
  // is still somebody's.
  std::error_code ec;
  if (newFile && !existsAt(*newFile)) fs::rename(*oldFile, *newFile, ec);
  // When the target was taken the move is skipped without an error code, so the old file still
  // being there is what shows that nothing moved.
  if (!newFile || existsAt(*oldFile) || ec) {
    entry->setName(oldName);
    return false;
  }
  return true;
}

bool ActionTree::deleteEntry(const std::string& fullPath) {
  auto entry = entryWithFullPath(fullPath);
  if (!entry) return false;
  auto parent = entry->root();
  if (auto bundle = std::dynamic_pointer_cast<BundleEntry>(entry)) {
    // A module entry has no file, so only its parent decides: it can be taken out of a folder that
    // exists on disk, but not out of another module entry.
    if (!parent || !parent->hasPhysicalRepresentation()) return false;
    parent->removeEntry(entry.get());
    return true;
  }
  if (!entry->hasPhysicalRepresentation() || !parent) return false;
  const auto file = safeFileNameFor(entry.get());
  if (!file) return false;
  std::error_code ec;
  // The disk goes first: if the file or folder cannot be removed completely, the entry stays in
  // the tree and can still be reached.
  fs::remove_all(*file, ec);
  if (ec || existsAt(*file)) return false;
  parent->removeEntry(entry.get());
  return true;
}

// Makes the set folder itself when it is missing, but not the folders above it.
bool ActionTree::ensureSetFolder() const {
  if (diskPath_.empty()) return false;
  if (isDirectoryAt(diskPath_)) return true;
  return ::mkdir(diskPath_.c_str(), 0777) == 0;
}

// Asking for the shelf may create the set folder. Read errors, thrown or not, end as nullopt like
// a missing shelf.
std::optional<PlistValue> ActionTree::loadShelf() {
  if (!ensureSetFolder()) return std::nullopt;
  try {
    auto shelf = PropertyList::readFile(diskPath_ + "/" + kShelfName);
    if (shelf && shelf->isDictionary()) return shelf;
  } catch (...) {
  }
  return std::nullopt;
}

bool ActionTree::writeShelf(const PlistValue& shelf) {
  if (!ensureSetFolder()) return false;
  recClearData(root_.get());
  try {
    return PropertyList::writeFile(shelf, diskPath_ + "/" + kShelfName);
  } catch (...) {
    return false;
  }
}

// --- ActionTree(Rebuilder) ---

std::shared_ptr<ObjMgrEntry> ActionTree::entriesFromPath(const std::string& givenPath) {
  const std::string path = withoutTrailingSeparators(stringByExpandingTildeInPath(givenPath));
  if (!existsAt(path) && pathExtension(path) == "omx3") {
    std::error_code ec;
    // Only a missing "omx3" path is created. A failed copy of the default shelf is ignored, and
    // the set then simply starts without one.
    if (::mkdir(path.c_str(), 0777) == 0)
      if (auto shelf = Bundle::mainBundle().pathForResource("default", "shelf"))
        fs::copy_file(*shelf, path + "/" + kShelfName, ec);
  }
  auto entry = ObjMgrEntry::newWithFile(path);
  if (!entry) return nullptr;
  auto folder = std::dynamic_pointer_cast<ObjMgrDirectory>(entry);
  // A folder type whose path is no directory is refused; any other entry is a single file and
  // needs no walk.
  if (!folder || !isDirectoryAt(path)) return folder ? nullptr : entry;

  // fileFound and createDirectories work on root_ and diskPath_, so both point at the folder being
  // read during the walk. They are put back afterwards, which lets a subtree be read without
  // disturbing the open set; loadTree installs the result itself.
  auto keptRoot = root_;
  auto keptPath = diskPath_;
  root_ = folder;
  diskPath_ = path;
  HVWalker walker;
  walker.setDelegate(this);
  walker.setFileTypes(ObjMgrEntry::registeredFileTypes());
  walker.walkTree(path);
  root_ = keptRoot;
  diskPath_ = keptPath;
  return folder;
}

// Goes down one component at a time, skipping empty ones, so "" gives the top folder. For
// "Blurs.omx3/Soft.omx3" it looks for "Blurs", then for "Soft" in it. A missing folder is made
// only when its component has an extension, since that chooses the entry type.
std::shared_ptr<ObjMgrDirectory> ActionTree::createDirectories(const std::string& relativePath) {
  std::shared_ptr<ObjMgrDirectory> current = root_;
  size_t start = 0;
  while (current && start <= relativePath.size()) {
    const size_t slash = relativePath.find('/', start);
    const std::string component =
        relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? relativePath.size() + 1 : slash + 1;
    if (component.empty()) continue;
    const std::string extension = pathExtension(component);
    const std::string name = extension.empty() ? component : stemOf(component);
    if (!ObjMgrEntry::isValidName(name)) return nullptr;
    auto existing = current->entryNamed(name);
    if (existing && existing->isDirectory()) {
      current = std::static_pointer_cast<ObjMgrDirectory>(existing);
      continue;
    }
    if (extension.empty()) return nullptr;
    auto made = std::dynamic_pointer_cast<ObjMgrDirectory>(ObjMgrEntry::newWithFileType(extension));
    if (!made || !made->isDirectory()) return nullptr;
    made->setUniqueNameInRoot(name, current.get());
    // The entry must be in the tree before it is written, as safeFileNameFor refuses one that is
    // not below root_.
    current->addEntry(made);
    current = made;
    writeObjectEntry(current.get());
  }
  return current;
}

std::shared_ptr<ObjMgrEntry> ActionTree::entryFromFile(const std::string& path) {
  return ObjMgrEntry::newWithFile(path);
}

// Returns true for skipped paths too. Paths outside diskPath_, files that give no entry and names
// that are not valid add nothing.
bool ActionTree::fileFound(const std::string& path) {
  if (path.size() < diskPath_.size() + 1 || path.compare(0, diskPath_.size() + 1, diskPath_ + "/") != 0)
    return true;
  const std::string relative = path.substr(diskPath_.size() + 1);
  if (isDirectoryAt(path)) {
    createDirectories(relative);
    return true;
  }
  auto entry = entryFromFile(path);
  if (!entry || !ObjMgrEntry::isValidName(entry->name())) return true;
  const auto slash = relative.rfind('/');
  const std::string folderPath = slash == std::string::npos ? std::string() : relative.substr(0, slash);
  // For "Blurs.omx3/Soft.ovaction" the folder path becomes "Blurs". Without its extension
  // createDirectories can find this last folder but not make it, so the folder must have been
  // reported before its files, or the file is left out.
  if (auto folder = createDirectories(withoutLastExtension(folderPath))) folder->addEntry(entry);
  return true;
}

// Works through sub-folders by recursion and says no at the first thing that does not belong. A
// folder that cannot be listed to the end also gives false, because what was not seen might be
// somebody's file.
bool ActionTree::isActionSetFolder(const std::string& givenPath) {
  const std::string path = withoutTrailingSeparators(stringByExpandingTildeInPath(givenPath));
  if (pathExtension(path) != "omx3" || !isDirectoryAt(path)) return false;
  // A static call may come before any tree exists, so the constructor's initialize cannot be
  // relied on here.
  ActionManager::initialize();
  const auto types = ObjMgrEntry::registeredFileTypes();
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string child = it->path().string();
    if (name == kShelfName) continue;
    // Must come before the directory test, which follows links and would take a link to a folder
    // for a real sub-folder.
    if (it->is_symlink(ec)) return false;
    if (it->is_directory(ec)) {
      if (!isActionSetFolder(child)) return false;
      continue;
    }
    const std::string extension = pathExtension(name);
    // Directories were dealt with above, so "omx3" here is a plain file with a folder's extension.
    if (extension == "omx3" || std::find(types.begin(), types.end(), extension) == types.end()) return false;
  }
  return !ec;
}
