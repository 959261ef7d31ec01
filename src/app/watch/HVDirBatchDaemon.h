#pragma once
// A timer-driven watcher of folders: each tick looks into the next of its
// folders for a file of the types it processes that it has not processed
// in its present state, hands it with the folder's parameter files to the
// delegate, and remembers the answer (a refused file is offered again after
// five intervals, a processed one only once it changes). "Source" and
// "Processed" subfolders are made in the watched folder. The folders come
// from searchDirectories, which a subclass gives; the class itself watches
// none. Links and anything but plain files are never offered. Main thread.
#include <QTimer>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/HVFMFilter.h"
#include "kit/HVFileManager.h"

class HVDirBatchDaemon;

// Each answers whether the file was processed, or nothing when the delegate
// does not take that form of the question.
class HVDirBatchDaemonDelegate {
 public:
  virtual ~HVDirBatchDaemonDelegate() = default;
  virtual std::optional<bool> foundFileWithParameterFiles(HVDirBatchDaemon&, const std::string& file,
                                                          const std::vector<std::string>& parameterFiles) {
    (void)file, (void)parameterFiles;
    return std::nullopt;
  }
  virtual std::optional<bool> foundFile(HVDirBatchDaemon&, const std::string& file) {
    (void)file;
    return std::nullopt;
  }
};

class HVDirBatchDaemon : public HVFMFilter {
 public:
  HVDirBatchDaemon();
  ~HVDirBatchDaemon() override;

  void setDelegate(HVDirBatchDaemonDelegate* delegate) { delegate_ = delegate; }  // not owned
  HVDirBatchDaemonDelegate* delegate() const { return delegate_; }
  void setProcessTypes(std::vector<std::string> types) { processTypes_ = std::move(types); }
  const std::vector<std::string>& processTypes() const { return processTypes_; }
  void setParameterTypes(std::vector<std::string> types) { parameterTypes_ = std::move(types); }
  const std::vector<std::string>& parameterTypes() const { return parameterTypes_; }
  void setSourceFolderName(const std::string& name) { srcFolderName_ = name; }
  const std::string& sourceFolderName() const { return srcFolderName_; }
  void setProcessedFolderName(const std::string& name) { dstFolderName_ = name; }
  const std::string& processedFolderName() const { return dstFolderName_; }
  // Seconds between ticks, never below 1.
  void setTimerInterval(double seconds);
  double timerInterval() const { return timerInterval_; }
  // Forgets done and delayed files; the timer runs only while active.
  void setIsActive(bool active);
  bool isActive() const { return isActive_; }
  bool isSuspended() const { return isSuspended_; }
  void launchTimer();
  void killTimer();
  bool hasTimer() const { return timer_.isActive(); }

  bool isOkFile(const std::string& path, bool isDirectory) override;
  virtual std::vector<std::string> searchDirectories();
  // One tick: the next folder in turn, at most one file.
  void testDirectory();
  int lastDirectory() const { return lastDir_; }

  std::string sourcePathForPath(const std::string& folder) const;
  std::string targetPathForPath(const std::string& folder) const;
  std::string sourceFileForFile(const std::string& file);
  std::string targetFileForFile(const std::string& file);
  // Where a file goes whose folder cannot be made: a private folder of this
  // process, made on first use.
  std::string writablePathPrefix();
  void createDirsIn(const std::string& folder);

 private:
  std::string writableFileForFile(const std::string& file, const std::string& subfolder);

  HVDirBatchDaemonDelegate* delegate_ = nullptr;
  std::string srcFolderName_ = "Source", dstFolderName_ = "Processed";
  double timerInterval_ = 3.0;
  std::vector<std::string> processTypes_, parameterTypes_;
  bool isActive_ = false, isSuspended_ = false, checkFile_ = true;
  HVFileManager cfm_;
  int lastDir_ = -1;
  QTimer timer_;
  std::map<std::string, std::chrono::steady_clock::time_point> delayedDocuments_;
  std::map<std::string, HVFileManager::FileAttributes> doneFiles_;
  std::string privateFolder_;
};
