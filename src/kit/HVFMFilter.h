#pragma once
// Decides which entries a filtered listing of HVFileManager keeps.
#include <string>

class HVFMFilter {
 public:
  virtual ~HVFMFilter() = default;
  // The entry's full path and whether it is a directory (links followed).
  virtual bool isOkFile(const std::string& path, bool isDirectory) = 0;
};
