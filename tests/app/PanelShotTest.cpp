// Not a check: shows the preferences panel (expert pages, the scheduler's
// pane shown) and the info panel for a while, to be looked at on a display:
//   shot out.png 4 -- build/tests/test_app --gtest_also_run_disabled_tests --gtest_filter='PanelShot.*'
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/HVAppInfo.h"
#include "app/Orvella3.h"
#include "app/Preferences.h"
#include "engine/Scheduler.h"
#include "kit/HVDefaults.h"

TEST(PanelShot, DISABLED_ShowPanels) {
  HVInitDefaults();
  Orvella3* app = Orvella3::application();
  ASSERT_TRUE(app);
  app->setExpertMode(true);
  Preferences& prefs = Preferences::sharedInstance();
  Scheduler::sharedInstance().registerWithInspector(prefs);
  prefs.setInspectorIndex(prefs.numberOfPanes() - 1);
  prefs.openPanel();
  prefs.panel()->move(80, 80);
  app->copyright();
  HVAppInfo::sharedInstance().panel()->move(700, 80);
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
}
