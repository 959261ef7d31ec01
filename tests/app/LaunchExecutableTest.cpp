// The real executable, started under the offscreen platform with a home of
// its own: the launch sequence, the library folders, the Edge module and a
// clean quit, as a user's first and second start see them.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

const char* const kFolders[] = {"Catalogues", "Brushes", "Gradients", "Marquees",
                                "Modules",    "Textures", "Images",   "Previews"};

struct Launch {
  int exitCode = -1;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  QStringList log;  // the launch category's lines, without the category
};

class LaunchExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = QString::fromStdString(testsupport::makeTempDir("launch"));
    QDir(home_).mkpath("config/Orvella3");
  }

  // The defaults file the application reads, written before it starts.
  void writeDefaults(const char* text) {
    QFile file(home_ + "/config/Orvella3/Orvella3.plist");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // The application's environment: this test's home, no session bus.
  QProcessEnvironment environment(const char* platform = "offscreen") const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_);
    env.insert("XDG_CONFIG_HOME", home_ + "/config");
    env.insert("XDG_DATA_HOME", home_ + "/data");
    env.insert("QT_QPA_PLATFORM", platform);
    env.remove("DBUS_SESSION_BUS_ADDRESS");  // no bus: each start stays on its own
    return env;
  }

  QString library() const { return home_ + "/data/Hollvane/Orvella"; }

  // Starts the application, waits for the launch panel to close, asks it
  // to quit (SIGTERM, as the session does) and collects its log.
  Launch launch(const QStringList& arguments = {}, const QString& executable = ORVELLA_APP_EXECUTABLE) {
    QProcess app;
    QProcessEnvironment env = environment();
    env.insert("QT_LOGGING_RULES", "orvella.launch.info=true");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(executable, arguments);
    Launch result;
    if (!app.waitForStarted(10000)) {
      ADD_FAILURE() << "the executable did not start";
      return result;
    }
    QByteArray err;
    for (int waited = 0; waited < 30000 && !err.contains("launch panel closed"); waited += 100) {
      app.waitForReadyRead(100);
      err += app.readAllStandardError();
      if (app.state() == QProcess::NotRunning) break;
    }
    EXPECT_TRUE(err.contains("launch panel closed")) << err.toStdString();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    if (!app.waitForFinished(20000)) {
      ADD_FAILURE() << "the application did not quit";
      app.kill();
      app.waitForFinished();
    }
    err += app.readAllStandardError();
    result.exitCode = app.exitCode();
    result.exitStatus = app.exitStatus();
    for (const QString& line : QString::fromUtf8(err).split('\n'))
      if (line.startsWith("orvella.launch: ")) result.log << line.mid(16);
    return result;
  }

  QString home_;
};

// The launch panel's record: each step and each title, in order.
QStringList stepsAndTitles(const QStringList& log) {
  QStringList record;
  for (const QString& line : log)
    if (line.startsWith("step ") || line.startsWith("title ")) record << line;
  return record;
}

TEST_F(LaunchExecutableTest, FirstAndSecondStart) {
  // The first-time question is modal; its answers are scripted in the
  // in-process tests. Here it has been answered before.
  writeDefaults("{ FirstTimeSetup = YES; }");

  const Launch first = launch();
  EXPECT_EQ(first.exitStatus, QProcess::NormalExit);
  EXPECT_EQ(first.exitCode, 0);
  const QStringList expected = {
      "step 1 of 13",  "title \"Checking the library folders...\"",
      "step 2 of 13",  // the library folders
      "step 3 of 13",  "title \"Setting the preferences...\"",
      "step 4 of 13",  "title \"Looking for modules...\"",
      "step 5 of 13",  "title \"Loading the modules...\"",
      "step 6 of 13",  "step 7 of 13", "step 8 of 13", "step 9 of 13", "step 10 of 13",  // the module manager
      "step 11 of 13", "title \"Setting up the inspectors...\"",
      "step 12 of 13", "title \"Opening the action sets...\"",
      "step 13 of 13", "title \"Ready.\""};
  EXPECT_EQ(stepsAndTitles(first.log), expected);
  EXPECT_TRUE(first.log.contains("module Edge.ovmodule")) << first.log.join('\n').toStdString();
  EXPECT_TRUE(first.log.contains("launch panel shown"));
  for (const char* folder : kFolders) {
    EXPECT_TRUE(QFileInfo(library() + "/" + folder).isDir()) << folder;
    EXPECT_TRUE(first.log.contains(QString("unpacking ") + folder)) << folder;
  }
  EXPECT_TRUE(QDir(library()).entryList(QStringList{".unpack-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

  // The second start finds every folder and unpacks nothing; a file the user
  // put into a folder stays.
  QFile mine(library() + "/Brushes/mine.brush");
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("x");
  mine.close();
  const Launch second = launch();
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(stepsAndTitles(second.log), expected);
  EXPECT_TRUE(second.log.filter(QRegularExpression("^unpacking")).isEmpty()) << second.log.join('\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(library() + "/Brushes/mine.brush"));
}

TEST_F(LaunchExecutableTest, AnInstalledCopyFindsItsModulesAndResources) {
  const QString prefix = home_ + "/prefix";
  QProcess install;
  install.start(ORVELLA_CMAKE_COMMAND, {"--install", ORVELLA_BUILD_DIR, "--prefix", prefix});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  for (const char* installed : {"bin/Orvella3", "lib/libOrvella3.so", "share/Orvella3/Main.strings",
                                "share/Orvella3/Catalogues.tar", "share/Orvella3/Modules/Edge.ovmodule/Info.plist",
                                "share/applications/org.hollvane.Orvella3.desktop",
                                "share/mime/packages/org.hollvane.Orvella3.xml"})
    EXPECT_TRUE(QFileInfo::exists(prefix + "/" + installed)) << installed;

  writeDefaults("{ FirstTimeSetup = YES; }");
  const Launch run = launch({}, prefix + "/bin/Orvella3");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.log.contains("module Edge.ovmodule")) << run.log.join('\n').toStdString();
  EXPECT_TRUE(run.log.contains("title \"Checking the library folders...\""));  // its own string table
  EXPECT_TRUE(QFileInfo(library() + "/Catalogues").isDir());
}

// Reads the process's error output until the text appears or it ends.
bool waitForOutput(QProcess& app, QByteArray& err, const char* text, int ms = 30000) {
  for (int waited = 0; waited < ms && !err.contains(text); waited += 100) {
    app.waitForReadyRead(100);
    err += app.readAllStandardError();
    if (app.state() == QProcess::NotRunning) break;
  }
  return err.contains(text);
}

TEST_F(LaunchExecutableTest, ASecondStartHandsItsFilesToTheRunningOne) {
  // A session bus of this test's own.
  QProcess bus;
  bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
  if (!bus.waitForStarted(5000)) GTEST_SKIP() << "no dbus-daemon here";
  ASSERT_TRUE(bus.waitForReadyRead(5000));
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty());
  writeDefaults("{ FirstTimeSetup = YES; }");
  QProcessEnvironment env = environment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", address);
  env.insert("QT_LOGGING_RULES", "orvella.instance.info=true");

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(ORVELLA_APP_EXECUTABLE, {});
  QByteArray err;
  QFile picture(home_ + "/picture.tiff");
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.close();
  // Wait until the first one serves the session.
  QProcess probe;
  for (int i = 0; i < 100; ++i) {
    probe.setProcessEnvironment(env);
    probe.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.NameHasOwner", "string:org.hollvane.Orvella3"});
    probe.waitForFinished(5000);
    if (probe.readAllStandardOutput().contains("boolean true")) break;
    QTest::qWait(100);
  }

  QProcess second;
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(home_);
  second.start(ORVELLA_APP_EXECUTABLE, {"picture.tiff", "missing.tiff"});  // relative, as a shell gives them
  ASSERT_TRUE(second.waitForFinished(20000)) << "the second start did not hand over and end";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  // The running one received both files by their absolute paths: the
  // missing one too, so that its open alert names it rather than nothing.
  const QByteArray opened = "orvella.instance: opening " + (home_ + "/picture.tiff").toUtf8();
  EXPECT_TRUE(waitForOutput(first, err, opened.constData(), 10000)) << err.toStdString();
  const QByteArray missing = "orvella.instance: opening " + (home_ + "/missing.tiff").toUtf8();
  EXPECT_TRUE(waitForOutput(first, err, missing.constData(), 10000)) << err.toStdString();
  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  EXPECT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitCode(), 0);
  bus.terminate();
  bus.waitForFinished(5000);
}

TEST_F(LaunchExecutableTest, NoDisplayFailsWithoutHanging) {
  QProcess app;
  QProcessEnvironment env = environment("xcb");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  app.setProcessEnvironment(env);
  app.start(ORVELLA_APP_EXECUTABLE, {});
  ASSERT_TRUE(app.waitForStarted(10000));
  ASSERT_TRUE(app.waitForFinished(20000)) << "hangs without a display";
  EXPECT_TRUE(app.exitStatus() == QProcess::CrashExit || app.exitCode() != 0);
  EXPECT_TRUE(app.readAllStandardError().contains("could not connect to display"));
}

}  // namespace
