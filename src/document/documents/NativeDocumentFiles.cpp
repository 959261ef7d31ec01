/*
 * Saves by building a new version under a hidden name beside the target and renaming it into
 * place. For a single file, writeFileReplacing checks what it may replace, clears leftovers, fills
 * the temporary and hands it to replaceWithCompleteVersion; a folder from
 * makeTemporaryFolderBeside can go to that same call once it is filled. The name carries the
 * state: with ".part" the version is unfinished, without it whole, and removeStaleTemporaries
 * decides by that what may go. Two process-wide hooks are asked at the steps and renames on the
 * way.
 */
#include "document/documents/NativeDocumentFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include "kit/StringPaths.h"
#include "raster/OBitmap.h"

namespace fs = std::filesystem;

namespace NativeDocumentFiles {

namespace {

constexpr char kSuffixDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSuffixLength = 8;

std::string randomSuffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  // The counter gives each call in the process its own seed, so two names made in a row start from
  // different generator states. A clash is still possible, so callers test the name and try again.
  std::minstd_rand generator(seed + counter.fetch_add(1) * 7919u);
  std::string s;
  // The array's closing NUL is left out of the count, so the index runs from 0 to 35.
  for (size_t i = 0; i < kSuffixLength; ++i) s += kSuffixDigits[generator() % (sizeof kSuffixDigits - 1)];
  return s;
}

fs::path candidateBeside(const fs::path& target) {
  // "/d/a.ovdoc" gives something like "/d/.a.ovdoc.k3x9q0ab". removeStaleTemporaries takes names
  // apart by this same pattern, so the two must change together.
  return target.parent_path() / ("." + target.filename().string() + "." + randomSuffix());
}

const std::string kIncomplete = ".part";

// Handed out by reference so that the setter can assign to it; an empty function means no hook.
std::function<bool(const std::string&)>& stepHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}

RenameHook& renameHook() {
  static RenameHook hook;
  return hook;
}

// One rename as renameat2 makes it; 0 or the errno.
int renameCall(const std::string& from, const std::string& to, unsigned flags) {
  // An errno from the hook stands in for the rename, which is then not made; an empty answer falls
  // through to the real call.
  if (renameHook())
    if (const std::optional<int> error = renameHook()(from, to, flags)) return *error;
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : errno;
}

// fsync of one file or folder. A file system that cannot sync a folder
// (EINVAL) is taken as it is.
bool syncPath(const fs::path& path, bool folder) {
  // With O_NOFOLLOW a link at this path fails to open, so the answer is false rather than a sync
  // of whatever the link points to.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

// Every file and folder of a new version on disk before it takes the name.
bool syncTree(const fs::path& root) {
  std::error_code error;
  // A version that is a single file needs only its own sync.
  if (!fs::is_directory(fs::symlink_status(root, error))) return !error && syncPath(root, false);
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) return false;
    // Links and special files are passed over, since syncPath could not open a link and would fail
    // the whole save.
    if ((fs::is_regular_file(status) || fs::is_directory(status)) && !syncPath(it->path(), fs::is_directory(status)))
      return false;
  }
  // The iterator does not yield the root itself, so its own entries are synced here.
  return !error && syncPath(root, true);
}

// Puts a finished rename on disk by syncing the parent folder. The result is dropped because the
// rename has already happened and cannot be reported as a failed save.
void syncFolderOf(const std::string& path) { syncPath(fs::path(path).parent_path(), true); }

bool isFolder(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gives `from` the name `to`, which nothing may hold: whatever appeared
// there meanwhile stays. A file system without RENAME_NOREPLACE gets a
// check and a plain rename.
bool renameToFreeName(const std::string& from, const std::string& to) {
  const int error = renameCall(from, to, RENAME_NOREPLACE);
  if (error == 0) return true;
  // Only EINVAL and ENOSYS mean that the flag is unsupported. Another error, such as EEXIST for a
  // taken name, is a real refusal and must not reach the plain rename, which would overwrite.
  if (error != EINVAL && error != ENOSYS) return false;
  return isMissing(to) && renameCall(from, to, 0) == 0;
}

// One step: each name then holds what the other held; answers where the
// previous content of `a` is now (`b`, or a hidden name beside `a` when the
// last step of the fallback failed). A file system without RENAME_EXCHANGE
// gets the same outcome in three renames, the first put back when the
// second fails, so `a` is never left without a version.
std::optional<std::string> exchangeNames(const std::string& a, const std::string& b) {
  const int error = renameCall(a, b, RENAME_EXCHANGE);
  if (error == 0) return b;
  if (error != EINVAL && error != ENOSYS) return std::nullopt;
  // The fallback for a = "doc" and b = ".doc.x": "doc" moves to a fresh hidden name, ".doc.x"
  // becomes "doc", then the hidden one becomes ".doc.x".
  const std::string aside = temporaryNameBeside(a);
  if (aside.empty() || !renameToFreeName(a, aside)) return std::nullopt;
  if (!renameToFreeName(b, a)) {
    renameToFreeName(aside, a);
    return std::nullopt;
  }
  // The new version already holds `a` here, so this counts as success and the caller learns the
  // other place of the old content.
  if (!renameToFreeName(aside, b)) return aside;
  return b;
}

bool sameFileContents(const std::string& a, const std::string& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  std::array<char, 65536> bx{}, by{};
  for (;;) {
    x.read(bx.data(), bx.size());
    y.read(by.data(), by.size());
    if (x.gcount() != y.gcount() || std::memcmp(bx.data(), by.data(), size_t(x.gcount())) != 0) return false;
    // A short last block sets eof on both streams. A file of exactly 65536 bytes needs a second
    // round, which reads 0 bytes and then ends. A stream that stopped on a read error has no eof,
    // so the files count as different.
    if (!x || !y) return x.eof() && y.eof();
  }
}

// The same regular files under the same names, folders alike, nothing else.
bool sameContents(const std::string& a, const std::string& b, int depth = 0) {
  struct stat sa, sb;
  // Levels 0 to 8 are compared; anything deeper counts as different. That errs towards keeping,
  // because removeStaleTemporaries deletes a complete version only when this answers true.
  if (depth > 8 || ::lstat(a.c_str(), &sa) != 0 || ::lstat(b.c_str(), &sb) != 0) return false;
  if (S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode)) return sa.st_size == sb.st_size && sameFileContents(a, b);
  if (!S_ISDIR(sa.st_mode) || !S_ISDIR(sb.st_mode)) return false;
  auto names = [](const std::string& folder) {
    std::set<std::string> out;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
      out.insert(it->path().filename().string());
    return error ? std::optional<std::set<std::string>>() : std::optional(out);
  };
  const auto na = names(a), nb = names(b);
  // A folder that could not be listed, or one extra name on either side, settles it before file
  // contents are read.
  if (!na || !nb || *na != *nb) return false;
  for (const std::string& name : *na)
    if (!sameContents(a + "/" + name, b + "/" + name, depth + 1)) return false;
  return true;
}

bool isObjectFileName(const std::string& name) {
  for (const std::string* suffix : {&kLayerSuffix, &kMarqueeSuffix}) {
    const std::string tail = "." + *suffix;
    // The name must be longer than its tail, so `id` below has at least one character and front()
    // is valid.
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
    const std::string id = name.substr(0, name.size() - tail.size());
    const size_t digits = id.front() == '-' ? 1 : 0;
    // "12.ovlayer1" and "-3.ovmarquee1" pass. "-.ovlayer1" fails, because nothing follows the
    // sign.
    if (id.size() > digits && id.find_first_not_of("0123456789", digits) == std::string::npos) return true;
  }
  return false;
}

}  // namespace

void setSaveStepHook(std::function<bool(const std::string& step)> hook) { stepHook() = std::move(hook); }

bool saveStep(const std::string& step) { return !stepHook() || stepHook()(step); }

void setRenameHook(RenameHook hook) { renameHook() = std::move(hook); }

std::string normalizedTarget(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  fs::path full = fs::absolute(fs::path(path), error);
  if (error) return {};
  // Works on the text alone, so links are not resolved: "a/../b/" under "/d" becomes "/d/b". The
  // slash must go, or the path would have no file name.
  std::string text = full.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const fs::path normal(text);
  if (!normal.has_filename() || normal.filename() == "." || normal.filename() == "..") return {};
  return text;
}

std::string backupNameFor(const std::string& target) {
  const std::string extension = pathExtension(target);
  if (extension.empty()) return target + "~";
  // The extra 1 is the dot: "a/b.ovdoc" has 9 characters and keeps 9 - 5 - 1 = 3, "a/b".
  return target.substr(0, target.size() - extension.size() - 1) + "~." + extension;
}

bool isDocumentFolder(const std::string& path) {
  if (!isFolder(path)) return false;
  bool hasHierarchy = false;
  std::error_code error;
  for (auto it = fs::directory_iterator(path, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The entry's own status is used, so one link or subfolder is enough to make this someone
    // else's folder.
    if (!fs::is_regular_file(it->symlink_status(error))) return false;
    hasHierarchy = hasHierarchy || name == kLayerInfo;
    // Images are recognised by their extension only; the contents are not read.
    const bool known = name == kLayerInfo || name == kMarqueeInfo || name == kLayerTransform ||
                       name == kMarqueeTransform || isObjectFileName(name) ||
                       (isPlainFileName(name) && pathExtensionIsOneOf(name, OBitmap::imageFileTypes()));
    if (!known) return false;
  }
  // A listing that broke off may have hidden a foreign entry, so it does not count as ours.
  return !error && hasHierarchy;
}

bool targetMayBeReplaced(const std::string& target, bool documentFolderAllowed) {
  if (!isFolder(target)) return true;
  return documentFolderAllowed && isDocumentFolder(target);
}

bool backupMayBeReplaced(const std::string& backup) { return !isFolder(backup) || isDocumentFolder(backup); }

std::string temporaryNameBeside(const std::string& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = candidateBeside(target);
    // The ".part" form must be free too, so the name does not share its suffix with an unfinished
    // version.
    if (isMissing(candidate.string()) && isMissing(candidate.string() + kIncomplete)) return candidate.string();
  }
  return {};
}

std::string makeTemporaryFolderBeside(const std::string& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string complete = candidateBeside(target).string();
    // The name without ".part" is checked as well, since replaceWithCompleteVersion later renames
    // the folder to it and refuses a taken one.
    if (!isMissing(complete)) continue;
    const std::string candidate = complete + kIncomplete;
    // mkdir fails on an existing name, so nothing of someone else's is reused.
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    // Only a taken name is worth another try; a missing parent or a lack of permission would fail
    // for any suffix.
    if (errno != EEXIST) return {};
  }
  return {};
}

void removeTemporary(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

bool replaceWithCompleteVersion(const std::string& target, const std::string& newVersion, std::string backup) {
  if (!saveStep("sync")) return false;
  // The contents must reach the disk before the rename does, or a power cut could leave the
  // target's name on a half-written version.
  if (!syncTree(newVersion)) {
    removeTemporary(newVersion);
    return false;
  }
  // Marked complete: from here on it is a whole version that no clean-up
  // may take for litter.
  std::string complete = newVersion;
  if (complete.size() > kIncomplete.size() &&
      complete.compare(complete.size() - kIncomplete.size(), kIncomplete.size(), kIncomplete) == 0) {
    if (!saveStep("complete")) return false;
    // ".a.ovdoc.k3x9q0ab.part" loses its last 5 characters. A version that came without ".part"
    // skips this step and keeps its name.
    complete.resize(complete.size() - kIncomplete.size());
    if (!renameToFreeName(newVersion, complete)) {
      removeTemporary(newVersion);
      return false;
    }
  }
  if (!saveStep("swap")) return false;
  // With no previous version there is nothing to back up, so an older backup stays untouched.
  if (isMissing(target)) {
    if (!renameToFreeName(complete, target)) {
      removeTemporary(complete);
      return false;
    }
    syncFolderOf(target);
    return true;
  }
  // A folder the save did not make never goes: the previous folder is kept.
  if (backup.empty() && isFolder(target)) backup = backupNameFor(target);
  // An empty `backup` means the target is no folder here. A new folder cannot be renamed over a
  // file, so it takes the exchange below.
  if (backup.empty() && !isFolder(complete)) {
    // A file over a file or link: one rename replaces it.
    if (renameCall(complete, target, 0) != 0) {
      removeTemporary(complete);
      return false;
    }
    syncFolderOf(target);
    return true;
  }
  const std::optional<std::string> previous = exchangeNames(target, complete);
  // If the fallback could not put the target back, its name is empty; the new version is then kept
  // under its hidden name.
  if (!previous) {
    // The previous version and its backup stay as they were.
    if (!isMissing(target)) removeTemporary(complete);
    return false;
  }
  syncFolderOf(target);
  // The new version is in; the previous one has a hidden complete name now.
  if (backup.empty()) {
    if (!saveStep("clean")) return false;
    // Checked again because the exchange may have picked up a folder that appeared after the
    // earlier test.
    if (!isFolder(*previous)) removeTemporary(*previous);
    return true;
  }
  // From here on a failed rename still answers true: the new version is in place, and only the
  // backup is missing.
  if (!saveStep("backup")) return false;
  std::optional<std::string> older;
  if (isMissing(backup)) {
    if (!renameToFreeName(*previous, backup)) return true;  // kept where it is
  } else if (backupMayBeReplaced(backup)) {
    older = exchangeNames(backup, *previous);  // the older backup takes the hidden name
    if (!older) return true;
  } else {
    return true;  // something not ours took the backup's name meanwhile
  }
  syncFolderOf(backup);
  if (!saveStep("clean")) return false;
  // Goes last, once the newer backup has its name and that folder has been synced.
  if (older) removeTemporary(*older);
  return true;
}

bool writeFileReplacing(const std::string& path, const std::function<bool(int fd)>& write, bool keepBackup,
                        bool documentFolderAllowed) {
  const std::string target = normalizedTarget(path);
  if (target.empty() || !write || !targetMayBeReplaced(target, documentFolderAllowed)) return false;
  const std::string backup = keepBackup || isFolder(target) ? backupNameFor(target) : std::string();
  // Tested before anything is written, so a refusal leaves the disk as it was.
  if (!backup.empty() && !backupMayBeReplaced(backup)) return false;
  removeStaleTemporaries(target);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const std::string complete = candidateBeside(target).string();
    if (!isMissing(complete)) continue;
    temporary = complete + kIncomplete;
    // O_EXCL makes creation fail on an existing name, a link included, so the descriptor always
    // belongs to a new file.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // The new version keeps the permissions of the file it replaces.
  struct stat previous;
  // stat follows a link, so a linked target passes on the mode of the file behind it. fchmod is
  // not cut by the umask, unlike the mode given to open.
  if (::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) ::fchmod(fd, previous.st_mode & 07777);
  bool written = saveStep("write") && write(fd);
  // close comes first in the expression so that it runs even after a failed write; its own error
  // counts too, as some file systems report lost data only there.
  written = ::close(fd) == 0 && written;
  if (!written) {
    removeTemporary(temporary);
    return false;
  }
  return replaceWithCompleteVersion(target, temporary, backup);
}

bool writeBytes(int fd, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    // An interrupted call wrote nothing and is repeated. A partial one moves on: 4 of 10 bytes
    // written leaves 6 to go. A result of 0 fails, which avoids an endless loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= size_t(n);
  }
  return true;
}

void removeStaleTemporaries(const std::string& target) {
  const fs::path path(target);
  const std::string prefix = "." + path.filename().string() + ".";
  const std::string backup = backupNameFor(target);
  std::error_code error;
  // Collected first and removed after the loop, so the folder does not change while it is being
  // listed.
  std::vector<fs::path> stale;
  for (auto it = fs::directory_iterator(path.parent_path(), error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const bool incomplete = name.size() == prefix.size() + kSuffixLength + kIncomplete.size() &&
                            name.compare(name.size() - kIncomplete.size(), kIncomplete.size(), kIncomplete) == 0;
    if (incomplete) name.resize(name.size() - kIncomplete.size());
    // For "a.ovdoc" the prefix has 9 characters, so a match has 17, or 22 with ".part".
    // ".a.ovdoc.bak" has the prefix but the wrong length and is left alone.
    if (name.size() != prefix.size() + kSuffixLength ||
        name.find_first_not_of(kSuffixDigits, prefix.size()) != std::string::npos)
      continue;
    const std::string found = it->path().string();
    if (incomplete || sameContents(found, target) || sameContents(found, backup)) stale.push_back(it->path());
  }
  for (const fs::path& p : stale) removeTemporary(p.string());
}

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  // A NUL would cut the name short when it is passed to a system call as a C string.
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool isRegularFileOfBoundedSize(const std::string& path, uint64_t maxBytes) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return static_cast<uint64_t>(info.st_size) <= maxBytes;
}

bool isMissing(const std::string& path) {
  struct stat info;
  // Other errors, such as a folder that may not be searched, do not count as missing, so callers
  // never take an unknown name for a free one.
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace NativeDocumentFiles
