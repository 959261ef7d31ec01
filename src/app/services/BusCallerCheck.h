#pragma once
// Whether a call on the bus comes from a process of the session's own user,
// without ever blocking the main thread: the bus is asked for the caller's
// user asynchronously, once per unique name, and the answer is kept until
// that name leaves the bus (unique names are never reused).
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QDBusPendingCallWatcher;

class BusCallerCheck : public QObject {
  Q_OBJECT

 public:
  // The session's user; anyone else, or a caller the bus says is gone; or
  // not known, when the bus gave no answer in time (a slow bus is no proof
  // of a stranger: the call may come again).
  enum class Caller { SessionUser, Other, Unknown };
  using Verdict = std::function<void(Caller caller)>;

  BusCallerCheck(const QDBusConnection& bus, QObject* parent);

  // The verdict at once for a known caller, otherwise when the bus answers.
  void check(const QString& sender, Verdict verdict);

 private slots:
  void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

 private:
  void answered(const QString& sender, QDBusPendingCallWatcher* call);

  QDBusConnection bus_;
  std::map<QString, uint> users_;                   // unique name -> user id
  std::map<QString, std::vector<Verdict>> asking_;  // unique name -> verdicts waiting for the bus
};
