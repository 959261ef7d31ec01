/*
 * Takes file lists from other processes over the session bus and opens them in the running
 * application. OpenFiles parks each call, has callers_ find out who sent it, and leaves the
 * opening and the reply to the callback. checking_ counts the parked calls: up before the check
 * starts, down first thing in the callback, whatever the outcome.
 */
#include "app/shell/Orvella3Instance.h"

#include <QDBusMessage>
#include <QLoggingCategory>

#include "app/services/BusCallerCheck.h"
#include "app/shell/Orvella3.h"

Q_LOGGING_CATEGORY(lcInstance, "orvella.instance", QtWarningMsg)

namespace {

// Checks not yet answered by the bus; one more is answered "busy".
constexpr int kMaxChecking = 64;

}  // namespace

Orvella3Instance::Orvella3Instance(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), callers_(new BusCallerCheck(bus, this)) {}

void Orvella3Instance::OpenFiles(const QStringList& paths) {
  if (!calledFromDBus()) return;
  if (checking_ >= kMaxChecking) {
    sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("busy"));
    return;
  }
  setDelayedReply(true);
  ++checking_;
  // The message is copied because message() is only valid while the slot runs. With the delayed
  // reply set Qt sends none itself, so each way out of the callback must send one.
  callers_->check(message().service(), [this, call = message(), paths](BusCallerCheck::Caller caller) {
    --checking_;
    if (caller == BusCallerCheck::Caller::Unknown) {
      bus_.send(call.createErrorReply(QDBusError::LimitsExceeded, QStringLiteral("busy")));
      return;
    }
    if (caller != BusCallerCheck::Caller::SessionUser) {
      bus_.send(call.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user")));
      return;
    }
    openFiles(paths);
    bus_.send(call.createReply());
  });
}

void Orvella3Instance::openFiles(const QStringList& paths) {
  Orvella3* app = Orvella3::application();
  if (!app) return;
  // A file that cannot be opened, whatever the reason, is named in the alert.
  for (const QString& path : paths) {
    qCInfo(lcInstance, "opening %s", qUtf8Printable(path));
    app->openFile(path.toStdString());
  }
}
