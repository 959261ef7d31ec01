// Not a check: shows the preferences panel (expert mode, every client's
// pages; ORVELLA_SHOT_PAGE picks the page, the last one by default) and the info panel for a while, to be looked at on a display:
//   shot out.png 4 -- build/tests/test_app --gtest_also_run_disabled_tests --gtest_filter='PanelShot.*'
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/shell/HVAppInfo.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Preferences.h"
#include "kit/HVDefaults.h"

TEST(PanelShot, DISABLED_ShowPanels) {
  HVInitDefaults();
  HVRegisterBool("FirstTimeSetup", true);
  HVRegisterBool("expertMode", true);
  Orvella3* app = Orvella3::application();
  ASSERT_TRUE(app);
  app->finishLaunching();  // every client registers its pages
  Preferences& prefs = Preferences::sharedInstance();
  const char* page = std::getenv("ORVELLA_SHOT_PAGE");
  prefs.setInspectorIndex(page ? std::atoi(page) : prefs.numberOfPanes() - 1);
  prefs.openPanel();
  prefs.panel()->move(80, 80);
  app->copyright();
  HVAppInfo::sharedInstance().panel()->move(700, 80);
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
}
