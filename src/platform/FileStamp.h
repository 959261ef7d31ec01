#pragma once
// Reading a file that changes underneath. Files are read without memory maps
// (a map of a file that shrinks faults with SIGBUS); a reader takes the
// file's stamp when it opens it and again when it is done, and refuses what
// it read when the two differ, so a file replaced while it is read gives
// nothing rather than a mix of two versions.
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {}, changed = {};

  // The stamp of an open file; nothing when it cannot be taken.
  static std::optional<FileStamp> of(int fd);
  bool operator==(const FileStamp& other) const;

  // Whether the open file still has this stamp.
  bool holdsFor(int fd) const;

  // A test seam: called with the path after a reader has opened a file and
  // before it reads the contents, so a test can change the file meanwhile.
  static void setOpenedHook(std::function<void(const std::string& path)> hook);
  static void opened(const std::string& path);
};
