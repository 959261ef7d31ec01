/*
 * Reads save parameters, takes path text apart and finds the name under which a batch save may
 * write. The path functions work on text alone, while claimBatchOutputName looks at the disk and
 * may rename or remove files there. It builds its numbered names from the stem and extension that
 * the path functions deliver.
 */
#include "app/io/SaveParameters.h"

#include <sys/stat.h>

#include <cstdio>

#include "document/documents/NativeDocumentFiles.h"
#include "kit/StringPaths.h"
#include "platform/NumberText.h"

namespace SaveParameters {

// Only text is converted: an entry of another type reads 0 like a missing one, which is why
// number() stores its value as a string.
int intValue(const PlistValue& parameters, const std::string& key) {
  const PlistValue value = parameters.objectForKey(key);
  return value.isString() ? NumberText::intValue(value.asString()) : 0;
}

PlistValue number(int value) { return PlistValue(std::to_string(value)); }

// "/a/b/" gives "b". The loop keeps a lone "/", whose last component is then empty.
std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string stringByDeletingPathExtension(const std::string& path) {
  const std::string extension = pathExtension(path);
  // The extra 1 is the dot: "a/b.tiff" has 8 characters, less 4 and 1 leaves "a/b".
  return extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
}

std::string stringByReplacingPathExtension(const std::string& path, const std::string& extension) {
  return stringByDeletingPathExtension(path) + "." + extension;
}

// "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives an empty string.
std::string stringByDeletingLastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

namespace {

// Nothing at all has the name, not even a dangling link.
bool isFree(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) != 0;
}

// lstat looks at a link itself, not its target. Folders must be ruled out before std::remove,
// which would also delete an empty one.
bool isPlainFileOrLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode));
}

}  // namespace

std::string backupNameFor(const std::string& path) { return NativeDocumentFiles::backupNameFor(path); }

std::string claimBatchOutputName(const std::string& path, bool doBackup) {
  if (path.empty() || isFree(path)) return path;
  if (doBackup) {
    const std::string backup = backupNameFor(path);
    // Only an older backup file gives way; a folder of that name is nobody's backup.
    const bool placeFree = isFree(backup) || (isPlainFileOrLink(backup) && std::remove(backup.c_str()) == 0);
    // The rename happens here, before anything is written, and leaves the path free for the
    // caller.
    if (placeFree && std::rename(path.c_str(), backup.c_str()) == 0) return path;
  }
  const std::string extension = pathExtension(path);
  const std::string stem = stringByDeletingPathExtension(path);
  // For "/a/b.tiff" the candidates run from "/a/b-1.tiff" to "/a/b-9999.tiff"; the limit ends the
  // search in a folder where all are taken.
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = stem + "-" + std::to_string(n);
    if (!extension.empty()) candidate += "." + extension;
    if (isFree(candidate)) return candidate;
  }
  return {};
}

}  // namespace SaveParameters
