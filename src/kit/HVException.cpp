/*
 * Brings exceptions reported directly, caught at the event loop, left uncaught or merely raised
 * (while report-all is on) to one routine, report(). It writes the name and description to
 * standard error, prints the backtrace and then may show the panel, under a flag that admits one
 * report at a time in the whole process. The public setters run initialize() before they store
 * anything, so its one-time defaults cannot later overwrite a caller's choice.
 */
#include "kit/HVException.h"

#include <cxxabi.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "kit/HVCrashPanel.h"
#include "kit/HVError.h"

namespace {

struct PanelTexts {
  std::mutex lock;
  std::optional<std::string> title;
  std::string body;
  std::string button;
};

PanelTexts& panelTexts() {
  static PanelTexts* texts = new PanelTexts;  // outlives every static destructor
  return *texts;
}

std::atomic<bool> gReportAll{false};
// A report never nests: an exception raised while the panel is up is dropped.
std::atomic<bool> gReporting{false};

std::terminate_handler gPreviousTerminate = nullptr;
std::once_flag gInitialized;

// Repeats the call because write() may accept only part of the text. An interrupted call is tried
// again; after any other error the rest is dropped.
void log(const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

std::string demangled(const char* mangled) {
  if (!mangled) return "unknown exception";
  int status = 0;
  // The demangler allocates its result with malloc, so free has to release it. A name it cannot
  // decode is returned as it stands.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string nameOf(const std::exception& exception) {
  if (auto* kit = dynamic_cast<const HVException*>(&exception)) return kit->name();
  // On a polymorphic reference typeid gives the type of the actual object, so a std::out_of_range
  // is named as such and not as std::exception.
  return demangled(typeid(exception).name());
}

void report(const std::string& name, const std::string& description) {
  bool idle = false;
  if (!gReporting.compare_exchange_strong(idle, true)) return;
  log("\nCaught Exception: " + name + " -- " + description + "\n\n");
  HVError::backtrace();
  log("\n");
  reportCrash();
  gReporting.store(false);
}

[[noreturn]] void terminateOnUncaught();

void installUncaughtHandler(bool flag) {
  const std::terminate_handler current = std::get_terminate();
  if (flag) {
    // Without this test a second call would save the handler as its own predecessor, and switching
    // it off would then install it again.
    if (current != terminateOnUncaught) gPreviousTerminate = std::set_terminate(terminateOnUncaught);
  } else if (current == terminateOnUncaught) {
    std::set_terminate(gPreviousTerminate);
  }
}

[[noreturn]] void terminateOnUncaught() {
  // std::terminate can also be called with no exception in flight; then nothing is reported and
  // crash handling stays as it was for the abort.
  if (std::exception_ptr current = std::current_exception()) {
    handleUncaught(current);
    // The report carries the backtrace; the abort below need not add another.
    HVError::stopHandlingCrashes();
  }
  std::abort();
}

}  // namespace

HVException::HVException(std::string name, const std::string& reason)
    : std::runtime_error(reason), name_(std::move(name)) {
  initialize();
}

void HVException::initialize() {
  std::call_once(gInitialized, [] {
    installUncaughtHandler(true);
    gReportAll.store(false);
  });
}

// Throws a copy with the static type HVException, so an object of a derived class would lose its
// derived part here.
void HVException::raise() const { throw *this; }

bool HVException::reportsEveryRaise() { return gReportAll.load(std::memory_order_relaxed); }

void HVException::catchUncaughtExceptions(bool flag) {
  initialize();
  installUncaughtHandler(flag);
}

void HVException::catchAllExceptions(bool flag) {
  initialize();
  gReportAll.store(flag);
}

void HVException::setExceptionMessages(std::optional<std::string> title, std::string body, std::string button) {
  initialize();
  PanelTexts& texts = panelTexts();
  std::lock_guard<std::mutex> hold(texts.lock);
  texts.title = std::move(title);
  texts.body = std::move(body);
  texts.button = std::move(button);
}

void HVException::reportException(const std::exception& exception) {
  initialize();
  ::reportException(exception);
}

void reportException(const std::exception& exception) { report(nameOf(exception), exception.what()); }

void reportCurrentException() {
  if (!std::current_exception()) return;
  try {
    // Rethrowing lets the catch clauses sort the exception by type. A bare throw enters the run
    // time by its rethrow function, not __cxa_throw, so the report-all check does not see it a
    // second time.
    throw;
  } catch (const std::exception& exception) {
    reportException(exception);
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    report(demangled(type ? type->name() : nullptr), "");
  }
}

void reportRaisedOfType(const std::type_info& type) { report(demangled(type.name()), ""); }

void handleUncaught(std::exception_ptr exception) {
  if (!exception) return;
  if (gReportAll.load()) return;  // reported when it was raised
  try {
    std::rethrow_exception(exception);
  } catch (...) {
    reportCurrentException();
  }
}

void reportCrash() {
  std::string title, body, button;
  {
    // The texts are copied so that the lock is released before the panel runs; held across it, a
    // call to setExceptionMessages meanwhile would block.
    PanelTexts& texts = panelTexts();
    std::lock_guard<std::mutex> hold(texts.lock);
    if (!texts.title) return;
    title = *texts.title;
    body = texts.body;
    button = texts.button;
  }
  // Widgets live on the application's thread; elsewhere the console report stands alone.
  if (!HVCanShowCrashPanel()) return;
  // Choosing Exit ends a run that failed: never a status of success.
  if (!HVRunCrashPanel(title, body, button)) std::exit(kCrashExitStatus);
}
