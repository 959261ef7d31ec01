/*
 * Finds out whether a D-Bus caller runs under the same user id as this process, by asking the bus
 * daemon and remembering the answers. check answers at once from users_ where it can; otherwise
 * the verdict waits in asking_ until answered delivers the reply to everyone waiting for that
 * sender. NameOwnerChanged signals remove callers that have left the bus.
 */
#include "app/services/BusCallerCheck.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kBusInterface = QStringLiteral("org.freedesktop.DBus");
constexpr int kAskTimeoutMs = 10000;
// Names that left without the bus saying so are dropped all at once past this.
constexpr size_t kMaxKnownCallers = 4096;

}  // namespace

BusCallerCheck::BusCallerCheck(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  bus_.connect(kBusService, kBusPath, kBusInterface, QStringLiteral("NameOwnerChanged"), this,
               SLOT(nameOwnerChanged(QString, QString, QString)));
}

// The verdict may run before this returns or later from the event loop, so callers must cope with
// both.
void BusCallerCheck::check(const QString& sender, Verdict verdict) {
  // Only a unique name (":1.42") says who is calling.
  if (!sender.startsWith(QLatin1Char(':'))) return verdict(Caller::Other);
  if (auto known = users_.find(sender); known != users_.end())
    return verdict(known->second == ::getuid() ? Caller::SessionUser : Caller::Other);
  std::vector<Verdict>& waiting = asking_[sender];
  waiting.push_back(std::move(verdict));
  // The first entry in the list marks the request under way: three checks of one new sender send
  // one call and share its reply.
  if (waiting.size() > 1) return;  // already asked
  QDBusMessage ask = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface,
                                                    QStringLiteral("GetConnectionUnixUser"));
  ask << sender;
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kAskTimeoutMs), this);
  connect(call, &QDBusPendingCallWatcher::finished, this,
          [this, sender](QDBusPendingCallWatcher* finished) { answered(sender, finished); });
}

void BusCallerCheck::answered(const QString& sender, QDBusPendingCallWatcher* call) {
  call->deleteLater();
  const QDBusPendingReply<uint> reply = *call;
  const bool known = reply.isValid();
  if (known) {
    // Clearing everything costs only new questions to the bus, as each entry can be asked for
    // again.
    if (users_.size() >= kMaxKnownCallers) users_.clear();
    users_[sender] = reply.value();
  }
  Caller caller = Caller::Other;
  // No answer from the bus gives Unknown, while a definite error, such as a name without an owner,
  // gives Other. Neither is remembered, so the next check asks anew.
  if (known)
    caller = reply.value() == ::getuid() ? Caller::SessionUser : Caller::Other;
  else if (const QDBusError::ErrorType error = reply.error().type();
           error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut ||
           error == QDBusError::Disconnected)
    caller = Caller::Unknown;
  // The list is moved out and its entry erased before any verdict runs, so a verdict that calls
  // check again cannot disturb this loop.
  std::vector<Verdict> waiting;
  if (auto at = asking_.find(sender); at != asking_.end()) {
    waiting.swap(at->second);
    asking_.erase(at);
  }
  for (Verdict& verdict : waiting) verdict(caller);
}

void BusCallerCheck::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
  // An empty new owner means the name has left the bus; other ownership changes leave the
  // remembered users alone.
  if (newOwner.isEmpty()) users_.erase(name);
}
