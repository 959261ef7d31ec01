#include "kit/ScratchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/BaseFolders.h"

namespace {

// Creates the folder and its parent, for the owner only; true when it is there.
bool makeFolder(const std::string& path) {
  const std::filesystem::path folder(path);
  for (const std::filesystem::path& p : {folder.parent_path(), folder})
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file that never has a name: O_TMPFILE where the file system has it,
// else a fresh name removed at once.
int unnamedFile(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string pattern = folder + "/scratch-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string ScratchFile::folder() {
  return (std::filesystem::path(baseFolder("XDG_CACHE_HOME", ".cache")) / "Orvella3").string();
}

bool ScratchFile::open() {
  if (fd_ >= 0) return true;
  if (failed_) return false;
  const std::string dir = folder();
  if (makeFolder(dir)) fd_ = unnamedFile(dir);
  failed_ = fd_ < 0;
  return !failed_;
}

int64_t ScratchFile::append(const void* bytes, size_t count) {
  int64_t at;
  {
    // The place is taken under the lock, the bytes written outside it, so
    // several threads write at once. A place whose write fails stays a hole
    // (no disk space).
    std::lock_guard<std::mutex> hold(lock_);
    if (!open()) return -1;
    at = end_;
    end_ += static_cast<int64_t>(count);
  }
  return writeAt(at, bytes, count) ? at : -1;
}

namespace {

// Moves every byte with pread or pwrite, again after an interruption or a
// short transfer; false at the first failure or end of file.
template <class Bytes, class Transfer>
bool moveAll(Bytes* p, size_t count, int64_t offset, Transfer transfer) {
  while (count > 0) {
    const ssize_t n = transfer(p, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ScratchFile::readAt(int64_t offset, void* bytes, size_t count) const {
  return moveAll(static_cast<char*>(bytes), count, offset,
                 [this](char* p, size_t n, int64_t at) { return ::pread(fd_, p, n, at); });
}

bool ScratchFile::writeAt(int64_t offset, const void* bytes, size_t count) {
  return moveAll(static_cast<const char*>(bytes), count, offset,
                 [this](const char* p, size_t n, int64_t at) { return ::pwrite(fd_, p, n, at); });
}

int64_t ScratchFile::size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return end_;
}
