#include "document/NativeDocumentFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "raster/OBitmap.h"

namespace fs = std::filesystem;

namespace NativeDocumentFiles {

namespace {

constexpr char kSuffixDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSuffixLength = 8;

std::string randomSuffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::minstd_rand generator(seed + counter.fetch_add(1) * 7919u);
  std::string s;
  for (size_t i = 0; i < kSuffixLength; ++i) s += kSuffixDigits[generator() % (sizeof kSuffixDigits - 1)];
  return s;
}

fs::path candidateBeside(const fs::path& target) {
  return target.parent_path() / ("." + target.filename().string() + "." + randomSuffix());
}

std::function<bool(const std::string&)>& stepHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}

// fsync of one file or folder. A file system that cannot sync a folder
// (EINVAL) is taken as it is.
bool syncPath(const fs::path& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

// Every file and folder of a new version on disk before it takes the name.
bool syncTree(const fs::path& root) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(root, error))) return !error && syncPath(root, false);
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) return false;
    if ((fs::is_regular_file(status) || fs::is_directory(status)) && !syncPath(it->path(), fs::is_directory(status)))
      return false;
  }
  return !error && syncPath(root, true);
}

void syncFolderOf(const std::string& path) { syncPath(fs::path(path).parent_path(), true); }

// Gives `from` the name `to`, which nothing may hold: whatever appeared
// there meanwhile stays. A file system without RENAME_NOREPLACE gets a
// check and a plain rename.
bool renameToFreeName(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  return isMissing(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

// One step: each name then holds what the other held. A file system without
// RENAME_EXCHANGE gets the same outcome in three renames, the first put back
// when the second fails.
bool exchange(const std::string& a, const std::string& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  const std::string aside = temporaryNameBeside(a);
  std::error_code error;
  if (aside.empty()) return false;
  fs::rename(a, aside, error);
  if (error) return false;
  fs::rename(b, a, error);
  if (error) {
    std::error_code restore;
    fs::rename(aside, a, restore);
    return false;
  }
  fs::rename(aside, b, error);
  return true;
}

}  // namespace

void setSaveStepHook(std::function<bool(const std::string& step)> hook) { stepHook() = std::move(hook); }

bool saveStep(const std::string& step) { return !stepHook() || stepHook()(step); }

std::string normalizedTarget(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  fs::path full = fs::absolute(fs::path(path), error);
  if (error) return {};
  std::string text = full.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const fs::path normal(text);
  if (!normal.has_filename() || normal.filename() == "." || normal.filename() == "..") return {};
  return text;
}

std::string temporaryNameBeside(const std::string& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = candidateBeside(target);
    if (isMissing(candidate.string())) return candidate.string();
  }
  return {};
}

std::string makeTemporaryFolderBeside(const std::string& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = candidateBeside(target);
    // mkdir fails on an existing name, so nothing of someone else's is reused.
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate.string();
    if (errno != EEXIST) return {};
  }
  return {};
}

void removeTemporary(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

bool replaceWithCompleteVersion(const std::string& target, const std::string& newVersion, const std::string& backup) {
  if (!saveStep("sync")) return false;
  if (!syncTree(newVersion)) {
    removeTemporary(newVersion);
    return false;
  }
  if (!saveStep("swap")) return false;
  if (isMissing(target)) {
    if (!renameToFreeName(newVersion, target)) {
      removeTemporary(newVersion);
      return false;
    }
    syncFolderOf(target);
    return true;
  }
  if (!exchange(target, newVersion)) {
    removeTemporary(newVersion);  // the previous version and its backup stay as they were
    return false;
  }
  syncFolderOf(target);
  // The new version is in; the previous one has the temporary name now.
  const std::string& previous = newVersion;
  if (!backup.empty()) {
    if (!saveStep("backup")) return false;
    // The older backup, if any, takes the temporary name.
    const bool placed = isMissing(backup) ? renameToFreeName(previous, backup) : exchange(backup, previous);
    if (placed) syncFolderOf(backup);
  }
  if (!saveStep("clean")) return false;
  removeTemporary(previous);
  return true;
}

void removeStaleTemporaries(const std::string& target) {
  const fs::path path(target);
  const std::string prefix = "." + path.filename().string() + ".";
  std::error_code error;
  std::vector<fs::path> stale;
  for (auto it = fs::directory_iterator(path.parent_path(), error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find_first_not_of(kSuffixDigits, prefix.size()) == std::string::npos) stale.push_back(it->path());
  }
  for (const fs::path& p : stale) removeTemporary(p.string());
}

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool isRegularFileOfBoundedSize(const std::string& path, uint64_t maxBytes) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return static_cast<uint64_t>(info.st_size) <= maxBytes;
}

bool isMissing(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace NativeDocumentFiles

