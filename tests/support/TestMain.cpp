// Test main shared by every area: each process gets its own throw-away
// XDG folders, so nothing a test does reaches the user's real settings.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#if ORVELLA_TEST_APP
#include "app/shell/Orvella3.h"
#endif
#include "support/ModalGuard.h"
#include "ui/window/DocView.h"

namespace {

// What one test leaves behind in the process must not reach the next.
class BetweenTests : public ::testing::EmptyTestEventListener {
  // Each test's first window opens where a fresh run's does, not where
  // the windows of the tests before left the cascade.
  void OnTestStart(const ::testing::TestInfo&) override { DocView::restartCascade(); }
  // A test that ends with a mouse button down (a press without its
  // release, QTest's double click alone) hands every later test a drag it
  // never began: it fails itself instead.
  void OnTestEnd(const ::testing::TestInfo&) override {
    const Qt::MouseButtons down = QGuiApplication::mouseButtons();
    if (down != Qt::NoButton) ADD_FAILURE() << "the test left mouse buttons down: " << int(down);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  if (!home.isValid()) return 2;
  const QByteArray root = home.path().toUtf8();
  setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  setenv("HOME", root.constData(), 1);
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<QCoreApplication> app;
#if ORVELLA_TEST_APP
  // The application's own object, not yet launched: tests launch it.
  app = std::make_unique<Orvella3>(argc, argv);
#elif ORVELLA_TEST_WIDGETS
  app = std::make_unique<QApplication>(argc, argv);
#elif ORVELLA_TEST_GUI
  app = std::make_unique<QGuiApplication>(argc, argv);
#else
  app = std::make_unique<QCoreApplication>(argc, argv);
#endif
#if ORVELLA_TEST_APP || ORVELLA_TEST_WIDGETS
  testsupport::installModalGuards();
#endif
#if ORVELLA_TEST_APP || ORVELLA_TEST_WIDGETS || ORVELLA_TEST_GUI
  // Appended last, so told of a test's end before the printer reports it.
  ::testing::UnitTest::GetInstance()->listeners().Append(new BetweenTests);
#endif
  return RUN_ALL_TESTS();
}
