#pragma once
// Walks directory trees and tells its delegate about every file whose
// extension is wanted. A wanted directory (a bundle such as a.ovmodule) is
// itself reported, and still walked when the walk is recursive.
//
// Order: a directory's own report comes first, then its entries in the order
// of the file manager's listing, each sub-directory walked where it stands.
// Used by one thread at a time.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class HVWalkerDelegate;

class HVWalker {
 public:
  HVWalker() = default;  // recursive, no types, no delegate

  void setRecursive(bool recursive) { recursive_ = recursive; }
  void setFileTypes(std::vector<std::string> types) { types_ = std::move(types); }
  void setDelegate(HVWalkerDelegate* delegate) { delegate_ = delegate; }  // not retained

  // YES when the path's extension is among the types (NO without types).
  bool isAcceptableFile(const std::string& path) const;
  bool isDirectoryAtAbsolutePath(const std::string& path) const;
  std::vector<std::string> directoryContentsAtPath(const std::string& path) const;

  // Tells the delegate; its NO sets the abort flag.
  void fileFound(const std::string& path);

  void walkDirectory(const std::string& path);
  // Clears the abort flag and walks the directory.
  void walkTree(const std::string& path);
  // Clears the abort flag once and walks each directory in turn.
  void walkTrees(const std::vector<std::string>& paths);

 private:
  bool aborted_ = false;
  bool recursive_ = true;
  HVWalkerDelegate* delegate_ = nullptr;  // not owned
  std::vector<std::string> types_;
  // The directories being walked, by device and inode, so that a link back
  // up the tree is not followed round forever.
  std::vector<std::pair<dev_t, ino_t>> walking_;
};
