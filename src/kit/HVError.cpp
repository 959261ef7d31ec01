#include "kit/HVError.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <QtGlobal>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "kit/HVCrashPanel.h"
#include "kit/HVException.h"
#include "kit/SymbolNames.h"

namespace {

struct SignalRow {
  int number;
  bool caught;
  const char* text;
};

// First match wins: the abort signal shares its number with the IOT signal.
constexpr SignalRow kSignals[] = {
    {SIGHUP, false, "hangup"},
    {SIGINT, false, "interrupt"},
    {SIGQUIT, true, "quit"},
    {SIGILL, true, "illegal instruction"},
    {SIGTRAP, true, "trace trap"},
    {SIGIOT, true, "IOT instruction"},
#ifdef SIGEMT
    {SIGEMT, true, "EMT instruction"},
#endif
    {SIGFPE, true, "floating point exception"},
    {SIGKILL, true, "kill"},  // the system refuses it
    {SIGBUS, true, "bus error"},
    {SIGABRT, true, "abort"},
    {SIGSEGV, true, "segmentation violation"},
    {SIGSYS, true, "bad arg to syscall"},
    {SIGPIPE, false, "write to pipe with noone to read it"},
    {SIGALRM, false, "alarm clock"},
    {SIGTERM, false, "software termination signal"},
    {SIGURG, false, "urgent condition present on socket"},
    {SIGSTOP, false, "stop"},
    {SIGTSTP, false, "stop from keyboard"},
    {SIGCONT, false, "continue after stop"},
    {SIGCHLD, false, "child status changed"},
    {SIGTTIN, false, "b'ground read attempted from control terminal"},
    {SIGTTOU, false, "b'ground write attempted to control terminal"},
    {SIGIO, false, "i/o is possible on a descriptor"},
    {SIGXCPU, false, "cpu time limit exceeded"},
    {SIGXFSZ, false, "file size limit exceeded"},
    {SIGVTALRM, false, "virtual time alarm"},
    {SIGPROF, false, "profiling time alarm"},
    {SIGWINCH, false, "window size change"},
    {SIGUSR1, false, "User defined signal 1"},
    {SIGUSR2, false, "User defined signal 2"},
    {0, false, nullptr},
};

constexpr size_t kLineLimit = 1023;
constexpr int kMaxFrames = 128;

// The header lives in a fixed buffer: a signal handler may read it.
char gHeader[kLineLimit + 1];
std::atomic<size_t> gHeaderLength{0};

// Whether handle_signal is the caught signals' handler, so a report can put
// it back after its backtrace without installing it where it never was.
std::atomic<bool> gHandling{false};
// Whether setup() ran: from then on backtrace() turns crash handling on
// again, also after a signal's report left it off.
std::atomic<bool> gSetUp{false};

std::atomic<QtMessageHandler> gPreviousMessageHandler{nullptr};

// A signal stack of its own, so a stack overflow can still be reported.
alignas(16) char gAlternateStack[64 * 1024];

// write(2) until all is out: the only output a signal handler may use.
void writeAll(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void writeText(const char* text) { writeAll(text, std::strlen(text)); }

// Appends to a fixed buffer, cutting at its end; async-signal-safe.
struct FixedText {
  char* out;
  size_t capacity;  // characters, without the NUL
  size_t length = 0;
  void append(const char* s) {
    while (*s && length < capacity) out[length++] = *s++;
    out[length] = '\0';
  }
  void appendInt(int value) {
    char digits[16];
    int n = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) digits[n++] = '-';
    char text[17];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    append(text);
  }
  // "0x%06lx"
  void appendHex(uintptr_t value) {
    char digits[2 * sizeof value];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value);
    while (n < 6) digits[n++] = '0';
    char text[2 * sizeof value + 3] = "0x";
    for (int i = 0; i < n; ++i) text[2 + i] = digits[n - 1 - i];
    text[2 + n] = '\0';
    append(text);
  }
};

// The symbol holding a frame's return address; the address less one lies in
// the calling instruction, which may be its function's last.
bool lookUpFrame(const void* frame, Dl_info& info) {
  info = Dl_info{};
  const auto address = reinterpret_cast<uintptr_t>(frame);
  return address > 0 && ::dladdr(reinterpret_cast<const void*>(address - 1), &info) != 0;
}

void logLine(FixedText& text) {
  writeAll(text.out, text.length);
  writeText("\n");
}

void installAlternateStack() {
  stack_t stack{};
  stack.ss_sp = gAlternateStack;
  stack.ss_size = sizeof gAlternateStack;
  stack.ss_flags = 0;
  ::sigaltstack(&stack, nullptr);
}

void qtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    const bool wasHandling = gHandling.load();
    objectError(message.toLocal8Bit().constData());
    // Qt ends the process after a fatal message; after a critical one the
    // program goes on, and so must crash handling.
    if (type == QtCriticalMsg && wasHandling) HVError::resumeHandlingCrashes();
    return;
  }
  if (QtMessageHandler previous = gPreviousMessageHandler.load()) previous(type, context, message);
}

}  // namespace

const char* HVSignalText(int signo) {
  for (const SignalRow* row = kSignals; row->number != 0; ++row)
    if (row->number == signo) return row->text;
  return "Unrecognized Signal";
}

bool HVSignalIsCaught(int signo) {
  for (const SignalRow* row = kSignals; row->number != 0; ++row)
    if (row->number == signo) return row->caught;
  return false;
}

void HVError::setup() {
  // The first backtrace() loads the unwinder; do it here, not in a handler.
  void* frame[1];
  ::backtrace(frame, 1);
  installAlternateStack();
  setSignalHandler(handle_signal);
  QtMessageHandler previous = qInstallMessageHandler(qtMessages);
  if (previous != qtMessages) gPreviousMessageHandler.store(previous);
  catchUncaughtExceptions(true);
  catchAllExceptions(true);
  gSetUp.store(true);
}

bool HVError::setupUnlessKernel500(int kernelVersion) {
  if (kernelVersion == 500) return false;
  setup();
  catchAllExceptions(false);
  return true;
}

void HVError::setExceptionMessages(std::optional<std::string> title, std::string body, std::string button) {
  HVException::setExceptionMessages(std::move(title), std::move(body), std::move(button));
}

void HVError::setErrorHeaderString(std::optional<std::string> header) {
  gHeaderLength.store(0);
  if (!header) return;
  const size_t length = std::min(header->size(), kLineLimit);
  std::memcpy(gHeader, header->data(), length);
  gHeader[length] = '\0';
  gHeaderLength.store(length);
}

void HVError::catchUncaughtExceptions(bool flag) { HVException::catchUncaughtExceptions(flag); }

void HVError::catchAllExceptions(bool flag) { HVException::catchAllExceptions(flag); }

void HVError::reportException(const std::exception& exception) { HVException::reportException(exception); }

void HVError::setSignalHandler(SignalHandler handler) {
  struct sigaction action {};
  action.sa_handler = handler ? handler : SIG_DFL;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  for (const SignalRow* row = kSignals; row->number != 0; ++row)
    if (row->caught) ::sigaction(row->number, &action, nullptr);  // SIGKILL is refused
  gHandling.store(handler == handle_signal);
}

void HVError::resumeHandlingCrashes() { setSignalHandler(handle_signal); }

void HVError::stopHandlingCrashes() { setSignalHandler(nullptr); }

// Kept out of line so the first frame is this function's own. The frames
// come from the unwinder: code built without frame pointers has no chain of
// them to follow.
__attribute__((noinline)) void HVError::printBacktrace() {
  if (const size_t length = gHeaderLength.load()) {
    writeAll(gHeader, length);
    writeText("\n");
  }
  stopHandlingCrashes();
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  for (int i = 0; i < count; ++i) {
    Dl_info info;
    SymbolDescription symbol;
    if (lookUpFrame(frames[i], info) && HVDescribeSymbol(info.dli_sname, symbol) && symbol.qualifier[0])
      printMethodFromFP(frames[i]);
    else
      printFunctionFromFP(frames[i]);
  }
}

// "function (" with the frame's return address, its function's start, the
// start of the module holding it and the address's offset in that module,
// then the function's name where the module names it.
void HVError::printFunctionFromFP(const void* frame) {
  char line[kLineLimit + 1];
  FixedText text{line, kLineLimit};
  Dl_info info;
  const bool found = lookUpFrame(frame, info);
  const auto address = reinterpret_cast<uintptr_t>(frame), base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  text.append("function (");
  text.appendHex(address);
  text.append(", ");
  text.appendHex(reinterpret_cast<uintptr_t>(info.dli_saddr));
  text.append(", ");
  text.appendHex(base);
  text.append(", ");
  text.appendHex(found && base <= address ? address - base : 0);
  text.append(")");
  if (found && info.dli_sname) {
    SymbolDescription symbol;
    text.append(" ");
    text.append(HVDescribeSymbol(info.dli_sname, symbol) ? symbol.name : info.dli_sname);
  }
  logLine(text);
}

// "-[Class member" with one " :(type)" per parameter the argument-type
// table lists, or " Unknown method" where the signature cannot be read, then
// "]". Arguments travel in registers here and are gone once the call is
// under way, so the values are not printed; nor can a static member be told
// from an instance member by its symbol, so every line takes "-".
void HVError::printMethodFromFP(const void* frame) {
  char line[kLineLimit + 1];
  FixedText text{line, kLineLimit};
  Dl_info info;
  SymbolDescription symbol;
  if (!lookUpFrame(frame, info) || !HVDescribeSymbol(info.dli_sname, symbol) || !symbol.qualifier[0]) {
    printFunctionFromFP(frame);
    return;
  }
  text.append("-[");
  text.append(symbol.qualifier);
  text.append(" ");
  text.append(symbol.name);
  if (!symbol.parametersKnown) {
    text.append(" Unknown method");
  } else {
    for (int i = 0; i < symbol.parameterCount; ++i) {
      if (const char* type = HVArgumentTypeName(symbol.parameters[i])) {
        text.append(" :(");
        text.append(type);
        text.append(")");
      }
    }
  }
  text.append("]");
  logLine(text);
}

void HVError::dumpBacktrace(const char* text) {
  writeText("\n\n");
  writeText(text ? text : "");
  writeText("\n");
  writeText("Here is the backtrace:\n");
  printBacktrace();
}

void HVError::backtrace() {
  const bool wasHandling = gHandling.load();
  printBacktrace();
  if (wasHandling || gSetUp.load()) resumeHandlingCrashes();
}

void HVError::tryToContinue() {
  writeText("Trying to continue...\n");
  reportCrash();
  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
  resumeHandlingCrashes();
  HVAbortModal();
}

void HVError::reportCurrentExceptionFromLoop() { ::reportCurrentException(); }

// Faults come back as soon as the handler returns, and going on past one is
// undefined behaviour.
bool isFault(int signo) { return signo == SIGSEGV || signo == SIGBUS || signo == SIGILL || signo == SIGFPE; }

void handle_signal(int signo) {
  char message[256];
  FixedText text{message, sizeof message - 1};
  text.append("Caught signal #");
  text.appendInt(signo);
  text.append(" \"");
  text.append(HVSignalText(signo));
  text.append("\"");
  HVError::dumpBacktrace(message);
  if (!isFault(signo)) return;  // the program goes on with crash handling off
  // The report is out; let the fault end the process as it would have.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signo, &action, nullptr);
  ::raise(signo);
}

void objectError(const char* message) {
  char cut[kLineLimit + 1];
  FixedText text{cut, kLineLimit};
  text.append(message ? message : "");
  HVError::dumpBacktrace(cut);
}
