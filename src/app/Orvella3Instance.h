#pragma once
// One running instance per session: the first start serves the name below
// on the session bus, and a later start with files hands them over and
// ends. Only callers of the same user are listened to, and only existing
// absolute paths are taken.
#include <QDBusContext>
#include <QObject>
#include <QStringList>

// The bus name, object path and interface of the running instance.
inline constexpr const char* kInstanceService = "org.hollvane.Orvella3";
inline constexpr const char* kInstancePath = "/org/hollvane/Orvella3";
inline constexpr const char* kInstanceInterface = "org.hollvane.Orvella3";

class QDBusConnection;
class QDBusMessage;

// Whether the call comes from a process of the session's own user.
bool calledBySessionUser(const QDBusConnection& connection, const QDBusMessage& message);

class Orvella3Instance : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.hollvane.Orvella3")

 public:
  using QObject::QObject;

 public slots:
  // Opens each file as if it had been given on the command line.
  Q_SCRIPTABLE void OpenFiles(const QStringList& paths);
};
