/*
 * Keeps one process-wide list of extension and class-name pairs, through which a file's extension
 * leads to a new entry of the matching class, and gives entries their shared naming, parent links
 * and archiving. An entry reaches its folder through a weak pointer, and a rename follows that
 * link to put the folder's children back in order. The full path, the topmost entry and the
 * descendant test climb the same links until a folder is missing.
 */
#include "actionmanager/ObjMgrEntry.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>

#include "actionmanager/ObjMgrDirectory.h"
#include "engine/modules/Interface.h"
#include "kit/StringPaths.h"
#include "platform/Bundle.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_ARCHIVABLE(ObjMgrEntry, 0)

namespace {

struct FileType {
  std::string extension;
  std::string className;
};

std::vector<FileType>& fileTypes() {
  // A function-local list is built on the first call, so a registration made during static
  // initialization already finds it.
  static std::vector<FileType> types;
  return types;
}

}  // namespace

void ObjMgrEntry::registerFileTypes(const std::vector<std::string>& types, const std::string& className) {
  for (const auto& type : types) fileTypes().push_back({type, className});
}

std::vector<std::string> ObjMgrEntry::registeredFileTypes() {
  std::vector<std::string> out;
  for (const auto& type : fileTypes()) out.push_back(type.extension);
  return out;
}

std::shared_ptr<ObjMgrEntry> ObjMgrEntry::newWithFileType(const std::string& extension) {
  for (const auto& type : fileTypes())
    if (type.extension == extension) return ClassRegistry::shared().create<ObjMgrEntry>(type.className);
  return nullptr;
}

std::shared_ptr<ObjMgrEntry> ObjMgrEntry::newWithFile(const std::string& path) {
  auto entry = newWithFileType(pathExtension(path));
  // stem() drops just the last extension, so "/sets/a.b.omx3" names the entry "a.b".
  if (entry) entry->name_ = std::filesystem::path(path).stem().string();
  return entry;
}

bool ObjMgrEntry::couldInitWithFile(const std::string& path) {
  const std::string extension = pathExtension(path);
  return std::any_of(fileTypes().begin(), fileTypes().end(),
                     [&](const FileType& type) { return type.extension == extension; });
}

bool ObjMgrEntry::isValidName(const std::string& name) {
  // The empty test must come first, because front() on an empty string is undefined.
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool ObjMgrEntry::checkName(const std::string& name) {
  if (isValidName(name)) return true;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  return false;
}

void ObjMgrEntry::setName(const std::string& name) {
  name_ = name;
  if (auto folder = root()) folder->sortEntries();
}

std::string ObjMgrEntry::setUniqueNameInRoot(const std::string& base, const ObjMgrDirectory* folder) {
  std::string candidate = base;
  // If other entries hold "a" and "a-1", the base "a" ends as "a-2". The entry itself does not
  // count as a clash, so it can keep its current name. A null folder skips the loop and the base
  // is taken unchecked.
  for (int counter = 1; folder; ++counter) {
    auto holder = folder->entryNamed(candidate);
    if (!holder || holder.get() == this) break;
    candidate = base + "-" + std::to_string(counter);
  }
  setName(candidate);
  return candidate;
}

void ObjMgrEntry::setRoot(const std::shared_ptr<ObjMgrDirectory>& folder) { root_ = folder; }

std::shared_ptr<ObjMgrEntry> ObjMgrEntry::absoluteRoot() {
  // The entry must already be owned by a shared_ptr, or shared_from_this throws.
  std::shared_ptr<ObjMgrEntry> top = shared_from_this();
  while (auto folder = top->root()) top = folder;
  return top;
}

bool ObjMgrEntry::isDescendantOf(const ObjMgrEntry* entry) const {
  if (entry == this) return true;
  for (auto folder = root(); folder; folder = folder->root())
    if (folder.get() == entry) return true;
  return false;
}

std::string ObjMgrEntry::fullPath() const {
  auto folder = root();
  if (!folder) return "/";
  std::string path = folder->fullPath();
  // The topmost folder answers "/", so its own name does not appear. Entry "b" in folder "a" below
  // it gives "/a/b", and this test prevents "//a".
  if (path.back() != '/') path += '/';
  return path + name_;
}

int ObjMgrEntry::compare(const ObjMgrEntry& other) const { return name_.compare(other.name_); }

bool ObjMgrEntry::setupFromFile(const std::string&) { return true; }

bool ObjMgrEntry::archiveToFile(const std::string&) { return false; }

std::string ObjMgrEntry::className() const { return ClassRegistry::shared().nameOf(*this); }

std::shared_ptr<ObjMgrEntry> ObjMgrEntry::copy() {
  // Creating by registered class name gives a subclass its own kind. Just the name is carried over
  // here; a kind with more data has to copy it in an override.
  auto copy = ClassRegistry::shared().create<ObjMgrEntry>(className());
  if (copy) copy->name_ = name_;
  return copy;
}

void ObjMgrEntry::encodeWithCoder(Archiver& coder) const {
  coder.encodeString(name_);
  coder.encodeConditionalObject(root_.lock().get());
}

bool ObjMgrEntry::initWithCoder(Unarchiver& coder) {
  // The reads must keep the order in which encodeWithCoder writes: the name, then the folder
  // reference, which is read and dropped.
  name_ = coder.decodeString();
  // The folder sets itself as parent once it has read its children.
  coder.decodeConditionalObject<ObjMgrDirectory>();
  return !coder.failed();
}

QImage ObjMgrEntry::resourceImage(const std::string& name) {
  auto path = Bundle::mainBundle().pathForResource(name, "tiff");
  return path ? Interface::imageWithContentsOfFile(*path) : QImage();
}
