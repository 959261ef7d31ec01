// The Services over D-Bus, against the real executable on a private session
// bus: the test runs itself again under dbus-run-session, and that run
// starts the application on the new bus and calls it as another
// application would.
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/BitmapImageRep.h"
#include "support/TestSupport.h"
#include "support/TiffData.h"

namespace {

constexpr const char* kOnPrivateBus = "ORVELLA_SERVICES_PRIVATE_BUS";
constexpr int kCallTimeoutMs = 60000;

using testsupport::flatRGBTiff;

TEST(ServicesBus, OnAPrivateSessionBus) {
  if (qEnvironmentVariableIsSet(kOnPrivateBus)) GTEST_SKIP() << "this is the run on the private bus";
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kOnPrivateBus, "1");
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start("dbus-run-session", {"--", QFile::symLinkTarget("/proc/self/exe"), "--gtest_filter=ServicesOverTheBus.*"});
  if (!run.waitForStarted(5000)) GTEST_SKIP() << "no dbus-run-session here";
  ASSERT_TRUE(run.waitForFinished(240000)) << "the run on the private bus hangs";
  const QByteArray output = run.readAll();
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

class ServicesOverTheBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet(kOnPrivateBus)) GTEST_SKIP() << "runs only on the private bus";
    home_ = QString::fromStdString(testsupport::makeTempDir("services"));
    QDir(home_).mkpath("config/Orvella3");
    QFile defaults(home_ + "/config/Orvella3/Orvella3.plist");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    // No set opens at launch, so the only selection is the one the test makes.
    defaults.write("{ FirstTimeSetup = YES; AutoloadOams = \"()\"; }");
  }

  void TearDown() override {
    // The sent documents are unsaved, so a quit would ask about them.
    if (app_.state() == QProcess::NotRunning) return;
    app_.kill();
    app_.waitForFinished(10000);
  }

  void startApplication() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_);
    env.insert("XDG_CONFIG_HOME", home_ + "/config");
    env.insert("XDG_DATA_HOME", home_ + "/data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app_.setProcessEnvironment(env);
    app_.setProcessChannelMode(QProcess::ForwardedChannels);
    app_.start(ORVELLA_APP_EXECUTABLE, {});
    ASSERT_TRUE(app_.waitForStarted(10000));
  }

  // Waits until the services answer at all (launching has finished).
  bool waitForServices() {
    for (int waited = 0; waited < 30000; waited += 200) {
      QDBusMessage reply = services().call("NewLayer", QByteArray(), QStringLiteral("TIFF"));
      if (reply.type() == QDBusMessage::ErrorMessage && reply.errorMessage() == "no image data") return true;
      QTest::qWait(200);
    }
    return false;
  }

  QDBusInterface& services() {
    if (!services_) {
      services_ = std::make_unique<QDBusInterface>("org.hollvane.Orvella3", "/org/hollvane/Orvella3/Services",
                                                   "org.hollvane.Orvella3.Services", QDBusConnection::sessionBus());
      services_->setTimeout(kCallTimeoutMs);
    }
    return *services_;
  }

  // The reply's string, or "error: <text>".
  QString callForName(const char* method, const QByteArray& image, const char* type) {
    QDBusMessage reply = services().call(method, image, QString::fromLatin1(type));
    if (reply.type() == QDBusMessage::ErrorMessage) return "error: " + reply.errorMessage();
    return reply.arguments().value(0).toString();
  }

  QString home_;
  QProcess app_;
  std::unique_ptr<QDBusInterface> services_;
};

TEST_F(ServicesOverTheBus, TheThreeServices) {
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
  startApplication();
  ASSERT_TRUE(waitForServices()) << "the services never answered";

  // New documents get the next number each.
  const QByteArray white = flatRGBTiff(16, 12, 255);
  ASSERT_FALSE(white.isEmpty());
  EXPECT_EQ(callForName("NewDocument", white, "TIFF"), "Foreign Document - 1");
  EXPECT_EQ(callForName("NewDocument", white, "TIFF"), "Foreign Document - 2");
  // A layer lands in a document that has a window: no new number.
  const QString target = callForName("NewLayer", white, "TIFF");
  EXPECT_TRUE(target == "Foreign Document - 1" || target == "Foreign Document - 2") << target.toStdString();

  // What cannot be served answers its reason.
  const struct {
    const char* method;
    QByteArray image;
    const char* type;
    const char* answer;
  } failures[] = {
      {"NewDocument", QByteArray("not an image at all"), "TIFF", "error: the image could not be read"},
      {"NewLayer", QByteArray("II*\0garbage", 11), "TIFF", "error: the image could not be read"},
      {"NewDocument", white, "PNG", "error: unknown image type \"PNG\": send TIFF or PostScript"},
      {"NewDocument", QByteArray(), "TIFF", "error: no image data"},
      {"ProcessDocument", white, "TIFF", "error: no operation selected"},
  };
  for (const auto& failure : failures)
    EXPECT_EQ(callForName(failure.method, failure.image, failure.type), failure.answer) << failure.method;

  // PostScript is rendered first; a job that reaches for files is refused
  // and touches nothing.
  const QByteArray box = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n0 0 20 10 rectfill showpage\n";
  EXPECT_EQ(callForName("NewDocument", box, "PostScript"), "Foreign Document - 3");
  const QString victim = home_ + "/keep.txt";
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
  }
  const QByteArray hostile = "%!PS\n(" + victim.toUtf8() + ") deletefile\n(" + home_.toUtf8() +
                             "/made.txt) (w) file (x) writestring\n0 0 20 10 rectfill showpage\n";
  EXPECT_TRUE(callForName("NewDocument", hostile, "PostScript").startsWith("error: "));
  EXPECT_TRUE(QFile::exists(victim));
  EXPECT_FALSE(QFile::exists(home_ + "/made.txt"));

  // With an operation selected in an action-manager window (a set whose
  // shelf selects a convolution that blacks the image out), the answer is
  // the processed image.
  const QString set = home_ + "/Black.omx3";
  ASSERT_TRUE(QDir().mkpath(set));
  {
    QFile shelf(set + "/.shelf");
    ASSERT_TRUE(shelf.open(QIODevice::WriteOnly));
    shelf.write("{ HistoryWidth = 0; Selection = (\"/Black\"); ShelfInfo = {}; VisibleRows = 1; }\n");
    QFile action(set + "/Black.ovaction");
    ASSERT_TRUE(action.open(QIODevice::WriteOnly));
    QByteArray text =
        "{ ActionTitle = Black; Alpha = No; Bias = 0.0; Chroma = Yes; Compositing = Copy; Denominator = 1;"
        " Filtering = All; FlipHorizontal = Yes; FlipVertical = Yes; Intensity = 1.0; ModuleName = Convolution;";
    for (int row = 0; row < 9; ++row)
      for (int column = 0; column < 9; ++column) text += " \"Matrix" + QByteArray::number(row * 10 + column).rightJustified(2, '0') + "\\n\" = 0;";
    action.write(text + " }\n");
  }
  QDBusInterface instance("org.hollvane.Orvella3", "/org/hollvane/Orvella3", "org.hollvane.Orvella3",
                          QDBusConnection::sessionBus());
  QDBusMessage opened = instance.call("OpenFiles", QStringList{set});
  ASSERT_NE(opened.type(), QDBusMessage::ErrorMessage) << opened.errorMessage().toStdString();
  QDBusMessage processed;
  for (int waited = 0; waited < 20000; waited += 200) {
    processed = services().call("ProcessDocument", white, QStringLiteral("TIFF"));
    if (processed.type() != QDBusMessage::ErrorMessage || processed.errorMessage() != "no operation selected") break;
    QTest::qWait(200);
  }
  ASSERT_EQ(processed.type(), QDBusMessage::ReplyMessage) << processed.errorMessage().toStdString();
  const QByteArray tiff = processed.arguments().value(0).toByteArray();
  auto result = BitmapImageRep::imageRepWithData(reinterpret_cast<const uint8_t*>(tiff.constData()), size_t(tiff.size()));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->pixelsWide(), 16);
  EXPECT_EQ(result->pixelsHigh(), 12);
  EXPECT_EQ(result->bitmapData()[0], 0) << "the operation was not applied";
}

}  // namespace
