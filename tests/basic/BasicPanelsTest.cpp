// The Basic panels built from their nibs and driven with mouse and key
// events: the colour fill's switch and well, the alpha key's percent row,
// the replacement's tolerances and the colours it picks, the cloning
// offset's radio and the undo level; and their controls inside the window.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "support/ModuleTestSupport.h"
#include "support/PanelLayout.h"
#include "support/PanelShot.h"
#include "support/RowsPanel.h"
#include "ui/widgets/HVColorWell.h"

namespace {

using rowspanel::Panel;

// Each test gets its panel here. The built modules are loaded first, since the data for a root
// name and its interface come from them. The view is what the mouse and key events go to, and it
// stays null when the data has no interface, so tests that use its controls assert on it first.
Panel open(const std::string& root) {
  testsupport::sharedManagerWithBuiltModules();
  Panel p;
  p.data = ActionData::engineDataForRootName(root);
  p.panel = p.data->interface();
  if (p.panel) p.view = p.panel->inspectorView();
  return p;
}

// Looks a control up by both its widget type and its object name. A miss is recorded as a failure
// but does not stop the test, and null is returned, so callers assert on the result before using
// it.
template <class W>
W* child(const Panel& p, const char* name) {
  W* w = p.view ? p.view->findChild<W*>(QString::fromLatin1(name)) : nullptr;
  EXPECT_TRUE(w) << name;
  return w;
}

// Both colours are converted to calibrated RGB first, so that equal colours held in different
// spaces compare equal. The tolerance is about half of one 8-bit step (1/255 is about 0.0039).
void expectColor(const Color& got, const Color& want) {
  const Color a = got.usingColorSpace(Color::Space::CalibratedRGB), b = want.usingColorSpace(Color::Space::CalibratedRGB);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.component(i), b.component(i), 0.002) << i;
  EXPECT_NEAR(a.alpha(), b.alpha(), 0.002);
}

TEST(BasicPanels, ColorFillWellIsUsableOnlyWithoutThePanelColour) {
  Panel p = open("Color");
  ASSERT_TRUE(p.view);
  auto* use = child<QAbstractButton>(p, "UseColorFromPanel");
  auto* well = child<HVColorWell>(p, "colorWell");
  ASSERT_TRUE(use && well);
  EXPECT_TRUE(use->isChecked());
  EXPECT_FALSE(well->isEnabled());
  expectColor(well->color(), Color::whiteColor());
  QTest::mouseClick(use, Qt::LeftButton);
  EXPECT_TRUE(well->isEnabled());
  well->setColor(Color::calibratedRGB(0.1f, 0.2f, 0.3f, 1));
  auto stored = p.stored();
  EXPECT_FALSE(stored->boolForKey("UseColorFromPanel"));
  expectColor(*stored->colorForKey("Color"), Color::calibratedRGB(0.1f, 0.2f, 0.3f, 1));
  // A data without a colour shows white.
  stored->removeObjectForKey("Color");
  // Removing the key changes only the data; the controls follow with this call. The switch is
  // still stored as off, so the well stays enabled while its colour falls back to white.
  p.panel->updateToReflectEngineData(*stored);
  expectColor(well->color(), Color::whiteColor());
  EXPECT_TRUE(well->isEnabled());
}

TEST(BasicPanels, AlphaKeyLimitIsShownAndTakenInPercent) {
  Panel p = open("AlphaKey");
  ASSERT_TRUE(p.view && p.field(0) && p.slider(0));
  EXPECT_EQ(p.field(0)->text(), "0.0");
  // Selecting the text first makes the typed digits replace "0.0" instead of being added to it.
  p.field(0)->selectAll();
  QTest::keyClicks(p.field(0), "45.5");
  // The slider counts tenths of a percent: 45.5 becomes 455, one step right gives 456, shown as
  // 45.6 and stored as the fraction 0.456.
  EXPECT_EQ(p.slider(0)->value(), 455);
  QTest::keyClick(p.slider(0), Qt::Key_Right);
  EXPECT_EQ(p.field(0)->text(), "45.6");
  auto* key = child<HVColorWell>(p, "keyColor");
  ASSERT_TRUE(key);
  key->setColor(Color::calibratedRGB(0, 1, 0, 1));
  auto stored = p.stored();
  EXPECT_NEAR(stored->doubleForKey("RemovalLimit"), 0.456, 1e-12);
  expectColor(*stored->colorForKey("KeyColor"), Color::calibratedRGB(0, 1, 0, 1));
}

TEST(BasicPanels, ReplaceShowsTolerancesAndItsOthersWellFollowsTheSwitch) {
  Panel p = open("Replace");
  ASSERT_TRUE(p.view);
  auto* others = child<HVColorWell>(p, "othersColor");
  auto* replaceOthers = child<QAbstractButton>(p, "ReplaceOthers");
  ASSERT_TRUE(others && replaceOthers);
  EXPECT_FALSE(others->isEnabled());
  QTest::mouseClick(replaceOthers, Qt::LeftButton);
  EXPECT_TRUE(others->isEnabled());
  // Rows 0, 1 and 2 take 10, 20 and 30 percent, different values so that a mix-up of the three
  // tolerance keys would show.
  for (int r = 0; r < 3; ++r) {
    p.field(r)->selectAll();
    QTest::keyClicks(p.field(r), QString::number(10 * (r + 1)));
  }
  auto stored = p.stored();
  EXPECT_DOUBLE_EQ(stored->doubleForKey("HueTolerance"), 0.1);
  EXPECT_DOUBLE_EQ(stored->doubleForKey("SaturationTolerance"), 0.2);
  EXPECT_DOUBLE_EQ(stored->doubleForKey("BrightnessTolerance"), 0.3);
  EXPECT_TRUE(stored->boolForKey("ReplaceOthers"));
  // These wells were not touched, so the defaults are stored: red is replaced by blue, and the
  // colour for the others is fully transparent.
  expectColor(*stored->colorForKey("SourceColor"), Color::calibratedRGB(1, 0, 0, 1));
  expectColor(*stored->colorForKey("DestinationColor"), Color::calibratedRGB(0, 0, 1, 1));
  EXPECT_EQ(stored->colorForKey("OthersColor")->alpha(), 0.0f);
}

TEST(BasicPanels, CloningRadioAndUndoLevelWriteTheirKeys) {
  Panel c = open("Cloning");
  ASSERT_TRUE(c.view);
  auto* restart = child<QRadioButton>(c, "FixedOffset0");
  auto* fixed = child<QRadioButton>(c, "FixedOffset1");
  ASSERT_TRUE(restart && fixed);
  EXPECT_TRUE(fixed->isChecked());
  QTest::mouseClick(restart, Qt::LeftButton);
  // The two radio buttons stand for one boolean key, and choosing the restarting one stores false.
  EXPECT_FALSE(c.stored()->boolForKey("FixedOffset"));

  Panel u = open("Undo");
  ASSERT_TRUE(u.view && u.field(0) && u.slider(0));
  EXPECT_EQ(u.field(0)->text(), "1");
  // Unlike the percent rows, the level is a whole number that field and slider share unscaled.
  EXPECT_EQ(u.slider(0)->value(), 1);
  u.field(0)->selectAll();
  QTest::keyClicks(u.field(0), "4");
  EXPECT_EQ(u.slider(0)->value(), 4);
  auto* adjust = child<QAbstractButton>(u, "LevelAdjust");
  // The click toggles the switch, so it has to start checked for the stored value to end up false.
  ASSERT_TRUE(adjust && adjust->isChecked());
  QTest::mouseClick(adjust, Qt::LeftButton);
  auto stored = u.stored();
  EXPECT_EQ(stored->intForKey("UndoLevel"), 4);
  EXPECT_FALSE(stored->boolForKey("LevelAdjust"));
  EXPECT_TRUE(stored->canDefineMask());
}

TEST(BasicPanels, ControlsSitInsideTheWindowWithoutOverlapping) {
  for (const char* root : {"Color", "AlphaKey", "Replace", "Cloning", "Undo"}) {
    SCOPED_TRACE(root);
    Panel p = open(root);
    testsupport::expectControlsInsideWithoutOverlap(p.view);
  }
}

// Not a check: shows the panels side by side for looking at them on a
// virtual display. Run with --gtest_also_run_disabled_tests.
TEST(BasicPanelShot, DISABLED_ShowPanels) {
  // Holds the panels while they are shown, as the Panel returned by open is gone after each push.
  std::vector<std::shared_ptr<Interface>> panels;
  for (const char* root : {"Color", "AlphaKey", "Replace", "Cloning", "Undo"}) panels.push_back(open(root).panel);
  testsupport::showSideBySide(panels);
  testsupport::keepShowing();
}

}  // namespace
