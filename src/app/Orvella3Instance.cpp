/*
 * Takes file lists from other processes over D-Bus: the sender's uid is asked from the bus and
 * compared with this process's own, then each path goes to the application in turn.
 */
#include "app/Orvella3Instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>

#include <unistd.h>

#include "app/Orvella3.h"

Q_LOGGING_CATEGORY(lcInstance, "orvella.instance", QtWarningMsg)

bool calledBySessionUser(const QDBusConnection& connection, const QDBusMessage& message) {
  QDBusConnectionInterface* bus = connection.interface();
  QDBusReply<uint> caller = bus ? bus->serviceUid(message.service()) : QDBusReply<uint>();
  return caller.isValid() && caller.value() == ::getuid();
}

void Orvella3Instance::OpenFiles(const QStringList& paths) {
  // connection() and message() have meaning only during a D-Bus call, so a direct call leaves
  // before they are used.
  if (!calledFromDBus()) return;
  if (!calledBySessionUser(connection(), message())) {
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
    return;
  }
  Orvella3* app = Orvella3::application();
  if (!app) return;
  // A file that cannot be opened, whatever the reason, is named in the alert.
  for (const QString& path : paths) {
    qCInfo(lcInstance, "opening %s", qUtf8Printable(path));
    app->openFile(path.toStdString());
  }
}
