/*
 * Wraps the POSIX file calls and builds folder creation and filtered listings on top of them.
 * Existence tests follow symbolic links, so a link whose target is gone counts as missing
 * throughout. Listings start from the sorted directoryContentsAtPath, drop entries that do not
 * resolve and then ask the filter, if one is set. Failures come back as false, nullopt or an empty
 * list, without a reason.
 */
#include "kit/HVFileManager.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>

#include "kit/HVFMFilter.h"
#include "kit/StringPaths.h"

namespace {

// S_ISLNK can match only for a mode read with lstat, as stat reports the link's target. A kind
// without a test here, such as a FIFO, is answered as unknown.
const std::string& typeOf(mode_t mode) {
  if (S_ISDIR(mode)) return NSFileTypeDirectory;
  if (S_ISREG(mode)) return NSFileTypeRegular;
  if (S_ISLNK(mode)) return NSFileTypeSymbolicLink;
  if (S_ISSOCK(mode)) return NSFileTypeSocket;
  if (S_ISCHR(mode)) return NSFileTypeCharacterSpecial;
  if (S_ISBLK(mode)) return NSFileTypeBlockSpecial;
  return NSFileTypeUnknown;
}

// Keeps a name from leading out of the folder it is appended to. An embedded null is refused
// because c_str() would end the path there.
bool isSingleName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

HVFileManager& HVFileManager::defaultManager() {
  static HVFileManager* shared = new HVFileManager;
  return *shared;
}

const std::string& HVFileManager::pathSeparator() {
  static const std::string separator = "/";
  return separator;
}

bool HVFileManager::fileExistsAtPath(const std::string& path) const { return fileExistsAtPath(path, nullptr); }

bool HVFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
  struct stat st {};
  const bool exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
  // Written on failure too, so a caller never reads a stale value: a missing path gives false.
  if (isDirectory) *isDirectory = exists && S_ISDIR(st.st_mode);
  return exists;
}

std::optional<HVFileManager::FileAttributes> HVFileManager::fileAttributesAtPath(const std::string& path,
                                                                                bool traverseLink) const {
  struct stat st {};
  if (path.empty() || (traverseLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    return std::nullopt;
  FileAttributes a;
  a.fileType = typeOf(st.st_mode);
  a.fileSize = uint64_t(st.st_size);
  a.modificationSeconds = int64_t(st.st_mtim.tv_sec);
  a.modificationNanoseconds = int64_t(st.st_mtim.tv_nsec);
  // Keeps the permission, set-ID and sticky bits and removes the file type: 0100644 becomes 0644.
  a.posixPermissions = unsigned(st.st_mode & 07777);
  a.ownerAccountID = unsigned(st.st_uid);
  a.groupOwnerAccountID = unsigned(st.st_gid);
  a.referenceCount = uint64_t(st.st_nlink);
  a.systemNumber = uint64_t(st.st_dev);
  a.systemFileNumber = uint64_t(st.st_ino);
  return a;
}

std::vector<std::string> HVFileManager::directoryContentsAtPath(const std::string& path) const {
  std::vector<std::string> names;
  DIR* dir = path.empty() ? nullptr : ::opendir(path.c_str());
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Without attributes an existing folder counts as success. With them it is a failure, since the
// requested permissions were not applied to it.
bool HVFileManager::createDirectoryAtPath(const std::string& path, std::optional<unsigned> attributes) const {
  if (path.empty()) return false;
  if (::mkdir(path.c_str(), 0777) != 0) {
    // Another thread or process made it meanwhile: that is what was asked.
    bool isDir = false;
    // errno has to be tested first, because the stat inside fileExistsAtPath may change it.
    return errno == EEXIST && !attributes && fileExistsAtPath(path, &isDir) && isDir;
  }
  // mkdir reduces its mode by the process's umask, chmod does not: 0775 under a umask of 022 would
  // otherwise end as 0755.
  if (attributes) return ::chmod(path.c_str(), mode_t(*attributes & 07777)) == 0;
  return true;
}

bool HVFileManager::createDirectoriesAtPath(const std::string& path, std::optional<unsigned> attributes) {
  const std::string full = stringByExpandingTildeInPath(path);
  // Components are appended to "/": a relative path would land elsewhere.
  if (full.empty() || full[0] != '/') return false;
  std::string prefix;
  // Stays true when every component already exists, so repeating a call for a complete path
  // succeeds, and so does "/".
  bool created = true;
  size_t pos = 1;
  // Each pass takes the text up to the next slash; empty components from doubled or trailing
  // slashes are skipped. "/a//b/" yields "a", "", "b" and "", so the prefixes tested are "/a" and
  // "/a/b". Parents come before children because mkdir makes only one level.
  while (pos <= full.size()) {
    size_t next = full.find('/', pos);
    if (next == std::string::npos) next = full.size();
    const std::string component = full.substr(pos, next - pos);
    pos = next + 1;
    if (component.empty()) continue;
    prefix += "/" + component;
    bool isDir = false;
    if (!fileExistsAtPath(prefix, &isDir)) {
      created = createDirectoryAtPath(prefix, attributes);
      if (!created) return false;
    } else if (!isDir) {
      std::optional<FileAttributes> own = fileAttributesAtPath(prefix, false);
      if (!own || own->fileType != NSFileTypeSymbolicLink) return false;
    }
  }
  return created;
}

// The filter sees the full path, while the result holds bare names. Earlier contents of files are
// discarded even when the folder cannot be read.
void HVFileManager::getFiles(std::vector<std::string>& files, const std::string& atPath) const {
  files.clear();
  for (const std::string& name : directoryContentsAtPath(atPath)) {
    const std::string full = atPath + pathSeparator() + name;
    bool isDir = false;
    if (!fileExistsAtPath(full, &isDir)) continue;
    if (filter_ && !filter_->isOkFile(full, isDir)) continue;
    files.push_back(name);
  }
}

std::vector<std::string> HVFileManager::filesAtPath(const std::string& path) const {
  std::vector<std::string> files;
  getFiles(files, stringByExpandingTildeInPath(path));
  return files;
}

// Neither expands a tilde nor consults the filter.
bool HVFileManager::isDirectoryNamed(const std::string& name, const std::string& atPath) const {
  if (!isSingleName(name)) return false;
  bool isDir = false;
  return fileExistsAtPath(atPath + pathSeparator() + name, &isDir) && isDir;
}
