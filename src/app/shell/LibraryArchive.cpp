#include "app/shell/LibraryArchive.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kTarTimeoutMs = 60000;

struct Run {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// The program with an argument vector, no shell; -1 when it did not run or
// did not end in time.
Run runTar(const QStringList& arguments) {
  QProcess tar;
  tar.setProgram(QString::fromStdString(systemTarPath()));
  tar.setArguments(arguments);
  tar.start();
  Run run;
  if (!tar.waitForStarted() || !tar.waitForFinished(kTarTimeoutMs)) {
    tar.kill();
    tar.waitForFinished();
    run.err = "tar did not run";
    return run;
  }
  run.out = tar.readAllStandardOutput();
  run.err = tar.readAllStandardError();
  run.status = tar.exitStatus() == QProcess::NormalExit ? tar.exitCode() : -1;
  return run;
}

// A member name the archive may hold: relative, no ".." step.
bool isSafeMemberName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  for (const auto& part : fs::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

// Everything under the folder is a plain file (with no other name) or a folder.
bool holdsOnlyFilesAndFolders(const fs::path& folder, std::string& why) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; it != end;
       it.increment(ec)) {
    if (ec) break;
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
      why = "the archive holds a link or special file: " + it->path().lexically_relative(folder).string();
      return false;
    }
    // A hard link may name a file outside the folder.
    if (fs::is_regular_file(status) && fs::hard_link_count(it->path(), ec) > 1) {
      why = "the archive holds a hard link: " + it->path().lexically_relative(folder).string();
      return false;
    }
  }
  if (ec) {
    why = "the unpacked folder cannot be read: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::string systemTarPath() {
  std::error_code ec;
  return fs::exists("/usr/bin/tar", ec) ? "/usr/bin/tar" : "/bin/tar";
}

std::optional<std::string> unpackLibraryFolder(const std::string& archive, const std::string& parent,
                                               const std::string& name) {
  std::error_code ec;
  if (!fs::is_regular_file(archive, ec)) return "its archive is missing";
  const fs::path target = fs::path(parent) / name;
  if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) return "an entry of that name exists";

  const Run listing = runTar({"-t", "-f", QString::fromStdString(archive)});
  if (listing.status != 0) return "the archive cannot be read: " + listing.err.trimmed().toStdString();
  for (const QByteArray& line : listing.out.split('\n')) {
    if (line.isEmpty()) continue;
    if (!isSafeMemberName(line.toStdString())) return "the archive holds an unsafe member: " + line.toStdString();
  }

  // Beside the target, so the checked folder moves into place by renaming.
  QTemporaryDir scratch(QString::fromStdString((fs::path(parent) / ".unpack-XXXXXX").string()));
  if (!scratch.isValid()) return "no temporary folder: " + scratch.errorString().toStdString();
  // The archive's dates are the build's fixed stamp: the user's copy is
  // dated when it is made (--touch), as any folder the user makes would be.
  const Run unpack = runTar({"-x", "-f", QString::fromStdString(archive), "-C", scratch.path(), "--no-same-owner",
                             "--no-overwrite-dir", "--touch"});
  if (unpack.status != 0) return "tar failed: " + unpack.err.trimmed().toStdString();

  const fs::path unpacked = fs::path(scratch.path().toStdString()) / name;
  if (!fs::is_directory(fs::symlink_status(unpacked, ec))) return "the archive holds no folder " + name;
  std::string why;
  if (!holdsOnlyFilesAndFolders(unpacked, why)) return why;
  fs::rename(unpacked, target, ec);
  if (ec) return "the folder cannot be moved into place: " + ec.message();
  return std::nullopt;
}
