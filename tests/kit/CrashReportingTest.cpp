/*
 * Checks what HVError and its helper functions put out when an exception, a signal or a Qt message
 * is reported. The tests that stay in this process capture stderr around a report and compare its
 * text, while PanelDriver answers the crash panel through ModalDialogs, so no user is needed.
 * Panel texts, the report-all flag, the header and the signal handlers are process-wide state,
 * which is why the CrashReporting fixture resets the first three and tests that change handlers
 * turn them off again. Reports that end the process run in death tests, where the child's exit
 * status or signal and its stderr are matched instead.
 */
#include "kit/HVError.h"
#include "kit/HVException.h"
#include "kit/ModalDialogs.h"
#include "kit/SymbolNames.h"

#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The text has to agree with rangeException(). Its newlines are part of the expected format: one
// before the line, and a blank line after it.
const char kRangeLine[] = "\nCaught Exception: NSRangeException -- index 5 beyond bounds\n\n";

HVException rangeException() { return HVException("NSRangeException", "index 5 beyond bounds"); }

// The search resumes one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// With a null new action, sigaction() only reads the current one. If the call fails, the zeroed
// struct holds no handler and the answer is false.
bool handlesCrashes(int signo) {
  struct sigaction action {};
  sigaction(signo, nullptr, &action);
  return action.sa_handler == handle_signal;
}

// Answers every crash panel a report runs with the button of the given
// text, as long as it lives; records what the panel showed.
struct PanelDriver {
  // The installed lambda keeps a pointer to this driver, so the driver must stay where it is until
  // its destructor has put the earlier answerer back. That is why copying is deleted.
  explicit PanelDriver(const QString& answer, std::function<void()> whileShown = {}) {
    previous = ModalDialogs::setAnswerer([this, answer, whileShown](QDialog& dialog) {
      auto* box = qobject_cast<QMessageBox*>(&dialog);
      // A failed ASSERT returns from this lambda only. The test itself goes on, with the dialog
      // not clicked.
      ASSERT_TRUE(box) << "not the crash panel: " << dialog.metaObject()->className();
      ++shown;
      title = box->windowTitle();
      text = box->text();
      // One driver may answer several panels. The texts and buttons describe the latest one, while
      // the shown count adds up.
      buttons.clear();
      QAbstractButton* choice = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        buttons << b->text();
        if (b->text() == answer) choice = b;
      }
      defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      // The hook runs before the click, so the panel is still up and the report that opened it has
      // not returned.
      if (whileShown) whileShown();
      ASSERT_TRUE(choice) << "the panel has no button " << answer.toStdString();
      choice->click();
    });
  }
  // Restoring the saved answerer lets drivers nest, provided they end in the reverse order of
  // their creation.
  ~PanelDriver() { ModalDialogs::setAnswerer(std::move(previous)); }
  PanelDriver(const PanelDriver&) = delete;
  PanelDriver& operator=(const PanelDriver&) = delete;
  ModalDialogs::Answerer previous;
  int shown = 0;
  QString title, text, defaultButton;
  QStringList buttons;
};

class CrashReporting : public ::testing::Test {
 protected:
  // Without a title no panel is run, so a test that wants one has to call setPanelTexts() first.
  // The header is reset in TearDown() only.
  void SetUp() override {
    HVError::setExceptionMessages(std::nullopt, "", "");
    HVError::catchAllExceptions(false);
  }
  void TearDown() override {
    HVError::setExceptionMessages(std::nullopt, "", "");
    HVError::catchAllExceptions(false);
    HVError::setErrorHeaderString(std::nullopt);
  }
  // The third text labels the button that lets the program go on. "Exit" is not among the
  // arguments, yet the panel shows it as the second button.
  static void setPanelTexts() {
    HVError::setExceptionMessages("Program Exception", "An exception was raised.", "Continue");
  }
};

TEST_F(CrashReporting, ReportNamesTheExceptionAndPrintsTheBacktrace) {
  // The three cases cover the forms of the line: an HVException gives its own name and reason, a
  // standard exception its type and what(), and a thrown int its type with nothing after the
  // dashes. The int is reported from inside the catch block, while it is still the current
  // exception.
  struct Case {
    std::function<void()> report;
    std::string line;
  } cases[] = {
      {[] { HVError::reportException(rangeException()); }, kRangeLine},
      {[] { HVError::reportException(std::out_of_range("vector index")); },
       "\nCaught Exception: std::out_of_range -- vector index\n\n"},
      {[] {
         try {
           throw 42;
         } catch (...) {
           reportCurrentException();
         }
       },
       "\nCaught Exception: int -- \n\n"},
  };
  for (const Case& c : cases) {
    // No panel is expected, but the driver is there so that an unwanted one would be answered and
    // counted.
    PanelDriver driver("Continue");
    CaptureStderr();
    c.report();
    const std::string out = GetCapturedStderr();
    EXPECT_EQ(out.find(c.line), 0u) << out;
    // The frames follow, starting from the printing function itself: method
    // lines for members, function lines with addresses for the rest.
    const size_t frames = out.find("\n-[HVError printBacktrace]\n");
    // The next two searches start at this position, so they prove order as well as presence. If it
    // is npos, they fail as well.
    EXPECT_NE(frames, std::string::npos) << out;
    EXPECT_NE(out.find("\n-[HVError backtrace]\n", frames), std::string::npos) << out;
    EXPECT_NE(out.find("\nfunction (0x", frames), std::string::npos) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(driver.shown, 0) << "no title, no panel";
  }
}

TEST_F(CrashReporting, HeaderPrecedesTheFrames) {
  HVError::setErrorHeaderString("Orvella3 build 42");
  CaptureStderr();
  HVError::reportException(rangeException());
  const std::string out = GetCapturedStderr();
  // The two newlines in front may be the ones that end the exception line, so this match can
  // overlap kRangeLine.
  const size_t header = out.find("\n\nOrvella3 build 42\n");
  ASSERT_NE(header, std::string::npos) << out;
  EXPECT_LT(header, out.find("printBacktrace"));
  // A missing exception line gives npos, the largest size_t, and so fails this comparison too.
  EXPECT_LT(out.find(kRangeLine), header);
}

TEST_F(CrashReporting, PanelShowsTheTextsAndContinueReturns) {
  setPanelTexts();
  PanelDriver driver("Continue");
  CaptureStderr();
  HVError::reportException(rangeException());
  const std::string out = GetCapturedStderr();
  EXPECT_EQ(driver.shown, 1);
  EXPECT_EQ(driver.title, "Program Exception");
  EXPECT_EQ(driver.text, "An exception was raised.");
  EXPECT_EQ(driver.buttons, QStringList({"Continue", "Exit"}));
  EXPECT_EQ(driver.defaultButton, "Continue");
  EXPECT_NE(out.find(kRangeLine), std::string::npos);

  // Every report shows the panel again.
  CaptureStderr();
  HVError::reportException(rangeException());
  GetCapturedStderr();
  EXPECT_EQ(driver.shown, 2);
}

TEST_F(CrashReporting, ReportWhilePanelIsUpIsDropped) {
  setPanelTexts();
  // The hook reports a second exception while the first panel is up. Were that report not dropped,
  // it would open another panel, whose hook would report again, without end.
  PanelDriver driver("Continue", [] { HVError::reportException(HVException("Second", "while shown")); });
  CaptureStderr();
  HVError::reportException(rangeException());
  const std::string out = GetCapturedStderr();
  EXPECT_EQ(driver.shown, 1);
  EXPECT_EQ(out.find("Second"), std::string::npos) << out;
  // The guard is cleared once the report ends.
  CaptureStderr();
  // This report opens the panel again, so the hook fires once more and its nested report is
  // dropped as before.
  HVError::reportException(HVException("Third", "after"));
  EXPECT_NE(GetCapturedStderr().find("Caught Exception: Third -- after"), std::string::npos);
}

TEST_F(CrashReporting, NoPanelAwayFromTheApplicationThread) {
  setPanelTexts();
  PanelDriver driver("Continue");
  CaptureStderr();
  // The worker is joined before stderr is read, so its whole report is in the captured text.
  std::thread worker([] { HVError::reportException(rangeException()); });
  worker.join();
  const std::string out = GetCapturedStderr();
  EXPECT_NE(out.find(kRangeLine), std::string::npos);
  // A panel that had been queued for the application thread would open here. The count of 0 after
  // it shows that the panel was left out and not merely put off.
  QCoreApplication::processEvents();
  EXPECT_EQ(driver.shown, 0);
}

TEST_F(CrashReporting, ReportAllReportsRaisedExceptionsOnce) {
  setPanelTexts();
  PanelDriver driver("Continue");
  HVError::catchAllExceptions(true);
  // The value -1 stands for a handler that was never entered, which 0 could not be told from.
  int shownWhenHandled = -1;
  CaptureStderr();
  try {
    rangeException().raise();
  } catch (const HVException& e) {
    // Read inside the handler, the count tells when the report happened: 1 means raise() had
    // already reported before the exception was caught.
    shownWhenHandled = driver.shown;
    EXPECT_EQ(e.name(), "NSRangeException");
  }
  // Escaping uncaught afterwards adds no second report.
  handleUncaught(std::make_exception_ptr(rangeException()));
  std::string out = GetCapturedStderr();
  EXPECT_EQ(shownWhenHandled, 1);
  EXPECT_EQ(occurrences(out, "Caught Exception:"), 1) << out;

  // With the flag off, raising reports nothing and the uncaught handler does.
  HVError::catchAllExceptions(false);
  CaptureStderr();
  try {
    rangeException().raise();
  } catch (const HVException&) {
  }
  out = GetCapturedStderr();
  EXPECT_EQ(out, "");
  CaptureStderr();
  handleUncaught(std::make_exception_ptr(rangeException()));
  out = GetCapturedStderr();
  EXPECT_EQ(occurrences(out, "Caught Exception:"), 1) << out;
  // One panel came from raise() with the flag on and one from handleUncaught() with it off. The
  // silent raise in between adds none.
  EXPECT_EQ(driver.shown, 2);
}

TEST_F(CrashReporting, ReportAllSeesEveryRaisedException) {
  // Here the flag has to catch exceptions that never pass through HVException::raise(): one thrown
  // inside the standard library and three by plain throw expressions.
  HVError::catchAllExceptions(true);
  struct Case {
    std::function<void()> raise;
    // These are beginnings of the expected line without its leading newline, which the comparison
    // adds. That is why the last case uses kRangeLine + 1.
    const char* line;
  } cases[] = {
      {[] { (void)std::vector<int>().at(3); }, "Caught Exception: std::out_of_range -- vector::_M_range_check"},
      {[] { throw std::runtime_error("plain throw"); }, "Caught Exception: std::runtime_error -- plain throw"},
      {[] { throw 7; }, "Caught Exception: int -- \n"},
      {[] { throw rangeException(); }, kRangeLine + 1},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    bool handled = false;
    try {
      c.raise();
    } catch (...) {
      handled = true;
      // Escaping uncaught later adds no second report.
      handleUncaught(std::current_exception());
    }
    const std::string out = GetCapturedStderr();
    EXPECT_TRUE(handled);
    // Position 0 means that nothing was printed before the report. What follows the prefix is left
    // open, such as the numbers in the library's range message.
    EXPECT_EQ(out.find(std::string("\n") + c.line), 0u) << out;
    EXPECT_EQ(occurrences(out, "Caught Exception:"), 1) << out;
  }
}

TEST(Backtrace, SymbolsReadAsTheLinesShowThem) {
  using K = SymbolDescription::Kind;
  // In _ZN5Layer7setNameEPKciPS_, the lengths 5 and 7 cut out "Layer" and "setName", PKc reads as
  // CString, i as Int, and PS_ refers back to Layer and reads as Object. A class taken by pointer
  // or reference is an Object, one taken by value a Structure. A lone v means no parameters.
  struct Case {
    const char* mangled;
    const char* qualifier;
    const char* name;
    // False means that the names were read but the parameter list was not. The call still
    // succeeds, and the parameters are then not compared.
    bool known;
    std::vector<K> parameters;
  } cases[] = {
      {"_ZN7HVError14printBacktraceEv", "HVError", "printBacktrace", true, {}},
      {"_ZNK8Document4sizeEv", "Document", "size", true, {}},
      {"_ZN5Layer7setNameEPKciPS_", "Layer", "setName", true, {K::CString, K::Int, K::Object}},
      {"_ZN2ns5Outer5InnerC2ERKS1_dfb", "ns::Outer::Inner", "Inner", true,
       {K::Object, K::Double, K::Float, K::Unlisted}},
      {"_ZN5LayerD1Ev", "Layer", "~Layer", true, {}},
      {"_ZN3Foo3barEhtjmlsPvN2ns3BazE", "Foo", "bar", true,
       {K::UnsignedChar, K::UnsignedShort, K::Unsigned, K::UnsignedLong, K::Long, K::Short, K::Pointer, K::Structure}},
      {"_ZN3Foo3barERKSt9exceptionS2_", "Foo", "bar", true, {K::Object, K::Object}},
      {"_ZN3Foo3barEPFviE", "Foo", "bar", false, {}},          // a function pointer is not read
      {"_ZN3Foo3barEv.cold", "Foo", "bar", true, {}},
      {"_Z15reportExceptionRKSt9exception", "", "reportException", true, {K::Object}},
  };
  for (const Case& c : cases) {
    SymbolDescription d;
    ASSERT_TRUE(HVDescribeSymbol(c.mangled, d)) << c.mangled;
    EXPECT_STREQ(d.qualifier, c.qualifier) << c.mangled;
    EXPECT_STREQ(d.name, c.name) << c.mangled;
    EXPECT_EQ(d.parametersKnown, c.known) << c.mangled;
    if (c.known) {
      // The vector is built from the array and its count, so a wrong count fails just as a wrong
      // kind does.
      EXPECT_EQ(std::vector<K>(d.parameters, d.parameters + d.parameterCount), c.parameters) << c.mangled;
    }
  }
  SymbolDescription d;
  // Refused as a whole are a name that is not mangled, template instances, names cut short, a
  // length of 999 that runs past the end of the string, and a back reference with nothing before
  // it to refer to.
  for (const char* other : {"main", "_ZN3FooIiE3barEv", "_ZNSt6vectorIiSaIiEE9push_backERKi", "_Z", "_ZN3Foo",
                            "_ZN999Foo3barEv", "_ZNS_3fooEv"})
    EXPECT_FALSE(HVDescribeSymbol(other, d)) << other;
  EXPECT_STREQ(HVArgumentTypeName(K::Object), "id");
  EXPECT_STREQ(HVArgumentTypeName(K::CString), "char *");
  EXPECT_STREQ(HVArgumentTypeName(K::Structure), "struct");
  // Unlisted kinds have no type name, so a caller has to test for null before printing the result.
  EXPECT_EQ(HVArgumentTypeName(K::Unlisted), nullptr);
}

TEST(Backtrace, FrameLinesNameTheMemberAndItsParameterTypes) {
  auto line = [](void (*print)(const void*), const void* function) {
    CaptureStderr();
    // A return address lies after the call, inside the function.
    print(static_cast<const char*>(function) + 1);
    return GetCapturedStderr();
  };
  // These casts work because both functions are static members. A pointer to a non-static member
  // function cannot be converted to const void*.
  const void* dump = reinterpret_cast<const void*>(&HVError::dumpBacktrace);
  const void* handler = reinterpret_cast<const void*>(&HVError::setSignalHandler);
  EXPECT_EQ(line(HVError::printMethodFromFP, dump), "-[HVError dumpBacktrace :(char *)]\n");
  // Where the parameter types cannot be given, "Unknown method" takes their place and the member's
  // name is still printed.
  EXPECT_EQ(line(HVError::printMethodFromFP, handler), "-[HVError setSignalHandler Unknown method]\n");
  const std::string function = line(HVError::printFunctionFromFP, reinterpret_cast<const void*>(&handle_signal));
  // The pattern asks for four hexadecimal values of at least six digits, followed by the
  // function's name.
  EXPECT_TRUE(std::regex_match(function, std::regex("function \\((0x[0-9a-f]{6,}, ){3}0x[0-9a-f]{6,}\\) handle_signal\n")))
      << function;
  // A frame no module holds prints its address alone.
  EXPECT_EQ(line(HVError::printFunctionFromFP, reinterpret_cast<const void*>(0x10)),
            "function (0x000011, 0x000000, 0x000000, 0x000000)\n");
}

// Only QEvent::User throws. Other events take the normal path, so one receiver can show both a
// failed and a later successful delivery.
class Throwing : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw rangeException();
    return QObject::event(e);
  }
};

TEST_F(CrashReporting, ExceptionEscapingAnEventIsReportedAndDeliveryGoesOn) {
  Throwing receiver;
  CaptureStderr();
  QEvent boom(QEvent::User);
  // The exception leaves sendEvent() before it has a result, and runReporting() answers false in
  // its place. sendEvent() does not take ownership, so the event may live on the stack.
  EXPECT_FALSE(HVError::runReporting([&] { return QCoreApplication::sendEvent(&receiver, &boom); }));
  const std::string out = GetCapturedStderr();
  EXPECT_NE(out.find(kRangeLine), std::string::npos) << out;

  CaptureStderr();
  QEvent fine(QEvent::DynamicPropertyChange);
  HVError::runReporting([&] { return QCoreApplication::sendEvent(&receiver, &fine); });
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(CrashReporting, TryToContinueEndsTheModalLoopAndHandlesCrashesAgain) {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  // SIGUSR1 is blocked here as signals can stay blocked when a handler is left without returning.
  // The check further down shows that tryToContinue() unblocks it.
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  // Handling is turned off first, so that finding it on afterwards can only be the work of
  // tryToContinue().
  HVError::stopHandlingCrashes();

  // A dialog runs when the user asks to go on; nothing else would end it.
  QDialog dialog;
  bool endedByIt = false;
  const ModalDialogs::Answerer previous = ModalDialogs::setAnswerer([&endedByIt](QDialog& running) {
    bool ended = false;
    QObject scope;  // the connection goes with the answer
    QObject::connect(&running, &QDialog::finished, &scope, [&ended] { ended = true; });
    HVError::tryToContinue();
    // The flag is read straight after the call, so the dialog must have finished during
    // tryToContinue() and not at some later turn of the event loop.
    endedByIt = ended && running.result() == QDialog::Rejected;
  });
  CaptureStderr();
  const int result = ModalDialogs::run(dialog);
  const std::string out = GetCapturedStderr();
  ModalDialogs::setAnswerer(previous);
  EXPECT_TRUE(endedByIt);
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_NE(out.find("Trying to continue...\n"), std::string::npos);
  sigset_t now;
  // With a null set the first argument is ignored and the call only reads the current mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGUSR1));
  EXPECT_TRUE(handlesCrashes(SIGSEGV));
  // Turning handling off also matters to KernelVersion500InstallsNothing, which finds a leftover
  // handler if it runs later in the same process.
  HVError::stopHandlingCrashes();
  EXPECT_FALSE(handlesCrashes(SIGSEGV));
}

TEST(CrashSignals, TableTexts) {
  struct Case {
    int signo;
    // The texts are compared character by character, so the odd spellings below are part of what
    // is expected.
    const char* text;
    bool caught;
  } cases[] = {
      {SIGABRT, "IOT instruction", true},  // shares its number with SIGIOT, the earlier row
      {SIGSEGV, "segmentation violation", true},
      {SIGBUS, "bus error", true},
      {SIGQUIT, "quit", true},
      {SIGSYS, "bad arg to syscall", true},
      {SIGKILL, "kill", true},
      {SIGHUP, "hangup", false},
      {SIGPIPE, "write to pipe with noone to read it", false},
      {SIGTTIN, "b'ground read attempted from control terminal", false},
      {SIGUSR2, "User defined signal 2", false},
      {SIGRTMIN + 3, "Unrecognized Signal", false},
      {0, "Unrecognized Signal", false},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(HVSignalText(c.signo), c.text) << c.signo;
    EXPECT_EQ(HVSignalIsCaught(c.signo), c.caught) << c.signo;
  }
}

TEST(CrashSignals, KernelVersion500InstallsNothing) {
  const std::terminate_handler terminateBefore = std::get_terminate();
  static const QtMessageHandler probe = [](QtMsgType, const QMessageLogContext&, const QString&) {};
  // Installing a handler returns the one it replaces. The second call therefore does two things:
  // it shows that the probe was still in place, and it puts the earlier handler back.
  const QtMessageHandler previous = qInstallMessageHandler(probe);
  EXPECT_FALSE(HVError::setupUnlessKernel500(500));
  EXPECT_EQ(qInstallMessageHandler(previous), probe);
  EXPECT_EQ(std::get_terminate(), terminateBefore);
  for (int signo = 1; signo < 32; ++signo) EXPECT_FALSE(handlesCrashes(signo)) << signo;
}

// Death tests: each runs in a fresh child process of this binary.
class CrashReportingDeathTest : public ::testing::Test {
 protected:
  // In this style the child starts the binary anew and runs the test up to its EXPECT_EXIT, so
  // handlers and flags left by earlier tests do not reach it.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  // Signals that dump core by default must not leave core files behind.
  static void noCoreFiles() {
    // Both the soft and the hard limit become 0, and an ordinary process cannot raise the hard one
    // again. This belongs in the child, not in the test process.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
};

void throwRange() { rangeException().raise(); }

// The fault is the point: the undefined-behaviour checker must not stop it first.
__attribute__((no_sanitize("undefined"))) void segfault() {
  // Both the pointer and what it points to are volatile, so the compiler can neither assume the
  // null value nor drop the write.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

volatile bool gKeepRecursing = true;
// Using frame[0] after the inner call keeps that call from becoming a jump, so each level needs
// its own kilobyte. A stack of 8 MiB is used up after at most 8192 levels. The volatile flag hides
// from the compiler that the recursion has no end.
int overflowStack(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (gKeepRecursing) return overflowStack(depth + 1) + frame[0];
  return frame[0];
}

TEST_F(CrashReportingDeathTest, ExitOnThePanelEndsWithAFailureStatus) {
  // The texts are set inside the child and vanish with it, so this fixture needs no reset.
  EXPECT_EXIT(
      {
        HVError::setExceptionMessages("Program Exception", "An exception was raised.", "Continue");
        PanelDriver driver("Exit");
        HVError::reportException(rangeException());
      },
      ::testing::ExitedWithCode(kCrashExitStatus), "Caught Exception: NSRangeException -- index 5 beyond bounds");
}

TEST_F(CrashReportingDeathTest, UncaughtExceptionIsReportedAndAborts) {
  // With report-all off, the report has to come from the uncaught path, as an exception that
  // leaves a thread's function ends in std::terminate(). The .* parts of the pattern span several
  // lines, because other frames are printed in between.
  EXPECT_EXIT(
      {
        noCoreFiles();
        HVError::setup();
        HVError::catchAllExceptions(false);
        // Nothing on a thread of its own catches it.
        std::thread(throwRange).join();
      },
      ::testing::KilledBySignal(SIGABRT),
      "\nCaught Exception: NSRangeException -- index 5 beyond bounds\n\n.*-\\[HVError printBacktrace\\]\n.*function \\(0x[0-9a-f]+");
}

TEST_F(CrashReportingDeathTest, SegmentationFaultIsReportedAndKills) {
  // The child must die of the signal itself, not exit with a status, so that its parent sees the
  // true cause. For a signal the header comes after "Here is the backtrace:".
  EXPECT_EXIT(
      {
        noCoreFiles();
        HVError::setup();
        HVError::setErrorHeaderString("Orvella3 build 42");
        segfault();
      },
      ::testing::KilledBySignal(SIGSEGV),
      "\n\nCaught signal #11 \"segmentation violation\"\nHere is the backtrace:\nOrvella3 build 42\n"
      ".*-\\[HVError printBacktrace\\]\n.*function \\(0x[0-9a-f]+");
}

TEST_F(CrashReportingDeathTest, StackOverflowIsReportedOnTheAlternateStack) {
  // With the stack used up, a handler can run only on an alternate stack. Such a stack belongs to
  // one thread, so the overflow has to happen on the thread that called setup().
  EXPECT_EXIT(
      {
        noCoreFiles();
        HVError::setup();
        overflowStack(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "Caught signal #11 \"segmentation violation\"\nHere is the backtrace:\n.*printBacktrace");
}

TEST_F(CrashReportingDeathTest, CaughtFaultsAreReportedAndStillKill) {
  struct Case {
    int signo;
    const char* message;
  } cases[] = {
      {SIGABRT, "Caught signal #6 \"IOT instruction\""},  // abort() ends the process itself
      {SIGILL, "Caught signal #4 \"illegal instruction\""},
      {SIGFPE, "Caught signal #8 \"floating point exception\""},
      {SIGBUS, "Caught signal #7 \"bus error\""},
  };
  for (const Case& c : cases) {
    // abort() ends the process even if the handler returns, but raise() would simply return to the
    // block. For the other three signals the death therefore has to come from the handling itself.
    EXPECT_EXIT(
        {
          noCoreFiles();
          HVError::setup();
          if (c.signo == SIGABRT)
            std::abort();
          else
            raise(c.signo);
        },
        ::testing::KilledBySignal(c.signo), std::string(c.message) + "\nHere is the backtrace:\n.*function \\(0x")
        << c.message;
  }
}

TEST_F(CrashReportingDeathTest, OtherCaughtSignalsAreReportedAndTheProgramGoesOn) {
  struct Case {
    int signo;
    const char* message;
  } cases[] = {
      {SIGQUIT, "Caught signal #3 \"quit\""},
      {SIGTRAP, "Caught signal #5 \"trace trap\""},
      {SIGSYS, "Caught signal #31 \"bad arg to syscall\""},
  };
  for (const Case& c : cases) {
    // The child's last line records two states: handling is off after the signal and on again
    // after backtrace(). Had it stayed on throughout, the line would read "went on and on" and not
    // match.
    EXPECT_EXIT(
        {
          noCoreFiles();
          HVError::setup();
          raise(c.signo);
          // Still here, with crash handling off until it is turned on again.
          const bool off = !handlesCrashes(SIGSEGV);
          HVError::backtrace();
          std::fprintf(stderr, "went on%s%s", off ? " handling off" : "", handlesCrashes(SIGSEGV) ? " and on" : "");
          std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        std::string(c.message) + "\nHere is the backtrace:\n.*went on handling off and on")
        << c.message;
  }
}

TEST_F(CrashReportingDeathTest, QtFatalMessageIsReportedOnce) {
  // The pattern wants the formatted text, "layer 7 lost", where a signal report would have its
  // "Caught signal" line. So the report comes from the message handler, before the abort.
  EXPECT_EXIT(
      {
        noCoreFiles();
        HVError::setup();
        qFatal("layer %d lost", 7);
      },
      ::testing::KilledBySignal(SIGABRT), "\n\nlayer 7 lost\nHere is the backtrace:\n.*printBacktrace");
}

TEST_F(CrashReportingDeathTest, StartUpInstallsEverythingButReportAll) {
  // The child prints what it found missing, or "installed".
  EXPECT_EXIT(
      {
        std::string missing;
        const std::terminate_handler terminateBefore = std::get_terminate();
        if (!HVError::setupUnlessKernel500(610)) missing += " setup";
        for (int signo = 1; signo < 32; ++signo)
          if (signo != SIGKILL && signo != SIGSTOP && handlesCrashes(signo) != HVSignalIsCaught(signo))
            missing += " signal" + std::to_string(signo);
        if (std::get_terminate() == terminateBefore) missing += " terminate";
        stack_t stack{};
        if (sigaltstack(nullptr, &stack) != 0 || (stack.ss_flags & SS_DISABLE)) missing += " stack";

        CaptureStderr();
        try {
          // This must print nothing, since the flag is off after start-up. The critical message is
          // then expected at position 0 of the same captured text.
          rangeException().raise();
        } catch (const HVException&) {
        }
        qCritical("probe %s", "critical");
        const std::string out = GetCapturedStderr();
        if (out.find("Caught Exception") != std::string::npos) missing += " report-all-off";
        if (out.find("\n\nprobe critical\nHere is the backtrace:\n") != 0) missing += " critical:" + out;
        // A critical message is not the end: crash handling stays on.
        if (!handlesCrashes(SIGSEGV)) missing += " resumed";
        std::fprintf(stderr, "%s", missing.empty() ? "installed" : ("missing" + missing).c_str());
        std::exit(missing.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "installed");
}

}  // namespace
