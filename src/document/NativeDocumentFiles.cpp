#include "document/NativeDocumentFiles.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "raster/OBitmap.h"

namespace fs = std::filesystem;

namespace NativeDocumentFiles {

namespace {

std::string randomSuffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::minstd_rand generator(seed + counter.fetch_add(1) * 7919u);
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < 8; ++i) s += kDigits[generator() % (sizeof kDigits - 1)];
  return s;
}

fs::path candidateBeside(const fs::path& target) {
  return target.parent_path() / ("." + target.filename().string() + "." + randomSuffix());
}

}  // namespace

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
  std::error_code error;
  if (isMissing(target)) {
    fs::rename(newVersion, target, error);
    if (error) removeTemporary(newVersion);
    return !error;
  }
  std::string aside = backup;
  if (aside.empty()) {
    aside = temporaryNameBeside(target);
    if (aside.empty()) {
      removeTemporary(newVersion);
      return false;
    }
  } else {
    // The older backup goes only now that the new version is complete.
    fs::remove_all(aside, error);
    if (error) {
      removeTemporary(newVersion);
      return false;
    }
  }
  fs::rename(target, aside, error);
  if (error) {
    removeTemporary(newVersion);
    return false;
  }
  fs::rename(newVersion, target, error);
  if (error) {
    std::error_code restore;
    fs::rename(aside, target, restore);
    removeTemporary(newVersion);
    return false;
  }
  if (backup.empty()) removeTemporary(aside);
  return true;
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

