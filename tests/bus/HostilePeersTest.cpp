// Peers that flood the services, against the real executable on a bus of
// the test's own: every call is answered within a bound (a "busy" answer
// counts, a refusal of the session's own user does not), a call afterwards
// is answered at once, and SIGTERM still quits.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bus/BusApplication.h"
#include "bus/PrivateBus.h"
#include "support/TiffData.h"

namespace {

using testsupport::flatRGBTiff;

// How a burst of calls was answered.
struct Answers {
  int replies = 0;
  int busy = 0;
  int strangers = 0;  // "not the session's user"
  int unanswered = 0;  // no answer before the bound
  std::vector<std::string> others;
  qint64 slowestMs = 0;
};

class HostilePeersTest : public ::testing::Test {
 protected:
  void start(BusApplication::Screen screen) {
    ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
    app_ = std::make_unique<BusApplication>(bus_.address(), screen);
    ASSERT_TRUE(app_->isRunning());
    for (int i = 0; i < kPeers; ++i) {
      peers_.push_back(bus_.connect(QStringLiteral("peer-%1-%2").arg(counter_++).arg(i)));
      ASSERT_TRUE(peers_.back().isConnected());
    }
    ASSERT_TRUE(app_->waitForServices(peers_.front(), 20000)) << "the services never answered";
  }

  void TearDown() override {
    for (const QDBusConnection& peer : peers_) QDBusConnection::disconnectFromBus(peer.name());
  }

  // `count` calls of `method` at once, spread over the peers; waits for
  // their answers at most `boundMs`.
  Answers burst(int count, const char* method, const QByteArray& image, int boundMs) {
    Answers answers;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    int open = count;
    std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers;
    for (int i = 0; i < count; ++i) {
      QDBusConnection& peer = peers_[size_t(i) % peers_.size()];
      auto watcher = std::make_unique<QDBusPendingCallWatcher>(
          peer.asyncCall(BusApplication::serviceCall(method, image, "TIFF"), boundMs + 5000));
      QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, &loop,
                       [&answers, &open, &loop, &clock](QDBusPendingCallWatcher* call) {
                         answers.slowestMs = std::max(answers.slowestMs, clock.elapsed());
                         const QDBusMessage reply = call->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage)
                           ++answers.replies;
                         else if (reply.errorMessage() == QLatin1String("busy"))
                           ++answers.busy;
                         else if (reply.errorMessage() == QLatin1String("not the session's user"))
                           ++answers.strangers;
                         else
                           answers.others.push_back(reply.errorMessage().toStdString());
                         if (--open == 0) loop.quit();
                       });
      watchers.push_back(std::move(watcher));
    }
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    if (open > 0) loop.exec();
    answers.unanswered = open;
    return answers;
  }

  // Calls nobody waits for, sent as fast as the peers can.
  void flood(int count, const QByteArray& image) {
    for (int i = 0; i < count; ++i)
      peers_[size_t(i) % peers_.size()].asyncCall(BusApplication::serviceCall("NewDocument", image, "TIFF"));
  }

  // One small call's answer time, or -1 when it failed or got no answer
  // within `boundMs`.
  qint64 oneSmallCall(int boundMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    const QDBusMessage reply = peers_.front().call(BusApplication::serviceCall("NewDocument", flatRGBTiff(8, 8, 128), "TIFF"),
                                                   QDBus::Block, boundMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      ADD_FAILURE() << "the call afterwards: " << reply.errorMessage().toStdString();
      return -1;
    }
    return clock.elapsed();
  }

  static void expectAllAnswered(const Answers& answers, int boundMs, int expectedErrors = 0) {
    EXPECT_EQ(answers.unanswered, 0) << "calls without an answer within " << boundMs << " ms";
    EXPECT_EQ(answers.strangers, 0) << "the session's own user was refused";
    EXPECT_EQ(int(answers.others.size()), expectedErrors) << (answers.others.empty() ? "" : answers.others.front());
  }

  static constexpr int kPeers = 8;
  static constexpr const char* kReview = "^Unsaved Documents$";
  static inline int counter_ = 0;
  PrivateBus bus_;
  std::unique_ptr<BusApplication> app_;
  std::vector<QDBusConnection> peers_;
};

// Bursts of calls as in the reports: 200 small images, 3 large ones. Each
// call makes a document, unsaved: SIGTERM then runs Quit, whose review asks
// about them.
struct Burst {
  const char* name;
  int calls, side;  // square RGB images of side² × 3 bytes
  int boundMs;
};

class HostileBurstTest : public HostilePeersTest, public ::testing::WithParamInterface<Burst> {};

TEST_P(HostileBurstTest, AnsweredInTimeThenQuitBySignal) {
  const Burst burstCase = GetParam();
  start(BusApplication::Screen::VirtualDisplay);
  const QByteArray image = flatRGBTiff(burstCase.side, burstCase.side, 200);
  ASSERT_GT(image.size(), burstCase.side * burstCase.side * 3);
  const Answers answers = burst(burstCase.calls, "NewDocument", image, burstCase.boundMs);
  expectAllAnswered(answers, burstCase.boundMs);
  EXPECT_GT(answers.replies, 0) << "no call was served at all";
  // At once: sooner than the burst's slowest answer, so nothing of the
  // burst was left for it to wait behind (a bound in milliseconds would
  // measure the machine, not the services).
  const qint64 after = oneSmallCall(burstCase.boundMs);
  EXPECT_LT(after, answers.slowestMs) << "the call afterwards waited";
  app_->terminate();
  EXPECT_TRUE(app_->waitForWindow(QString::fromLatin1(kReview), 8000)) << "SIGTERM did not reach Quit";
}

INSTANTIATE_TEST_SUITE_P(Reported, HostileBurstTest,
                         ::testing::Values(Burst{"TwoHundredOf360KB", 200, 346, 15000},
                                           Burst{"ThreeOf30MB", 3, 3200, 25000}),
                         [](const ::testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });

// Calls that make no document, still arriving when the signal comes: Quit
// has nothing to ask and the process ends at once.
TEST_F(HostilePeersTest, SignalQuitsDuringAFlood) {
  start(BusApplication::Screen::Offscreen);
  QByteArray unreadable(360000, '\0');
  unreadable.replace(0, 4, QByteArray("II*\0", 4));
  constexpr int kBoundMs = 15000;
  const Answers answers = burst(200, "NewDocument", unreadable, kBoundMs);
  expectAllAnswered(answers, kBoundMs, 200 - answers.busy);
  for (const std::string& error : answers.others) EXPECT_EQ(error, "the image could not be read");
  flood(200, unreadable);
  app_->terminate();
  ASSERT_TRUE(app_->waitForExit(5000)) << "SIGTERM did not quit";
  EXPECT_EQ(app_->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app_->exitCode(), 0);
}

// Another user's call is refused, and the session's user is still served
// after it, however the bus was asked.
TEST_F(HostilePeersTest, AnotherUsersCallIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "calling as another user needs root";
  start(BusApplication::Screen::Offscreen);
  QProcess stranger;
  stranger.setProcessChannelMode(QProcess::MergedChannels);
  stranger.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                  QStringLiteral("dbus-send"), QStringLiteral("--bus=") + bus_.address(), QStringLiteral("--print-reply"),
                  QStringLiteral("--dest=") + QLatin1String(BusApplication::kService),
                  QLatin1String(BusApplication::kServicesPath),
                  QLatin1String(BusApplication::kServicesInterface) + QStringLiteral(".NewDocument"),
                  QStringLiteral("array:byte:73,73,42,0"), QStringLiteral("string:TIFF")});
  ASSERT_TRUE(stranger.waitForFinished(10000));
  const QByteArray answer = stranger.readAll();
  EXPECT_TRUE(answer.contains("AccessDenied: not the session's user")) << answer.toStdString();
  EXPECT_GE(oneSmallCall(), 0) << "the session's user is no longer served";
}

// A layer sent to an open, unsaved-free document edits it: Quit asks.
TEST_F(HostilePeersTest, ASentLayerIsAskedAboutAtQuit) {
  start(BusApplication::Screen::VirtualDisplay);
  const QString file = app_->home() + QStringLiteral("/layer-target.tiff");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(flatRGBTiff(64, 48, 255));
  }
  ASSERT_TRUE(app_->openFiles(peers_.front(), {file}));
  ASSERT_TRUE(app_->waitForWindow(QStringLiteral("^layer-target.tiff"), 10000)) << "the file did not open";
  const QDBusMessage reply =
      peers_.front().call(BusApplication::serviceCall("NewLayer", flatRGBTiff(16, 16, 0), "TIFF"), QDBus::Block, 10000);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(reply.arguments().value(0).toString(), file) << "the layer went elsewhere";
  app_->terminate();
  EXPECT_TRUE(app_->waitForWindow(QString::fromLatin1(kReview), 8000)) << "the sent layer was not asked about";
  EXPECT_FALSE(app_->waitForExit(500));
}

}  // namespace
