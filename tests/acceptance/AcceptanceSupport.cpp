/*
 * Runs a desktop application under a private X server, window manager and session bus, and drives
 * it as a user would, with outside tools for keys, mouse, windows and screenshots. A global test
 * environment starts the servers once and puts their addresses in this process's environment,
 * which the programs started later inherit. For one application, start() must come first: it
 * writes the defaults, launches the executable and waits for its menu window. Finding a widget
 * then means polling the accessibility tree until a match appears, and clicking it means sending
 * the pointer to the middle of its screen rectangle. Helpers wait by polling with a time limit,
 * and many record a test failure themselves as well as returning false or an empty value.
 */
#include "acceptance/AcceptanceSupport.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <csignal>
#include <cstdio>
#include <vector>

namespace acceptance {

// The result is filled in only when the program ends in time. One that does not start, or is
// killed at the limit, gives back the untouched result, and what it printed until then is dropped.
ProgramResult runProgram(const QString& program, const QStringList& arguments, int timeoutMs) {
  ProgramResult result;
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(5000)) return result;
  // A program that reads its standard input sees the end of it at once instead of waiting until
  // the time limit.
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(2000);
    return result;
  }
  // True for an ordinary exit with whatever code, false after a crash, so a caller that wants
  // success must test exitCode too.
  result.finished = process.exitStatus() == QProcess::NormalExit;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

// Page counts from 0. A file that does not open, a missing page, a side of 0 or of 20000 and more,
// and a failed decode all give a null image.
QImage readTiff(const QString& path, int page) {
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
  if (!tif) return {};
  QImage image;
  uint32_t w = 0, h = 0;
  if (TIFFSetDirectory(tif, uint16_t(page)) && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) &&
      TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) && w > 0 && h > 0 && w < 20000 && h < 20000) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    // The top-left orientation makes row 0 the top row, as in QImage; libtiff's plain RGBA call
    // would put the bottom row first.
    if (TIFFReadRGBAImageOriented(tif, w, h, pixels.data(), ORIENTATION_TOPLEFT, 0)) {
      image = QImage(int(w), int(h), QImage::Format_ARGB32);
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          const uint32_t p = pixels[size_t(y) * w + x];
          // libtiff packs red in the lowest byte and QRgb has blue there, so the channels are
          // taken apart and packed anew instead of copying the word.
          image.setPixel(int(x), int(y), qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p)));
        }
    }
  }
  TIFFClose(tif);
  return image;
}

// The condition is tested before the clock, so it runs at least once even with a limit of 0. The
// limit is looked at only between calls: a slow condition can overrun it by its own length.
bool waitUntil(const std::function<bool()>& done, int timeoutMs, int stepMs) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (done()) return true;
    if (timer.elapsed() >= timeoutMs) return false;
    QThread::msleep(stepMs);
  }
}

namespace {

// The first line a starting program prints (its display, its address).
QByteArray firstLine(QProcess& process) {
  // waitForReadyRead does the pausing here and also lets QProcess take in new output or an exit.
  // The loop ends at a newline, at the program's end or after 10 seconds; without a newline the
  // answer is empty, even if part of a line came.
  QByteArray out;
  waitUntil([&] {
    process.waitForReadyRead(50);
    out += process.readAllStandardOutput();
    return out.contains('\n') || process.state() == QProcess::NotRunning;
  }, 10000, 1);
  return out.contains('\n') ? out.left(out.indexOf('\n')).trimmed() : QByteArray();
}

// The X server, the window manager and the session bus, once per process.
// Each program the suite starts inherits DISPLAY and the bus from here.
class XSession : public ::testing::Environment {
 public:
  // The order matters: the window manager needs DISPLAY, and it inherits the bus address as well.
  // A failed ASSERT leaves this function at once, so ready_ stays false and start() refuses to
  // launch anything.
  void SetUp() override {
    runtime_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(runtime_->isValid());
    // The directory becomes XDG_RUNTIME_DIR, which has to be accessible to its owner alone.
    QFile::setPermissions(runtime_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // -displayfd: the server picks a free display and tells us its number.
    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1680x1050x24", "-nolisten", "tcp", "-noreset"});
    // With -noreset the server keeps its state when its last client leaves, which short-lived
    // tools such as xprop would otherwise bring about between checks.
    ASSERT_TRUE(xvfb_.waitForStarted(5000)) << "Xvfb did not start (scripts/setup.sh installs it)";
    const QByteArray number = firstLine(xvfb_);
    ASSERT_FALSE(number.isEmpty()) << "Xvfb gave no display: " << xvfb_.readAllStandardError().toStdString();
    const QByteArray display = ":" + number;
    // Set in this very process: a QProcess without an environment of its own inherits it, and
    // systemEnvironment() copies it for the others.
    qputenv("DISPLAY", display);
    qputenv("XDG_RUNTIME_DIR", runtime_->path().toUtf8());

    // A bus of our own: the app's services and its accessibility tree.
    bus_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    ASSERT_TRUE(bus_.waitForStarted(5000));
    const QByteArray address = firstLine(bus_);
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
    // This has to be set before the first use of QDBusConnection::sessionBus() in this process, as
    // Qt keeps that connection once it is made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // Copied after the variables above were set, so the window manager gets the new display and
    // bus, while its HOME is the temporary directory and not the user's.
    QProcessEnvironment wmEnv = QProcessEnvironment::systemEnvironment();
    wmEnv.insert("HOME", runtime_->path());
    wm_.setProcessEnvironment(wmEnv);
    wm_.start("openbox", {});
    ASSERT_TRUE(wm_.waitForStarted(5000)) << "openbox did not start";
    // A window manager announces itself on the root window once it runs.
    ASSERT_TRUE(waitUntil([] {
      return runProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, 2000).out.contains("window id");
    }, 10000, 100)) << "openbox did not take the screen";
    // Reached only when all three programs run and the window manager has answered.
    ready_ = true;
  }

  void TearDown() override {
    // The reverse of the starting order, so that the window manager leaves before the display it
    // draws on. Each program gets 3 seconds to end by itself before it is killed.
    for (QProcess* process : {&wm_, &bus_, &xvfb_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(2000);
      }
    }
  }

  static bool ready() { return ready_; }

 private:
  std::unique_ptr<QTemporaryDir> runtime_;
  QProcess xvfb_, bus_, wm_;
  // Static, because start() asks without holding the environment object, which belongs to the test
  // framework.
  static inline bool ready_ = false;
};

// Registered while globals are initialized, before the tests run. GoogleTest takes ownership of
// the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const gSession = ::testing::AddGlobalTestEnvironment(new XSession);

// Bit numbers counted through the 32-bit words of a GetState answer, not masks.
constexpr int kStateEnabled = 8, kStateSensitive = 24, kStateShowing = 25;

// Any failure, a time-out included, is recorded against the running test, so callers may pass the
// answer on without a message of their own.
bool xdotool(const QStringList& arguments, int timeoutMs = 5000) {
  const ProgramResult result = runProgram("xdotool", arguments, timeoutMs);
  if (!result.finished || result.exitCode != 0) {
    ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " failed: " << result.err.toStdString();
    return false;
  }
  return true;
}

QString point(int v) { return QString::number(v); }

// xdotool's patterns are POSIX extended regular expressions.
QString extendedRegexEscape(const QString& text) {
  // A title such as "a+b (1).tif" becomes "a\+b \(1\)\.tif"; unescaped, the plus and the
  // parentheses would act as operators and the title would not match itself.
  QString escaped;
  for (QChar c : text) {
    if (QStringLiteral(".[]{}()*+?^$|\\").contains(c)) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace
}  // namespace acceptance

using namespace acceptance;

// The application's accessibility tree over AT-SPI: the positions of its
// widgets and menu items, so that checks can click them by name.
class AcceptanceApp::Accessibility {
 public:
  // The process id serves twice: it names the bus connection and picks the application out of the
  // registry. No connection is made until the first walk.
  explicit Accessibility(qint64 pid) : pid_(pid) {}
  // Qt keeps named connections in a table of the whole process, so this one stays until it is
  // dropped by name.
  ~Accessibility() {
    if (connected_) QDBusConnection::disconnectFromBus(connectionName());
  }

  struct Node {
    QString service, path;
  };

  // Every showing element below the top-level windows whose title matches
  // `windowTitle`, depth first, until `visit` answers true.
  bool walk(const QRegularExpression& windowTitle, const std::function<bool(const UiElement&)>& visit) {
    // False means either that the visitor never stopped the walk or that the application was not
    // found on the bus, so pollers simply try again.
    const std::optional<Node> root = appRoot();
    if (!root) return false;
    // One budget is shared by all windows of a walk. Children count against it whether showing or
    // not, and once it is spent no further descendants are visited.
    int budget = 20000;  // a bound for huge lists
    for (const Node& top : children(*root)) {
      UiElement element = describe(top);
      // A hidden window or one with another title is skipped with everything in it. The pattern
      // may match anywhere in the title, which is why callers anchor it with ^ and $ when they
      // mean one window.
      if (!element.showing || !windowTitle.match(element.name).hasMatch()) continue;
      element.window = element.name;
      if (visit(element)) return true;
      if (walkBelow(top, element, visit, budget)) return true;
    }
    return false;
  }

  // Takes four blocking calls for an element, and a fifth for one whose role is "text". This makes
  // a walk over a large tree slow, so a narrow window title saves time.
  UiElement describe(const Node& node) {
    UiElement element;
    element.name = property(node, "org.a11y.atspi.Accessible", "Name").toString();
    const QDBusMessage role = call(node, "org.a11y.atspi.Accessible", "GetRoleName", {});
    if (!role.arguments().isEmpty()) element.role = role.arguments().first().toString();
    const QDBusMessage state = call(node, "org.a11y.atspi.Accessible", "GetState", {});
    if (!state.arguments().isEmpty()) {
      QList<uint> words;
      const QDBusArgument arg = state.arguments().first().value<QDBusArgument>();
      arg >> words;
      // Bit 25 is bit 25 of word 0, bit 33 would be bit 1 of word 1. A word the answer lacks
      // counts as unset. With only bits 8 and 24 set, word 0 is 0x01000100: the element is enabled
      // but not showing.
      auto has = [&](int bit) { return words.size() > bit / 32 && (words[bit / 32] >> (bit % 32)) & 1u; };
      element.enabled = has(kStateEnabled) && has(kStateSensitive);
      element.showing = has(kStateShowing);
    }
    if (element.role == "text") {
      // From offset 0 to -1, which stands for the end of the text.
      const QDBusMessage text = call(node, "org.a11y.atspi.Text", "GetText", {0, -1});
      if (!text.arguments().isEmpty()) element.text = text.arguments().first().toString();
    }
    // Coordinate type 0 asks for screen positions, the ones xdotool's pointer moves use. The value
    // must be a uint, since D-Bus tells signed and unsigned arguments apart.
    const QDBusMessage extents = call(node, "org.a11y.atspi.Component", "GetExtents", {QVariant::fromValue(uint(0))});
    if (!extents.arguments().isEmpty()) {
      const QDBusArgument arg = extents.arguments().first().value<QDBusArgument>();
      int x = 0, y = 0, w = 0, h = 0;
      // The answer is one structure of four integers, so it has to be entered before they are
      // read, in the order x, y, width, height.
      arg.beginStructure();
      arg >> x >> y >> w >> h;
      arg.endStructure();
      element.rect = QRect(x, y, w, h);
    }
    return element;
  }

 private:
  // The process id keeps the connections of two applications under test apart.
  QString connectionName() const { return QStringLiteral("a11y-%1").arg(pid_); }

  bool connect() {
    // connected_ says that the name is registered and the destructor must drop it; whether the
    // link is up is asked of the connection each time.
    if (connected_) return bus().isConnected();
    QDBusConnection session = QDBusConnection::sessionBus();
    // Accessibility has a bus of its own. The session bus only tells its address, so that is asked
    // first and the second connection opened to it.
    QDBusMessage ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    const QDBusMessage answer = session.call(ask, QDBus::Block, 5000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return false;
    QDBusConnection::connectToBus(answer.arguments().first().toString(), connectionName());
    connected_ = true;
    return bus().isConnected();
  }

  // Looks up the connection that connect() made under this name; it does not open another.
  QDBusConnection bus() const { return QDBusConnection(connectionName()); }

  // Blocks for up to 3 seconds. Errors come back as a message too, so callers look at its type or
  // its arguments before they read a value.
  QDBusMessage call(const Node& node, const QString& interface, const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(args);
    return bus().call(message, QDBus::Block, 3000);
  }

  // Get wraps the value in a D-Bus variant, hence the second unwrapping before the caller can
  // convert it.
  QVariant property(const Node& node, const QString& interface, const QString& name) {
    const QDBusMessage answer = call(node, "org.freedesktop.DBus.Properties", "Get", {interface, name});
    if (answer.arguments().isEmpty()) return {};
    return answer.arguments().first().value<QDBusVariant>().variant();
  }

  // An unanswered call and an element without children both give an empty list.
  std::vector<Node> children(const Node& node) {
    std::vector<Node> nodes;
    const QDBusMessage answer = call(node, "org.a11y.atspi.Accessible", "GetChildren", {});
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return nodes;
    const QDBusArgument arg = answer.arguments().first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
      QString service;
      QDBusObjectPath path;
      arg.beginStructure();
      // A child is named by bus service and object path together, so both are kept: the path alone
      // does not say whom to call.
      arg >> service >> path;
      arg.endStructure();
      nodes.push_back({service, path.path()});
    }
    arg.endArray();
    return nodes;
  }

  // The registry's child that belongs to our process.
  std::optional<Node> appRoot() {
    // Only a success is remembered. An application that has not registered yet is looked for again
    // on the next walk, which lets polling cover a slow start.
    if (root_) return root_;
    if (!connect()) return std::nullopt;
    for (const Node& app : children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"})) {
      // The registry lists applications by bus name, not by process, so the bus itself is asked
      // which process owns each name until ours turns up.
      QDBusMessage ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "GetConnectionUnixProcessID");
      ask.setArguments({app.service});
      const QDBusMessage answer = bus().call(ask, QDBus::Block, 3000);
      if (!answer.arguments().isEmpty() && answer.arguments().first().toLongLong() == pid_) {
        root_ = app;
        return root_;
      }
    }
    return std::nullopt;
  }

  // Visits a parent before its children, and leaves out everything below a hidden element. The
  // window title is handed down from the top, while the parent's role and rectangle come from one
  // level up; openMenuPath() needs those two.
  bool walkBelow(const Node& node, const UiElement& parent, const std::function<bool(const UiElement&)>& visit,
                 int& budget) {
    for (const Node& child : children(node)) {
      if (--budget < 0) return false;
      UiElement element = describe(child);
      if (!element.showing) continue;
      element.window = parent.window;
      element.parentRole = parent.role;
      element.parentRect = parent.rect;
      if (visit(element)) return true;
      if (walkBelow(child, element, visit, budget)) return true;
    }
    return false;
  }

  qint64 pid_;
  bool connected_ = false;
  std::optional<Node> root_;
};

AcceptanceApp::AcceptanceApp() { EXPECT_TRUE(dir_.isValid()); }

AcceptanceApp::~AcceptanceApp() {
  // Ended first, so that the log read below is no longer being written.
  kill();
  // What the app said is the first clue to a failed check.
  if (::testing::Test::HasFailure()) {
    // At most the last 6000 characters are printed, where the cause of a late failure is likeliest
    // to be.
    const QString said = log();
    std::fprintf(stderr, "---- the application's output (last part) ----\n%s\n----\n",
                 qPrintable(said.right(6000)));
  }
}

QString AcceptanceApp::path(const QString& name) const { return dir_.filePath(name); }

// Draws a picture with known colours: red rises from 0 at the left to 255 at the right, blue falls
// from 255 at the top to 0 at the bottom, and green is 0 throughout. findImageRect() recognizes it
// by the missing green. Returns the full path, or an empty string after recording a failure.
QString AcceptanceApp::writeTestTiff(const QString& name, int width, int height) {
  const QString file = path(name);
  TIFF* tif = TIFFOpen(QFile::encodeName(file).constData(), "w");
  if (!tif) {
    ADD_FAILURE() << "cannot write " << file.toStdString();
    return {};
  }
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // At 72 pixels per inch one pixel measures one point.
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<unsigned char> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // In a picture 101 pixels wide, x = 50 gives 255 * 50 / 100 = 127. The max keeps a picture
      // one pixel wide from dividing by zero; its only column is then 0.
      row[size_t(x) * 3] = static_cast<unsigned char>(255 * x / std::max(1, width - 1));
      row[size_t(x) * 3 + 1] = 0;
      row[size_t(x) * 3 + 2] = static_cast<unsigned char>(255 - 255 * y / std::max(1, height - 1));
    }
    TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
  }
  TIFFClose(tif);
  return file;
}

// The layout name is read in pieces: it starts with "grey" or "greyalpha", or is exactly "cmyk",
// and anything else is RGB; the ending "planar" stores the samples in separate planes. So
// "greyalphaplanar" means two samples in two planes. Bits is 8 or 16.
QString AcceptanceApp::writeLayoutTestTiff(const QString& name, const QString& layout, int bits, int width,
                                           int height) {
  const QString file = path(name);
  TIFF* tif = TIFFOpen(QFile::encodeName(file).constData(), "w");
  if (!tif) {
    ADD_FAILURE() << "cannot write " << file.toStdString();
    return {};
  }
  const bool grey = layout.startsWith("grey"), alpha = layout.startsWith("greyalpha"), cmyk = layout == "cmyk";
  const int samples = grey ? (alpha ? 2 : 1) : cmyk ? 4 : 3;
  const bool planar = layout.endsWith("planar");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB);
  if (cmyk) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  // Without this tag a reader could not tell what the second sample is. Alpha is 255 everywhere,
  // so associating it with the grey leaves the grey values as they are.
  if (alpha) {
    uint16_t kind = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  // Sample s of pixel (x, y): the 8-bit value; at 16 bits its high byte.
  const auto sample = [&](int x, int y, int s) -> unsigned {
    const int red = 255 * x / std::max(1, width - 1), blue = 255 - 255 * y / std::max(1, height - 1);
    int v = 0;
    // The alternatives show the same gradients as writeTestTiff() as far as they can: grey takes
    // the red ramp, and the inks are the complements, with full magenta for the absent green. The
    // top left pixel, red 0 and blue 255, becomes cyan 255, magenta 255, yellow 0, black 0.
    if (grey)
      v = s == 0 ? red : 255;
    else if (cmyk)
      v = s == 0 ? 255 - red : s == 1 ? 255 : s == 2 ? 255 - blue : 0;
    else
      v = s == 0 ? red : s == 1 ? 0 : blue;
    // The low byte varies with position and sample, so 16-bit data is more than a repeated 8-bit
    // value. For v = 2, x = 1, y = 2, s = 0 it is 7 + 6 = 13, and the sample is 2 * 256 + 13 =
    // 525.
    return bits == 16 ? unsigned(v << 8 | ((x * 7 + y * 3 + s) & 255)) : unsigned(v);
  };
  // Sized for a row of interleaved samples. A planar row holds one sample per pixel and fills just
  // the first width entries.
  std::vector<uint16_t> wide(size_t(width) * size_t(samples));
  std::vector<uint8_t> narrow(wide.size());
  // Interleaved data takes one pass with all samples in each row. Planar data takes a pass per
  // sample, writing a whole plane before the next begins.
  for (int plane = 0; plane < (planar ? samples : 1); ++plane)
    for (int y = 0; y < height; ++y) {
      size_t i = 0;
      for (int x = 0; x < width; ++x)
        for (int s = planar ? plane : 0; s < (planar ? plane + 1 : samples); ++s, ++i) {
          wide[i] = uint16_t(sample(x, y, s));
          narrow[i] = uint8_t(wide[i]);
        }
      // Both buffers were filled, and the depth decides which one is written. The cast gives the
      // two pointers a common type.
      TIFFWriteScanline(tif, bits == 16 ? static_cast<void*>(wide.data()) : narrow.data(), uint32_t(y), uint16_t(plane));
    }
  TIFFClose(tif);
  return file;
}

// Everything the application reads at launch must be in place before the process starts: its
// defaults file, its directories and its environment. Each way to fail is recorded before false is
// returned.
bool AcceptanceApp::start(const QStringList& files, const QString& defaults) {
  if (!XSession::ready()) {
    ADD_FAILURE() << "no X session: Xvfb, openbox or dbus-daemon did not start";
    return false;
  }
  const QString config = path("config/Orvella3");
  QDir().mkpath(config);
  QDir().mkpath(path("data"));
  QDir().mkpath(path("runtime"));
  QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile plist(config + "/Orvella3.plist");
  if (!plist.open(QIODevice::WriteOnly)) {
    ADD_FAILURE() << "cannot write the defaults";
    return false;
  }
  // The defaults go into the braces as they are, so the text must be complete entries, each closed
  // by a semicolon: "A = 1;" gives "{ FirstTimeSetup = YES; A = 1; }".
  plist.write(("{ FirstTimeSetup = YES; " + defaults + " }\n").toUtf8());
  plist.close();

  // Starts from this process's environment, which holds the display and the bus. The directories
  // are then turned to this object's own, so that settings do not pass between the user, other
  // tests and this run.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home());
  env.insert("XDG_CONFIG_HOME", path("config"));
  env.insert("XDG_DATA_HOME", path("data"));
  env.insert("XDG_CACHE_HOME", path("cache"));
  env.insert("XDG_RUNTIME_DIR", path("runtime"));
  // The tools here find and steer X windows, so Qt must use its X11 platform whatever the
  // surrounding session prefers.
  env.insert("QT_QPA_PLATFORM", "xcb");
  // Makes Qt offer its accessibility tree though no screen reader asks for it; the element
  // searches depend on that.
  env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  env.insert("QT_LOGGING_RULES", "orvella.launch.info=true");
  // An inherited scale would enlarge the widgets and spoil the fixed pixel distances that
  // clickTool() counts with.
  env.remove("QT_SCALE_FACTOR");
  process_ = std::make_unique<QProcess>();
  process_->setProcessEnvironment(env);
  // Its output goes to a file: a pipe nobody empties could stall it.
  QFile::remove(path("app.log"));
  process_->setStandardOutputFile(QProcess::nullDevice());
  // The log holds standard error alone, where Qt writes its messages by default; standard output
  // is thrown away.
  process_->setStandardErrorFile(path("app.log"));
  // Another build of the executable when asked (to see a check fail on code
  // from before a mend); the one built beside the suite otherwise.
  const QString executable = qEnvironmentVariable("ORVELLA_ACCEPTANCE_EXECUTABLE", ORVELLA_APP_EXECUTABLE);
  process_->start(executable, files);
  if (!process_->waitForStarted(10000)) {
    ADD_FAILURE() << "the executable did not start";
    return false;
  }
  // Made only now because it needs the process id, which exists once the process has started.
  a11y_ = std::make_unique<Accessibility>(process_->processId());
  // An early exit ends the wait too and also makes launched true, so the test below asks running()
  // as well.
  const bool launched = waitUntil([this] {
    return log().contains("launch panel closed") || process_->state() == QProcess::NotRunning;
  }, 30000);
  if (!launched || !running()) {
    ADD_FAILURE() << "the application did not finish launching:\n" << log().toStdString();
    return false;
  }
  if (!menuWindow()) {
    ADD_FAILURE() << "no menu window";
    return false;
  }
  return true;
}

bool AcceptanceApp::running() const { return process_ && process_->state() == QProcess::Running; }

qint64 AcceptanceApp::pid() const { return process_ ? process_->processId() : 0; }

QString AcceptanceApp::log() {
  QFile file(path("app.log"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// With --all a window must match both the process and the title; either would do without it.
// runProgram() is called directly, so finding no window is an empty list and not a test failure.
std::vector<WId> AcceptanceApp::windows(const QString& titleRegex) {
  std::vector<WId> found;
  if (!running()) return found;
  const ProgramResult result =
      runProgram("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid()), "--name", titleRegex}, 5000);
  // One decimal window id stands on each line, and the piece after the last newline is empty.
  for (const QByteArray& line : result.out.split('\n'))
    if (!line.trimmed().isEmpty()) found.push_back(WId(line.trimmed().toULongLong()));
  return found;
}

// The first window found wins when several match. The wait is given up early if the application
// ends, and 0 is returned with a failure recorded.
WId AcceptanceApp::waitForWindow(const QString& titleRegex, int timeoutMs) {
  WId window = 0;
  waitUntil([&] {
    const std::vector<WId> found = windows(titleRegex);
    if (!found.empty()) window = found.front();
    return window != 0 || !running();
  }, timeoutMs, 100);
  if (!window) ADD_FAILURE() << "no window titled " << titleRegex.toStdString();
  return window;
}

// Also true when the application is not running, since it then has no windows. A time-out is only
// returned, not recorded, so the caller has to check the answer.
bool AcceptanceApp::waitForNoWindow(const QString& titleRegex, int timeoutMs) {
  return waitUntil([&] { return windows(titleRegex).empty(); }, timeoutMs, 100);
}

// Anchored, so that a window whose title merely contains the name is not taken for it.
WId AcceptanceApp::menuWindow() { return waitForWindow("^Orvella3$"); }

QString AcceptanceApp::title(WId window) {
  return QString::fromUtf8(runProgram("xdotool", {"getwindowname", QString::number(window)}).out).trimmed();
}

QRect AcceptanceApp::geometry(WId window) {
  // xwininfo's absolute corner is the inside of the frame, as a user sees it.
  const QString info = QString::fromUtf8(runProgram("xwininfo", {"-id", QString::number(window)}).out);
  auto value = [&](const char* label) {
    // From "Width: 400" this takes 400. A minus sign is allowed for windows partly off the screen,
    // and a missing label counts as 0, so a window that is gone gives an empty rectangle.
    const QRegularExpressionMatch m = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  };
  return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

// Falls back to the inner rectangle when the window announces no frame.
QRect AcceptanceApp::frameGeometry(WId window) {
  const QRect inside = geometry(window);
  // left, right, top, bottom, as the window manager announces them.
  const QString extents =
      QString::fromUtf8(runProgram("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"}).out);
  const QRegularExpressionMatch m = QRegularExpression(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))").match(extents);
  if (!m.hasMatch()) return inside;
  // The property's order is left, right, top, bottom, but adjusted() takes left, top, right,
  // bottom, hence captures 1, 3, 2, 4. An inside of 400x300 at (100, 120) with extents 1, 1, 20, 5
  // becomes 402x325 at (99, 100).
  return inside.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

QRect AcceptanceApp::screenRect() {
  const QStringList size = QString::fromUtf8(runProgram("xdotool", {"getdisplaygeometry"}).out).simplified().split(' ');
  return size.size() == 2 ? QRect(0, 0, size[0].toInt(), size[1].toInt()) : QRect();
}

// No active window means empty output, which converts to 0.
WId AcceptanceApp::activeWindow() {
  return WId(runProgram("xdotool", {"getactivewindow"}).out.trimmed().toULongLong());
}

// Asking for the active window first saves the waiting when nothing has to change. Window 0, as a
// failed search returns it, is refused without a further failure.
bool AcceptanceApp::activate(WId window) {
  if (!window) return false;
  if (activeWindow() == window) return true;
  runProgram("xdotool", {"windowactivate", QString::number(window)}, 5000);
  const bool active = waitUntil([&] { return activeWindow() == window; }, 5000, 50);
  if (!active) ADD_FAILURE() << "window " << window << " did not become active";
  QThread::msleep(100);  // let the app take the focus change before keys arrive
  return active;
}

// The keys are sent only if the window became active; they go to whatever has the focus and would
// otherwise reach another window.
bool AcceptanceApp::key(WId window, const QString& keys) { return activate(window) && key(keys); }

bool AcceptanceApp::key(const QString& keys) {
  // Spaces separate key presses and a plus joins the keys of one: "ctrl+a Delete" is two presses,
  // 40 ms apart.
  QStringList args{"key", "--delay", "40"};
  args += keys.split(' ', Qt::SkipEmptyParts);
  const bool sent = xdotool(args);
  QThread::msleep(150);
  return sent;
}

bool AcceptanceApp::type(WId window, const QString& text) { return activate(window) && type(text); }

bool AcceptanceApp::type(const QString& text) {
  // The limit is longer than usual because the delays add up: 500 characters at 30 ms ask for 15
  // seconds.
  const bool sent = xdotool({"type", "--delay", "30", text}, 20000);
  QThread::msleep(150);
  return sent;
}

bool AcceptanceApp::mouseMove(QPoint at) { return xdotool({"mousemove", point(at.x()), point(at.y())}); }

bool AcceptanceApp::mouseDown(int button) { return xdotool({"mousedown", QString::number(button)}); }

bool AcceptanceApp::mouseUp(int button) { return xdotool({"mouseup", QString::number(button)}); }

// Move, pause and click travel in one xdotool call, so no program start falls between them. The
// pause lets the application notice the pointer before the press; a count of 2 sends clicks 80 ms
// apart, for a double click.
bool AcceptanceApp::click(QPoint at, int button, int count) {
  const bool sent = xdotool({"mousemove", point(at.x()), point(at.y()), "sleep", "0.1", "click", "--repeat",
                             QString::number(count), "--delay", "80", QString::number(button)});
  QThread::msleep(150);
  return sent;
}

bool AcceptanceApp::drag(QPoint from, QPoint to, int button, int steps) {
  QStringList args{"mousemove", point(from.x()), point(from.y()), "sleep", "0.1",
                   "mousedown", QString::number(button), "sleep", "0.05"};
  for (int i = 1; i <= steps; ++i) {
    // Step i lies i / steps of the way: from (0, 0) to (100, 40) in 4 steps the pointer visits
    // (25, 10), (50, 20), (75, 30) and (100, 40), so the last move ends exactly on the target
    // before the button is released.
    const QPoint p = from + (to - from) * i / steps;
    args += {"mousemove", point(p.x()), point(p.y()), "sleep", "0.02"};
  }
  args += {"sleep", "0.05", "mouseup", QString::number(button)};
  const bool sent = xdotool(args, 15000);
  QThread::msleep(150);
  return sent;
}

bool AcceptanceApp::clickTool(WId document, ToolButton button) {
  // The column's buttons are 30 points square, 2 apart, from (2, 4) below
  // the window's menu bar.
  if (!activate(document)) return false;
  const QRect frame = geometry(document);
  const auto bar = findElementIf("", [&](const UiElement& e) {
    return e.role == "menu bar" && frame.contains(e.rect);
  }, 500);
  // QRect::bottom() is the last row inside the bar, so the column begins one below it. Without a
  // bar in the window it is measured from the top of the window.
  const int top = bar ? bar->rect.bottom() + 1 : frame.top();
  // Aims at the middle of a button: 2 + 15 = 17 across and 4 + 15 = 19 down, then 30 + 2 = 32 for
  // each button further. The button with value 3 is clicked 19 + 96 = 115 below the top, so the
  // enum's values must follow the order in the column.
  return click(QPoint(frame.left() + 17, top + 19 + 32 * int(button)));
}

QImage AcceptanceApp::screenshot() {
  const ProgramResult result = runProgram("import", {"-window", "root", "png:-"}, 15000);
  QImage image;
  if (!result.finished || !image.loadFromData(result.out, "PNG")) ADD_FAILURE() << "no screenshot";
  // Fixes the pixel layout at 32 bits, which findImageRect() relies on when it reads rows as QRgb.
  // A failed capture stays a null image.
  return image.convertToFormat(QImage::Format_RGB32);
}

QImage AcceptanceApp::screenshot(const QRect& region) { return screenshot().copy(region); }

// Returns the smallest rectangle around the accepted pixels, in screen coordinates, or an empty
// one after the time limit without recording a failure. Stray pixels of a matching colour
// elsewhere in the window widen it.
QRect AcceptanceApp::findImageRect(WId window, const std::function<bool(QRgb)>& isImage, int timeoutMs) {
  // Fits the gradients of writeTestTiff(): (127, 0, 128) passes, while white, greys and black do
  // not. The dark bottom left corner fails too, but the box still reaches it through the rest of
  // its row and column.
  auto testColours = [](QRgb c) { return qGreen(c) < 24 && (qRed(c) > 40 || qBlue(c) > 40); };
  // The chosen function is a temporary, and binding it to a const reference keeps it alive until
  // the method ends.
  const auto& accept = isImage ? isImage : std::function<bool(QRgb)>(testColours);
  QRect found;
  activate(window);
  waitUntil([&] {
    const QRect frame = geometry(window);
    const QImage shot = screenshot(frame);
    // The limits start crossed over, so the first accepted pixel sets all four, and right still at
    // -1 means there was none.
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
      for (int x = 0; x < shot.width(); ++x) {
        if (!accept(row[x])) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    // Both corners belong to the rectangle. Columns 10 to 29 and rows 5 to 14 in a window at (100,
    // 80) give 20x10 at (110, 85).
    if (right >= 0) found = QRect(QPoint(left, top), QPoint(right, bottom)).translated(frame.topLeft());
    return !found.isEmpty() || !running();
  }, timeoutMs, 200);
  return found;
}

// Role and name must be equal to the given texts; only the window title is a pattern.
std::optional<UiElement> AcceptanceApp::findElement(const QString& windowTitle, const QString& role,
                                                    const QString& name, int timeoutMs) {
  return findElementIf(windowTitle, [&](const UiElement& e) { return e.role == role && e.name == name; }, timeoutMs);
}

// Returns the first match in tree order. An empty title means all windows, and finding nothing is
// not recorded as a failure, so callers can use this to ask whether something is there.
std::optional<UiElement> AcceptanceApp::findElementIf(const QString& windowTitle,
                                                      const std::function<bool(const UiElement&)>& match,
                                                      int timeoutMs) {
  if (!a11y_) return std::nullopt;
  const QRegularExpression title(windowTitle.isEmpty() ? QString(".*") : windowTitle);
  std::optional<UiElement> found;
  // The tree is walked afresh in each round, so elements that appear or move while waiting are
  // seen as they are then.
  waitUntil([&] {
    a11y_->walk(title, [&](const UiElement& e) {
      // Elements without an area are passed over, since callers click the middle of what they get.
      if (!e.rect.isEmpty() && match(e)) found = e;
      return found.has_value();
    });
    return found.has_value() || !running();
  }, timeoutMs, 100);
  return found;
}

bool AcceptanceApp::clickElement(const QString& windowTitle, const QString& role, const QString& name,
                                 int timeoutMs) {
  const std::optional<UiElement> element = findElement(windowTitle, role, name, timeoutMs);
  if (!element) {
    ADD_FAILURE() << "no " << role.toStdString() << " \"" << name.toStdString() << "\" in "
                  << windowTitle.toStdString();
    return false;
  }
  // The element carries its window's full title, which is turned into a pattern that matches
  // exactly that title.
  const QString exactTitle = "^" + extendedRegexEscape(element->window) + "$";
  // Several windows may share a title, so the one that holds the element is brought forward; a
  // window lying over it would otherwise take the click.
  for (WId window : windows(exactTitle)) {
    if (geometry(window).contains(element->rect.center())) {
      activate(window);
      break;
    }
  }
  return click(element->rect.center());
}

// Looks an item up without choosing it, then closes what was opened. A path of three names opens
// two menus and sends two Escapes; a path of one name still sends one.
std::optional<UiElement> AcceptanceApp::menuItem(WId window, const QStringList& path) {
  std::optional<UiElement> item = openMenuPath(window, path);
  // One Escape for each menu opened.
  key(QStringList(std::max<qsizetype>(1, path.size() - 1), "Escape").join(' '));
  return item;
}

// Opens the menus along the path and returns its last item unclicked. The menus are left open, so
// the caller has to click the item or send Escapes.
std::optional<UiElement> AcceptanceApp::openMenuPath(WId window, const QStringList& path) {
  if (path.isEmpty() || !a11y_) return std::nullopt;
  // The open menus' items are the showing menu items of no menu bar.
  const QRect inside = geometry(window);
  if (!activate(window)) return std::nullopt;
  std::optional<UiElement> item;
  // The window's own menu bar. Its titles are the main menu's actions
  // themselves, which the accessibility tree places in the menu window's
  // bar; every bar lays them out alike, so a title lies at the same offset
  // in each.
  const auto bar = findElementIf("", [&](const UiElement& e) {
    return e.role == "menu bar" && inside.contains(e.rect);
  }, 3000);
  if (!bar) {
    ADD_FAILURE() << "the window has no menu bar";
    return std::nullopt;
  }
  for (int level = 0; level < path.size(); ++level) {
    // Forgets the item of the level before, so that a missing entry returns nothing instead of its
    // parent menu.
    item.reset();
    waitUntil([&] {
      a11y_->walk(QRegularExpression(".*"), [&](const UiElement& e) {
        if (e.role != "menu item" || e.name != path[level] || e.rect.isEmpty()) return false;
        // The same name can stand in a menu bar and in an open menu. The first level accepts only
        // a bar's title and the deeper ones only other items; after a wrong match the walk goes
        // on.
        if ((e.parentRole == "menu bar") == (level == 0)) item = e;
        return item.has_value();
      });
      return item.has_value() || !running();
    }, 5000, 100);
    if (!item) {
      ADD_FAILURE() << "no menu item \"" << path[level].toStdString() << "\"";
      break;
    }
    if (level == 0) {
      // With the tree's bar at (0, 0) and the title at (60, 0), a window whose bar is at (200,
      // 150) has its title at (260, 150). Items of opened menus are used where the tree places
      // them.
      item->rect.translate(bar->rect.topLeft() - item->parentRect.topLeft());
      // A title moved beyond the bar's edge is not visible there, and clicking it would hit
      // something else.
      if (!bar->rect.contains(item->rect)) {
        ADD_FAILURE() << "the menu \"" << path[0].toStdString() << "\" does not fit the window's menu bar";
        return std::nullopt;
      }
    }
    if (level + 1 < path.size()) click(item->rect.center());  // opens the next menu
  }
  return item;
}

bool AcceptanceApp::clickMenu(WId window, const QStringList& path) {
  const std::optional<UiElement> item = openMenuPath(window, path);
  // A missing item was already recorded by openMenuPath(), so only a disabled one is recorded
  // here. In both cases the open menus are closed, or they would catch the input of the next step.
  if (!item || !item->enabled) {
    if (item) ADD_FAILURE() << "menu item \"" << path.last().toStdString() << "\" is disabled";
    key(QStringList(std::max<qsizetype>(1, path.size() - 1), "Escape").join(' '));
    return false;
  }
  return click(item->rect.center());
}

void AcceptanceApp::dumpTree() {
  if (!a11y_) return;
  // The visitor never answers true, so the walk runs through all showing elements up to its
  // budget.
  a11y_->walk(QRegularExpression(".*"), [](const UiElement& e) {
    printf("%s | %s | %d,%d %dx%d%s\n", qPrintable(e.role), qPrintable(e.name), e.rect.x(), e.rect.y(),
           e.rect.width(), e.rect.height(), e.enabled ? "" : " (disabled)");
    return false;
  });
}

QString AcceptanceApp::inspectorPane() {
  // The pop-up is the inspector's only combo box.
  const auto popup = findElementIf("^Inspector$", [](const UiElement& e) { return e.role == "combo box"; }, 3000);
  // The combo box's accessible name is read as the title of the current pane; showInspectorPane()
  // relies on this to tell whether a change took effect.
  return popup ? popup->name : QString();
}

bool AcceptanceApp::showInspectorPane(const QString& title) {
  const auto popup = findElementIf("^Inspector$", [](const UiElement& e) { return e.role == "combo box"; }, 3000);
  if (!popup) {
    ADD_FAILURE() << "no inspector pane pop-up";
    return false;
  }
  // Returning here avoids opening a list that would have to be closed again.
  if (popup->name == title) return true;
  if (!clickElement("^Inspector$", "combo box", popup->name)) return false;
  // The pop-up's list is a window of its own, outside the inspector.
  const auto item = findElementIf("", [&](const UiElement& e) {
    // Leaves out a match that lies within the closed pop-up itself, so the click goes to the entry
    // in the opened list.
    return e.name == title && (e.role == "list item" || e.role == "menu item") && !popup->rect.contains(e.rect);
  }, 3000);
  if (!item) {
    ADD_FAILURE() << "no pane titled " << title.toStdString() << " in the pop-up";
    // Closes the list again, so that it does not swallow later input.
    key("Escape");
    return false;
  }
  click(item->rect.center());
  // The click alone proves nothing, so the pane's title is read back until it is the wanted one.
  return waitUntil([&] { return inspectorPane() == title; }, 3000, 100);
}

bool AcceptanceApp::saveAs(const QString& file) {
  if (!clickMenu(menuWindow(), {"Document", "Save As..."})) return false;
  if (!findElement("^Save As$", "text", "File name:")) {
    ADD_FAILURE() << "no Save As panel";
    return false;
  }
  // An older file of this name would satisfy waitForFile() before anything was saved.
  QFile::remove(file);
  // The name is typed into whatever has the focus, so the panel must be open, which the search
  // above has made sure of. A failed step skips the later ones.
  return type(file) && key("Return") && waitForFile(file);
}

// A file counts as complete when its size is above 0 and unchanged in three successive looks.
// Sizes 4096, 8192, 8192, 8192, 8192 count 0, 0, 1, 2, 3, so it is accepted about 300 ms after it
// stopped growing.
bool AcceptanceApp::waitForFile(const QString& file, int timeoutMs) {
  qint64 lastSize = -1;
  int steady = 0;
  const bool ready = waitUntil([&] {
    const QFileInfo info(file);
    if (!info.exists()) return false;
    steady = info.size() == lastSize && info.size() > 0 ? steady + 1 : 0;
    lastSize = info.size();
    return steady >= 3;
  }, timeoutMs, 100);
  if (!ready) ADD_FAILURE() << "no file " << file.toStdString();
  return ready;
}

// True when there is nothing to wait for; false only if the process outlives the limit.
bool AcceptanceApp::waitForExit(int timeoutMs) {
  if (!process_) return true;
  if (process_->state() == QProcess::NotRunning) return true;
  return process_->waitForFinished(timeoutMs);
}

// Asks the application to end with SIGTERM and reports whether it did so in time. One that did not
// is killed, and false is still returned. The call is written ::kill because the member kill()
// hides the system function.
bool AcceptanceApp::terminate(int timeoutMs) {
  if (!running()) return true;
  ::kill(static_cast<pid_t>(process_->processId()), SIGTERM);
  const bool ended = waitForExit(timeoutMs);
  if (!ended) kill();
  return ended;
}

// May be called repeatedly and before start(); the destructor depends on that.
void AcceptanceApp::kill() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished(5000);
  }
  // The tree belongs to the ended process. Without it, element searches return nothing at once
  // instead of polling.
  a11y_.reset();
}
