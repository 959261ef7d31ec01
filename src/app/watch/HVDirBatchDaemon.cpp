/*
 * Polls folders on a timer and offers at most one file per tick to the delegate. A tick takes the
 * next folder, lists it through cfm_ with this object as the filter, and records the outcome in
 * doneFiles_ or delayedDocuments_. checkFile_ tells isOkFile which list of types applies, so it is
 * set before each listing. The last methods work out where source and target files can be written,
 * with a private folder as the fallback.
 */
#include "app/watch/HVDirBatchDaemon.h"

#include <sys/stat.h>

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "kit/StringPaths.h"

HVDirBatchDaemon::HVDirBatchDaemon() {
  cfm_.setFilter(this);
  QObject::connect(&timer_, &QTimer::timeout, [this] { testDirectory(); });
}

HVDirBatchDaemon::~HVDirBatchDaemon() {
  killTimer();
  std::error_code error;
  // Whatever was written to the private folder disappears with the daemon.
  if (!privateFolder_.empty()) std::filesystem::remove_all(privateFolder_, error);
}

void HVDirBatchDaemon::setTimerInterval(double seconds) {
  // Only NaN differs from itself; like anything below 1 it becomes one second, so 0.25 gives a
  // tick every 1000 ms. The timer is stopped first because launchTimer leaves a running one as it
  // is.
  timerInterval_ = seconds < 1.0 || !(seconds == seconds) ? 1.0 : seconds;
  killTimer();
  launchTimer();
}

void HVDirBatchDaemon::setIsActive(bool active) {
  isActive_ = active;
  // Both records are dropped on every call, so after switching on, files already done are offered
  // again.
  delayedDocuments_.clear();
  doneFiles_.clear();
  if (active)
    launchTimer();
  else
    killTimer();
}

void HVDirBatchDaemon::launchTimer() {
  if (timer_.isActive() || !isActive_ || isSuspended_) return;
  timer_.start(int(timerInterval_ * 1000));
}

void HVDirBatchDaemon::killTimer() { timer_.stop(); }

bool HVDirBatchDaemon::isOkFile(const std::string& path, bool) {
  // Links are never followed into, and only plain files are offered.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::vector<std::string>& types = checkFile_ ? processTypes_ : parameterTypes_;
  return std::find(types.begin(), types.end(), pathExtension(path)) != types.end();
}

std::vector<std::string> HVDirBatchDaemon::searchDirectories() { return {}; }

void HVDirBatchDaemon::testDirectory() {
  const std::vector<std::string> folders = searchDirectories();
  if (folders.empty()) {
    // Makes the next non-empty list start at its first folder.
    lastDir_ = -1;
    return;
  }
  // Three folders are visited as 0, 1, 2, 0. The remainder also keeps the index valid after the
  // list has shrunk: from 4 with two folders left, 5 % 2 gives 1.
  lastDir_ = (lastDir_ + 1) % int(folders.size());
  const std::string folder = stringByExpandingTildeInPath(folders[size_t(lastDir_)]);
  checkFile_ = true;
  const std::vector<std::string> files = cfm_.filesAtPath(folder);
  const auto now = std::chrono::steady_clock::now();
  std::string candidate;
  for (const std::string& name : files) {
    const std::string path = folder + "/" + name;
    auto done = doneFiles_.find(path);
    if (done != doneFiles_.end()) {
      const auto current = cfm_.fileAttributesAtPath(path, false);
      // A done file is passed over only while its attributes equal the recorded ones; once
      // changed, it is offered again.
      if (current && *current == done->second) continue;
    }
    auto delayed = delayedDocuments_.find(path);
    if (delayed != delayedDocuments_.end()) {
      // A file still waiting does not hold up the ones after it.
      if (now < delayed->second) continue;
      delayedDocuments_.erase(delayed);
    }
    candidate = path;
    break;
  }
  if (candidate.empty()) return;
  // Read before the delegate runs, so a change made to the file during processing differs from the
  // record and brings it back.
  const std::optional<HVFileManager::FileAttributes> attributes = cfm_.fileAttributesAtPath(candidate, false);
  checkFile_ = false;
  std::vector<std::string> parameterFiles = cfm_.filesAtPath(folder);
  checkFile_ = true;
  std::sort(parameterFiles.begin(), parameterFiles.end());
  createDirsIn(folder);
  killTimer();
  // While this is set launchTimer does nothing, so a delegate that changes the interval or
  // activity cannot start a tick inside this one.
  isSuspended_ = true;
  bool processed = false;
  if (delegate_) {
    std::optional<bool> answer = delegate_->foundFileWithParameterFiles(*this, candidate, parameterFiles);
    // Asked only when the first method gave no answer; an explicit false counts as one.
    if (!answer) answer = delegate_->foundFile(*this, candidate);
    processed = answer.value_or(false);
  }
  // Without attributes there is nothing to compare later, so the file is delayed instead. The wait
  // is five intervals from now: 10 seconds at an interval of 2.
  if (processed && attributes)
    doneFiles_[candidate] = *attributes;
  else
    delayedDocuments_[candidate] =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(5 * timerInterval_ * 1000));
  isSuspended_ = false;
  launchTimer();
}

std::string HVDirBatchDaemon::sourcePathForPath(const std::string& folder) const {
  return stringByExpandingTildeInPath(folder) + "/" + srcFolderName_;
}

std::string HVDirBatchDaemon::targetPathForPath(const std::string& folder) const {
  return stringByExpandingTildeInPath(folder) + "/" + dstFolderName_;
}

std::string HVDirBatchDaemon::sourceFileForFile(const std::string& file) {
  return writableFileForFile(file, srcFolderName_);
}

std::string HVDirBatchDaemon::targetFileForFile(const std::string& file) {
  return writableFileForFile(file, dstFolderName_);
}

std::string HVDirBatchDaemon::writablePathPrefix() {
  if (privateFolder_.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? runtime : QDir::tempPath().toStdString();
    std::string pattern = base + "/Orvella3-watch-XXXXXX";
    // mkdtemp fills in the X's in place and creates the folder. If it fails, privateFolder_ stays
    // empty and the next call tries again.
    if (::mkdtemp(pattern.data())) privateFolder_ = pattern;
  }
  return privateFolder_;
}

// "<folder>/<subfolder>/<name>"; when that folder cannot be made, the same
// subfolder and name in the private folder, never a path built from the
// whole original path.
std::string HVDirBatchDaemon::writableFileForFile(const std::string& file, const std::string& subfolder) {
  const std::string expanded = stringByExpandingTildeInPath(file);
  const std::string name = pathLastComponent(expanded);
  const std::string folder = pathDeletingLastComponent(expanded) + "/" + subfolder;
  bool isDirectory = false;
  if ((cfm_.fileExistsAtPath(folder, &isDirectory) && isDirectory) || cfm_.createDirectoriesAtPath(folder))
    return folder + "/" + name;
  const std::string prefix = writablePathPrefix();
  // An empty result tells the caller that no writable place was found.
  if (prefix.empty()) return {};
  const std::string fallback = prefix + "/" + subfolder;
  cfm_.createDirectoriesAtPath(fallback);
  return fallback + "/" + name;
}

void HVDirBatchDaemon::createDirsIn(const std::string& folder) {
  for (const std::string& path : {sourcePathForPath(folder), targetPathForPath(folder)}) {
    bool isDirectory = false;
    if (!(cfm_.fileExistsAtPath(path, &isDirectory) && isDirectory)) cfm_.createDirectoryAtPath(path);
  }
}
