#pragma once
// The real executable on a private bus: a home of its own, a defaults file
// that opens no action set, and the bus's address as its session bus; on
// the offscreen platform, or on a virtual X display of its own where its
// windows can be looked for. Killed with the object when it still runs.
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <string>

#include "support/TestSupport.h"

class BusApplication {
 public:
  static constexpr const char* kService = "org.hollvane.Orvella3";
  static constexpr const char* kServicesPath = "/org/hollvane/Orvella3/Services";
  static constexpr const char* kServicesInterface = "org.hollvane.Orvella3.Services";

  enum class Screen { Offscreen, VirtualDisplay };

  explicit BusApplication(const QString& busAddress, Screen screen = Screen::Offscreen) {
    home_ = QString::fromStdString(testsupport::makeTempDir("busapp"));
    QDir(home_).mkpath(QStringLiteral("config/Orvella3"));
    QFile defaults(home_ + QStringLiteral("/config/Orvella3/Orvella3.plist"));
    if (defaults.open(QIODevice::WriteOnly)) defaults.write("{ FirstTimeSetup = YES; AutoloadOams = \"()\"; }");
    defaults.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_ + QStringLiteral("/cache"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (screen == Screen::VirtualDisplay) {
      if (!startDisplay()) return;
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
      env.insert(QStringLiteral("DISPLAY"), display_);
    } else {
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QStringLiteral(ORVELLA_APP_EXECUTABLE), {});
    process_.waitForStarted(10000);
  }
  ~BusApplication() {
    for (QProcess* process : {&process_, &xvfb_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(10000);
    }
  }
  BusApplication(const BusApplication&) = delete;
  BusApplication& operator=(const BusApplication&) = delete;

  bool isRunning() const { return process_.state() == QProcess::Running; }

  // A call of the services on `bus`, with a timeout of its own.
  static QDBusMessage serviceCall(const char* method, const QByteArray& image, const char* type) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kServicesPath),
                                                       QString::fromLatin1(kServicesInterface),
                                                       QString::fromLatin1(method));
    call << image << QString::fromLatin1(type);
    return call;
  }

  const QString& home() const { return home_; }

  // Until the services answer at all (launching has finished), at most
  // `milliseconds`.
  bool waitForServices(QDBusConnection& bus, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && isRunning()) {
      const QDBusMessage reply = bus.call(serviceCall("NewLayer", QByteArray(), "TIFF"), QDBus::Block, 2000);
      if (reply.type() == QDBusMessage::ErrorMessage && reply.errorMessage() == QLatin1String("no image data"))
        return true;
      QThread::msleep(100);
    }
    return false;
  }

  // Whether a visible window whose title matches the pattern (a regular
  // expression) shows within `milliseconds` (on the virtual display only).
  bool waitForWindow(const QString& pattern, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!display_.isEmpty() && !deadline.hasExpired()) {
      QProcess search;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("DISPLAY"), display_);
      search.setProcessEnvironment(env);
      search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), pattern});
      if (search.waitForFinished(5000) && search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty())
        return true;
      QThread::msleep(200);
    }
    return false;
  }

  // Files handed over as a later start would hand them.
  bool openFiles(QDBusConnection& bus, const QStringList& paths) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QStringLiteral("/org/hollvane/Orvella3"),
                                                       QString::fromLatin1(kService), QStringLiteral("OpenFiles"));
    call << paths;
    return bus.call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
  }

  // SIGTERM, as the session sends it at logout.
  void terminate() { ::kill(pid_t(process_.processId()), SIGTERM); }

  // Whether it ended within `milliseconds`; its status then.
  bool waitForExit(int milliseconds) { return process_.waitForFinished(milliseconds); }
  int exitCode() const { return process_.exitCode(); }
  QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }

 private:
  // Xvfb on the first free display, which it names itself.
  bool startDisplay() {
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb_.waitForStarted(5000)) return false;
    const QDeadlineTimer deadline(10000);
    QByteArray number;
    while (!number.contains('\n') && !deadline.hasExpired() && xvfb_.state() == QProcess::Running)
      if (xvfb_.waitForReadyRead(int(deadline.remainingTime()))) number += xvfb_.readAllStandardOutput();
    if (!number.contains('\n')) return false;
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
  }

  QString home_;
  QString display_;
  QProcess xvfb_;
  QProcess process_;
};
