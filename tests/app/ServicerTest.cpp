// The working panel of the process service: its message fits, the busy
// bar sits below it, and it opens and closes with the service.
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/services/Servicer.h"

TEST(Servicer, PanelShowsTheMessageAboveTheBusyBar) {
  Servicer& servicer = Servicer::sharedInstance();
  ASSERT_TRUE(servicer.panel());
  servicer.showPanel();
  QWidget* panel = servicer.panel();
  EXPECT_TRUE(panel->isVisible());
  auto* busy = panel->findChild<QProgressBar*>("busy");
  ASSERT_TRUE(busy);
  QLabel* message = servicer.message();
  ASSERT_TRUE(message);
  EXPECT_FALSE(message->text().isEmpty());
  const QRect text = message->geometry();
  const QRect bar = busy->geometry();
  EXPECT_TRUE(panel->rect().contains(text)) << "the message is clipped";
  EXPECT_TRUE(panel->rect().contains(bar)) << "the busy bar is clipped";
  EXPECT_LE(text.bottom(), bar.top()) << "message and bar overlap";
  // Wrapped, the whole message fits its label.
  EXPECT_GE(text.height(), message->heightForWidth(text.width()));
  servicer.closePanel();
  EXPECT_FALSE(panel->isVisible());
}

// Not a check: shows the panel to be looked at on a display:
//   shot out.png 3 -- build/tests/test_app --gtest_also_run_disabled_tests --gtest_filter='Servicer.DISABLED_*'
TEST(Servicer, DISABLED_ShowPanel) {
  Servicer::sharedInstance().showPanel();
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 5000);
}
