#pragma once
// What an HVWalker tells about the files it finds.
#include <string>

class HVWalkerDelegate {
 public:
  virtual ~HVWalkerDelegate() = default;
  // A wanted file (or wanted directory) by its full path; NO stops the walk.
  virtual bool fileFound(const std::string& path) = 0;
  // Asked as each directory is entered; YES stops the walk.
  virtual bool wantsAbort() { return false; }
};
