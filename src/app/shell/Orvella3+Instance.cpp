// One instance per session (the session bus), and quitting cleanly when the
// session asks (SIGTERM, SIGINT).
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/socket.h>

#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Instance.h"

namespace {

// Read end first, write end second; -1 means the quit signals are not installed yet.
int gSignalPipe[2] = {-1, -1};

void onQuitSignal(int) {
  const char byte = 1;
  // Async-signal-safe: the event loop reads it and runs the Quit command.
  [[maybe_unused]] ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}

constexpr int kCallTimeoutMs = 5000;

}  // namespace

// Answers true once the running instance has replied without an error. No bus, no such service, or
// a failed or timed-out call answers false.
bool Orvella3::forwardToRunningInstance(const std::vector<std::string>& paths) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  QDBusReply<bool> running = bus.interface()->isServiceRegistered(QString::fromLatin1(kInstanceService));
  if (!running.isValid() || !running.value()) return false;
  QStringList files;
  // The running instance may have another working directory, so relative names are resolved here,
  // against this process's own.
  for (const std::string& path : paths) files << QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kInstanceService),
                                                     QString::fromLatin1(kInstancePath),
                                                     QString::fromLatin1(kInstanceInterface), QStringLiteral("OpenFiles"));
  call << files;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    qWarning("The running Orvella3 did not take the files: %s", qUtf8Printable(reply.errorMessage()));
    return false;
  }
  return true;
}

void Orvella3::registerInstance() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;  // no session bus: every start runs on its own
  auto* service = new Orvella3Instance(bus, this);
  // The object goes up before the name, so a later start that finds the name also finds something
  // to call.
  if (!bus.registerObject(QString::fromLatin1(kInstancePath), service, QDBusConnection::ExportScriptableSlots) ||
      !bus.registerService(QString::fromLatin1(kInstanceService))) {
    qWarning("Another Orvella3 serves this session; files given to later starts go there");
    // Undoes a half-finished registration: the path is withdrawn before the object behind it is
    // deleted.
    bus.unregisterObject(QString::fromLatin1(kInstancePath));
    delete service;
  }
}

void Orvella3::installQuitSignals() {
  if (gSignalPipe[0] >= 0) return;
  // Close-on-exec keeps programs started later from inheriting the ends. The write end is made
  // non-blocking, so a full buffer cannot stall the signal handler. If no pair can be made, the
  // signals keep their existing handling.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
  ::fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
  quitSignals_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
  connect(quitSignals_, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    // Takes one byte per activation; a second signal's byte stays in the socket and activates the
    // notifier again.
    [[maybe_unused]] ssize_t got = ::read(gSignalPipe[0], &byte, 1);
    terminate();
  });
  // The handler goes in after the socket pair and the notifier exist, since it may write to the
  // descriptor as soon as it is installed.
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // Lets many interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // A parent may have left them blocked.
  sigset_t quitting;
  // A blocked set survives exec. Unblocking comes last, so a signal already pending reaches the
  // handler above and not the default action, which ends the process.
  sigemptyset(&quitting);
  sigaddset(&quitting, SIGTERM);
  sigaddset(&quitting, SIGINT);
  ::pthread_sigmask(SIG_UNBLOCK, &quitting, nullptr);
}
