#pragma once
// The kit's exception and the report of exceptions that reach the event loop
// or that nobody catches: the name and reason on the console, a backtrace,
// then the crash panel, which lets the user continue or quit.
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

// The process's status when the user ends it from the crash panel.
inline constexpr int kCrashExitStatus = 1;

// An exception with a name ("NSRangeException") and a reason; what() is the
// reason. Every exception raised in the process passes the report-all check
// (kit/HVException+Raise.cpp), this one too.
class HVException : public std::runtime_error {
 public:
  HVException(std::string name, const std::string& reason);

  const std::string& name() const { return name_; }
  std::string reason() const { return what(); }

  // Throws the exception; when every raised exception is reported, it is
  // reported first, as every throw is.
  [[noreturn]] void raise() const;

  // YES installs handleUncaught for exceptions that nobody catches; NO puts
  // back the handler that was there before.
  static void catchUncaughtExceptions(bool flag);
  // Whether every exception is reported at the moment it is raised.
  static void catchAllExceptions(bool flag);
  static bool reportsEveryRaise();
  // The crash panel's texts, copied; without a title no panel is shown.
  static void setExceptionMessages(std::optional<std::string> title, std::string body,
                                   std::string button);
  static void reportException(const std::exception& exception);

 private:
  // On first use: uncaught exceptions are reported, raised ones are not.
  static void initialize();

  std::string name_;
};

// The report: "Caught Exception: name -- reason", the backtrace, the panel.
// Does nothing while another report is running.
void reportException(const std::exception& exception);
// The same for the exception being handled in a catch block, whatever its type.
void reportCurrentException();
// The report of a raised exception of a type outside the std::exception
// family: its type's name, no description.
void reportRaisedOfType(const std::type_info& type);
// The uncaught-exception handler: reports unless every raised exception is
// reported (it was, when raised).
void handleUncaught(std::exception_ptr exception);
// The crash panel: with a title set, runs it on the application's thread;
// "Exit" ends the process with status 0, the other button returns.
void reportCrash();
