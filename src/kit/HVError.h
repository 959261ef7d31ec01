#pragma once
// Process-wide crash handling: fatal signals are logged with a backtrace, and
// faults then end the process with the signal; exceptions that reach the event loop
// or escape everything are reported (kit/HVException.h); Qt's critical and
// fatal messages, the run time's errors here, are logged with a backtrace.
#include <exception>
#include <optional>
#include <string>

#include "kit/HVTools.h"

class HVError {
 public:
  using SignalHandler = void (*)(int);

  // Installs it all: handle_signal for the caught signals (on an alternate
  // stack, so a stack overflow is reported too), the Qt message handler, the
  // uncaught-exception handler; turns reporting of every raised exception on.
  static void setup();
  // The application's start-up: unless the kernel version number is 500,
  // setup() and then catchAllExceptions(false). Answers whether it installed.
  static bool setupUnlessKernel500(int kernelVersion = NSVersion());

  static void setExceptionMessages(std::optional<std::string> title, std::string body,
                                   std::string button);
  // Printed before every backtrace; nullopt clears it. Kept to 1023 bytes, as
  // it must be readable from a signal handler.
  static void setErrorHeaderString(std::optional<std::string> header);
  static void catchUncaughtExceptions(bool flag);
  static void catchAllExceptions(bool flag);
  static void reportException(const std::exception& exception);

  // The handler, or the system default for nullptr, for every caught signal.
  static void setSignalHandler(SignalHandler handler);
  static void resumeHandlingCrashes();
  static void stopHandlingCrashes();

  // The header, then the caught signals back to their default action, then one
  // line per frame: a method line for members of a class, a function line
  // for the rest. Async-signal-safe as far as the loader's symbol lookup is.
  static void printBacktrace();
  // One line for the frame with this return address: "function (0x%06lx,
  // ...) name", or "-[Class member :(type)...]" with the argument-type
  // table's names (" Unknown method" where the symbol does not say).
  static void printFunctionFromFP(const void* frame);
  static void printMethodFromFP(const void* frame);
  // "\n\n<text>\n", "Here is the backtrace:\n", printBacktrace().
  static void dumpBacktrace(const char* text);
  // printBacktrace(), then crash handling back on if it was on.
  static void backtrace();
  // Shows the panel, unblocks every signal, handles crashes again and ends
  // the application's modal loop.
  static void tryToContinue();

  // Runs one delivery (the body of QApplication::notify); an exception that
  // escapes it is reported and the loop goes on, answering false.
  template <class Deliver>
  static bool runReporting(Deliver&& deliver) {
    try {
      return static_cast<bool>(deliver());
    } catch (...) {
      reportCurrentExceptionFromLoop();
      return false;
    }
  }

 private:
  static void reportCurrentExceptionFromLoop();
};

// The signal handler: logs "Caught signal #<n> \"<text>\"" with a backtrace
// (which leaves crash handling off). A fault (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE) is then raised again under its default action; after any other
// signal the program goes on, with crash handling off until backtrace() or
// tryToContinue() turns it on.
void handle_signal(int signo);
// The run time's error hook: logs the message (cut at 1023 characters) with a
// backtrace.
void objectError(const char* message);

// The signal table's text for a signal, "Unrecognized Signal" without a row;
// whether crash handling catches it.
const char* HVSignalText(int signo);
bool HVSignalIsCaught(int signo);
