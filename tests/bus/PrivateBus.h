#pragma once
// A message bus of the test's own: dbus-daemon with a configuration written
// here (one socket in a fresh folder, EXTERNAL authentication, everything
// allowed to every user, the session bus's limits) and nothing else on it.
// It ends with the object.
#include <QByteArray>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateBus {
 public:
  PrivateBus() : folder_(QStringLiteral("/tmp/ovbus-XXXXXX")) {
    if (!folder_.isValid()) return;
    // Reachable by other users: the services must tell them apart themselves.
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" +
               folder_.path().toUtf8() +
               "</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n    <allow user=\"*\"/>\n  </policy>\n"
               "  <limit name=\"max_incoming_bytes\">1000000000</limit>\n"
               "  <limit name=\"max_outgoing_bytes\">1000000000</limit>\n"
               "  <limit name=\"max_message_size\">1000000000</limit>\n"
               "  <limit name=\"max_replies_per_connection\">50000</limit>\n"
               "</busconfig>\n");
    file.close();
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000)) return;
    const QDeadlineTimer deadline(5000);
    QByteArray line;
    while (!line.contains('\n') && !deadline.hasExpired() && daemon_.state() == QProcess::Running)
      if (daemon_.waitForReadyRead(int(deadline.remainingTime()))) line += daemon_.readAllStandardOutput();
    address_ = QString::fromUtf8(line).trimmed();
  }
  ~PrivateBus() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon did not start.
  const QString& address() const { return address_; }

  // A connection of its own to the bus, as another program would have.
  QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
};
