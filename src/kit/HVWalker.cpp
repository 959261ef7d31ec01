/*
 * Walks a tree depth first. walkDirectory lists a directory, reports the directory itself if its
 * extension is wanted, then goes through the entries, handing sub-directories to walkTree, which
 * calls walkDirectory again. The aborted_ flag carries a stop request from the delegate out
 * through the levels of recursion, and walking_ holds the directories on the current path.
 */
#include "kit/HVWalker.h"

#include <sys/stat.h>

#include <algorithm>

#include "kit/HVFileManager.h"
#include "kit/HVWalkerDelegate.h"
#include "kit/StringPaths.h"

bool HVWalker::isAcceptableFile(const std::string& path) const {
  if (types_.empty()) return false;
  const std::string ext = pathExtension(path);
  return std::find(types_.begin(), types_.end(), ext) != types_.end();
}

bool HVWalker::isDirectoryAtAbsolutePath(const std::string& path) const {
  bool isDir = false;
  return HVFileManager::defaultManager().fileExistsAtPath(path, &isDir) && isDir;
}

std::vector<std::string> HVWalker::directoryContentsAtPath(const std::string& path) const {
  return HVFileManager::defaultManager().directoryContentsAtPath(path);
}

void HVWalker::fileFound(const std::string& path) {
  if (delegate_ && !delegate_->fileFound(path)) aborted_ = true;
}

void HVWalker::walkDirectory(const std::string& given) {
  const std::string path = stringByExpandingTildeInPath(given);
  // An abort stays set once asked for, also across the trees of walkTrees.
  if (delegate_ && delegate_->wantsAbort()) aborted_ = true;

  const std::vector<std::string> names = directoryContentsAtPath(path);
  if (isAcceptableFile(path)) fileFound(path);

  struct stat st {};
  const bool known = ::stat(path.c_str(), &st) == 0;
  if (known) walking_.emplace_back(st.st_dev, st.st_ino);
  struct Pop {
    std::vector<std::pair<dev_t, ino_t>>* stack;
    bool active;
    // Removes the entry on every way out, also by an exception; nothing was pushed if stat failed.
    ~Pop() {
      if (active) stack->pop_back();
    }
  } pop{&walking_, known};

  for (const std::string& name : names) {
    // walkTree clears the flag only on entry, so an abort raised in a sub-directory is still set
    // here and ends this loop too.
    if (aborted_) break;
    const std::string full = stringByAppendingPathComponent(path, name);
    bool descend = recursive_ && isDirectoryAtAbsolutePath(full);
    if (descend) {
      struct stat sub {};
      // stat follows links, so a link to a parent has the parent's device and inode and is not
      // entered; it is still reported below if its extension is wanted.
      descend = ::stat(full.c_str(), &sub) == 0 &&
                std::find(walking_.begin(), walking_.end(), std::make_pair(sub.st_dev, sub.st_ino)) == walking_.end();
    }
    if (descend) walkTree(full);
    else if (isAcceptableFile(full)) fileFound(full);
  }
}

void HVWalker::walkTree(const std::string& path) {
  aborted_ = false;
  walkDirectory(path);
}

void HVWalker::walkTrees(const std::vector<std::string>& paths) {
  aborted_ = false;
  for (const std::string& p : paths) walkDirectory(p);
}
