/*
 * Takes and compares file stamps through fstat, and runs an optional hook between opening and
 * reading. The hook is guarded by a mutex, with an atomic flag that lets opened() skip the lock
 * when none is set.
 */
#include "platform/FileStamp.h"

#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace {

std::mutex hookLock;
std::function<void(const std::string&)> openedHook;
std::atomic<bool> hookSet{false};

}  // namespace

std::optional<FileStamp> FileStamp::of(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool FileStamp::operator==(const FileStamp& o) const {
  return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
         modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
         changed.tv_nsec == o.changed.tv_nsec;
}

bool FileStamp::holdsFor(int fd) const {
  const std::optional<FileStamp> now = of(fd);
  return now && *now == *this;
}

void FileStamp::setOpenedHook(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(hookLock);
  // The flag must be taken before the move below empties `hook`.
  hookSet = bool(hook);
  openedHook = std::move(hook);
}

void FileStamp::opened(const std::string& path) {
  if (!hookSet) return;
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(hookLock);
    // Copied so that it runs unlocked; a hook may then call setOpenedHook() itself.
    hook = openedHook;
  }
  if (hook) hook(path);
}
