// PostScript and EPS rendered through Ghostscript: the data goes into a
// fresh private folder, `gs` runs there with -dSAFER from an argument
// vector, and its PNG comes back through Qt's reader. -dSAFER still lets
// PostScript read, write, rename and delete in the temporary folder, so the
// child gets a minimal environment whose temporary folder and home are the
// private folder, plus limits on its CPU time, file sizes and address
// space; the caller waits no longer than the wall-clock limit. On the main
// thread, with a wait installed, the run goes to a worker thread while the
// wait keeps the interface alive and may stop it.
#include "platform/BitmapImageRep.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/QtImageCodec.h"

namespace {

constexpr size_t kCommentScan = 256 * 1024;  // where DSC comments are looked for

struct Box {
  double llx, lly, urx, ury;
};

uint32_t littleEndian32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool isDOSEPS(const uint8_t* b, size_t n) {
  return n >= 30 && b[0] == 0xC5 && b[1] == 0xD0 && b[2] == 0xD3 && b[3] == 0xC6;
}

// The PostScript text; a DOS EPS binary file carries it at an offset.
std::string_view postScriptSection(const uint8_t* b, size_t n) {
  if (isDOSEPS(b, n)) {
    const uint32_t off = littleEndian32(b + 4), len = littleEndian32(b + 8);
    if (off > n || len > n - off) return {};
    return {reinterpret_cast<const char*>(b) + off, len};
  }
  return {reinterpret_cast<const char*>(b), n};
}

bool parseNumber(std::string_view& s, double& v) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  s.remove_prefix(i);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);  // independent of the locale
  if (ec != std::errc() || !std::isfinite(v)) return false;
  s.remove_prefix(size_t(end - s.data()));
  return true;
}

// The numbers of the "%%BoundingBox:" comment at `at`, if they parse.
std::optional<Box> parseBox(std::string_view text, size_t at) {
  std::string_view line = text.substr(at + 14);
  line = line.substr(0, line.find_first_of("\r\n"));
  Box b;
  if (!parseNumber(line, b.llx) || !parseNumber(line, b.lly) || !parseNumber(line, b.urx) ||
      !parseNumber(line, b.ury))
    return std::nullopt;
  return b;
}

// The bounding box from the header comments, or from the trailer when the
// header defers it with "(atend)".
std::optional<Box> boundingBox(std::string_view ps) {
  static constexpr std::string_view kKey = "%%BoundingBox:";
  const std::string_view head = ps.substr(0, kCommentScan);
  for (size_t at = head.find(kKey); at != std::string_view::npos; at = head.find(kKey, at + 1)) {
    if (at != 0 && head[at - 1] != '\n' && head[at - 1] != '\r') continue;
    if (std::optional<Box> b = parseBox(ps, at)) return b;
    break;  // "(atend)"
  }
  const size_t tailStart = ps.size() > kCommentScan ? ps.size() - kCommentScan : 0;
  const std::string_view tail = ps.substr(tailStart);
  std::optional<Box> last;
  for (size_t at = tail.find(kKey); at != std::string_view::npos; at = tail.find(kKey, at + 1))
    if (std::optional<Box> b = parseBox(tail, at)) last = b;
  return last;
}

std::mutex limitsLock;
BitmapImageRep::PostScriptLimits limits;
BitmapImageRep::PostScriptWait mainThreadWait;  // under limitsLock

constexpr int kStopPollMs = 50;  // how soon a stop or the deadline ends a run

// Only what gs needs: its search path, the locale, and the private folder as
// home and temporary folder (GS_OPTIONS and the like never reach it).
QProcessEnvironment confinedEnvironment(const QString& folder) {
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment environment;
  for (const QString& key : system.keys())
    if (key == QLatin1String("PATH") || key == QLatin1String("LANG") || key == QLatin1String("LANGUAGE") ||
        key.startsWith(QLatin1String("LC_")))
      environment.insert(key, system.value(key));
  for (const char* key : {"HOME", "TMPDIR", "TEMP", "TMP"}) environment.insert(QLatin1String(key), folder);
  return environment;
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
  const struct rlimit limit{soft, hard};
  ::setrlimit(resource, &limit);
}

bool isReadableRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

bool BitmapImageRep::isPostScriptData(const uint8_t* bytes, size_t length) {
  if (!bytes) return false;
  if (isDOSEPS(bytes, length)) return !postScriptSection(bytes, length).empty();
  return length >= 2 && bytes[0] == '%' && bytes[1] == '!';
}

namespace {

// Whether an EPS with this bounding box can become a bitmap at all: a box
// under a point either way is nothing, and the rendered page (RGBA at one
// pixel per point) must pass the cap of the reader that takes it back.
bool boxFitsTheCap(const Box& box) {
  const double w = box.urx - box.llx, h = box.ury - box.lly;
  if (!(w >= 1.0 && h >= 1.0) || w > INT_MAX / 2 || h > INT_MAX / 2) return false;
  return QtImageCodec::fitsTheCap(QSize(int(std::ceil(w)), int(std::ceil(h))), QImage::Format_ARGB32);
}

// One Ghostscript run in the calling thread; `stop` ends it early.
std::optional<BitmapImageRep> render(const QString& gs, const uint8_t* bytes, size_t length, bool eps,
                                     const std::atomic<bool>& stop) {
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ovgs-XXXXXX"));
  if (!dir.isValid()) return std::nullopt;
  const QString input = dir.filePath(QStringLiteral("input.ps"));
  const QString output = dir.filePath(QStringLiteral("page.png"));
  {
    QFile f(input);
    if (!f.open(QIODevice::WriteOnly)) return std::nullopt;
    if (f.write(reinterpret_cast<const char*>(bytes), qint64(length)) != qint64(length)) return std::nullopt;
  }
  QString outputArgument = output;
  outputArgument.replace(QLatin1Char('%'), QStringLiteral("%%"));  // gs reads % as a page-number format
  const QStringList arguments{QStringLiteral("-dSAFER"),
                              QStringLiteral("-dBATCH"),
                              QStringLiteral("-dNOPAUSE"),
                              QStringLiteral("-dQUIET"),
                              QStringLiteral("-sDEVICE=pngalpha"),
                              QStringLiteral("-r72"),
                              eps ? QStringLiteral("-dEPSCrop") : QStringLiteral("-dFIXEDMEDIA"),
                              QStringLiteral("-dFirstPage=1"),
                              QStringLiteral("-dLastPage=1"),
                              QStringLiteral("-sOutputFile=") + outputArgument,
                              QStringLiteral("-f"),
                              input};
  const BitmapImageRep::PostScriptLimits bounds = BitmapImageRep::postScriptLimits();
  const QDeadlineTimer deadline(bounds.wallMilliseconds);
  const rlim_t cpu = rlim_t(std::max(1, bounds.cpuSeconds));
  const rlim_t fileSize = rlim_t(std::max<int64_t>(0, bounds.fileBytes));
  const rlim_t addressSpace = rlim_t(std::max<int64_t>(int64_t(64) << 20, bounds.addressSpaceBytes));
  QProcess process;
  process.setProcessEnvironment(confinedEnvironment(dir.path()));
  process.setWorkingDirectory(dir.path());
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // Runs in the child between fork and exec: system calls only.
  process.setChildProcessModifier([cpu, fileSize, addressSpace] {
    setLimit(RLIMIT_CPU, cpu, cpu + 1);  // SIGXCPU at the limit, SIGKILL a second later
    setLimit(RLIMIT_FSIZE, fileSize, fileSize);
    setLimit(RLIMIT_AS, addressSpace, addressSpace);  // allocations fail: gs ends with a VMerror
  });
  process.start(gs, arguments);
  bool ended = process.waitForStarted(int(std::max<qint64>(1, deadline.remainingTime())));
  while (ended && process.state() != QProcess::NotRunning && !process.waitForFinished(kStopPollMs))
    ended = !stop.load() && !deadline.hasExpired();
  if (!ended) {
    if (process.state() != QProcess::NotRunning) {
      process.kill();  // SIGKILL: reaped at once
      process.waitForFinished(1000);
    }
    return std::nullopt;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;

  std::optional<BitmapImageRep> rep = BitmapImageRep::imageRepWithContentsOfFile(QFile::encodeName(output).toStdString());
  if (!rep) return std::nullopt;
  rep->setSize(QSizeF(rep->pixelsWide(), rep->pixelsHigh()));  // one pixel per point
  rep->setCompression(NSTIFFCompressionNone, 0);
  return rep;
}

bool onTheMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

std::optional<BitmapImageRep> BitmapImageRep::imageRepWithPostScriptData(const uint8_t* bytes, size_t length) {
  if (!isPostScriptData(bytes, length)) return std::nullopt;
  try {
    const std::string_view ps = postScriptSection(bytes, length);
    const std::string_view firstLine = ps.substr(0, ps.find_first_of("\r\n"));
    const bool eps = isDOSEPS(bytes, length) || firstLine.find("EPSF") != std::string_view::npos;
    if (eps) {
      // An EPS is as large as its bounding box: refused before gs runs when
      // none is given or it cannot pass the cap.
      const std::optional<Box> box = boundingBox(ps);
      if (!box || !boxFitsTheCap(*box)) return std::nullopt;
    }
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) return std::nullopt;

    PostScriptWait wait;
    if (onTheMainThread()) {
      std::lock_guard lock(limitsLock);
      wait = mainThreadWait;
    }
    std::atomic<bool> stop{false};
    if (!wait) return render(gs, bytes, length, eps, stop);
    std::atomic<bool> done{false};
    std::optional<BitmapImageRep> result;
    std::thread worker([&] {
      try {
        result = render(gs, bytes, length, eps, stop);
      } catch (...) {
        result.reset();
      }
      done.store(true);
    });
    try {
      wait([&done] { return done.load(); }, [&stop] { stop.store(true); });
    } catch (...) {
      stop.store(true);
      worker.join();
      throw;
    }
    // A wait that ended early (the application quitting) stops the run.
    if (!done.load()) stop.store(true);
    worker.join();
    return result;
  } catch (...) {
    return std::nullopt;
  }
}

void BitmapImageRep::setPostScriptWait(PostScriptWait wait) {
  std::lock_guard lock(limitsLock);
  mainThreadWait = std::move(wait);
}

BitmapImageRep::PostScriptLimits BitmapImageRep::postScriptLimits() {
  std::lock_guard lock(limitsLock);
  return limits;
}

void BitmapImageRep::setPostScriptLimits(const PostScriptLimits& newLimits) {
  std::lock_guard lock(limitsLock);
  limits = newLimits;
}

std::optional<BitmapImageRep> BitmapImageRep::imageRepWithPostScriptFile(const std::string& path) {
  if (!isReadableRegularFile(path)) return std::nullopt;
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) return std::nullopt;
  const QByteArray head = file.peek(4);
  if (!isPostScriptData(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size())) &&
      !(head.size() == 4 && uint8_t(head[0]) == 0xC5))
    return std::nullopt;
  const QByteArray data = file.readAll();
  return imageRepWithPostScriptData(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
}
