#pragma once
// One running instance per session: the first start serves the name below
// on the session bus, and a later start with files hands them over and
// ends. Only callers of the same user are listened to, and only existing
// absolute paths are taken.
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

class BusCallerCheck;

// The bus name, object path and interface of the running instance.
inline constexpr const char* kInstanceService = "org.hollvane.Orvella3";
inline constexpr const char* kInstancePath = "/org/hollvane/Orvella3";
inline constexpr const char* kInstanceInterface = "org.hollvane.Orvella3";

class Orvella3Instance : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.hollvane.Orvella3")

 public:
  Orvella3Instance(const QDBusConnection& bus, QObject* parent);

 public slots:
  // Opens each file as if it had been given on the command line.
  Q_SCRIPTABLE void OpenFiles(const QStringList& paths);

 private:
  void openFiles(const QStringList& paths);

  QDBusConnection bus_;
  BusCallerCheck* callers_;  // a child
  int checking_ = 0;          // calls whose caller the bus has not named yet
};
