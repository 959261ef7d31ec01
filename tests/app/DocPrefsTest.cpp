// The document preferences: the pages each mode shows, the initial values
// stored at the first launch and answered from then on, and every applied
// setting reaching the class it belongs to.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/shell/DocPrefs.h"
#include "document/selections/Marquee.h"
#include "kit/HVColor.h"
#include "kit/HVDefaults.h"
#include "platform/UserDefaults.h"
#include "ui/widgets/HVColorWell.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"

namespace {

// Drives the shared DocPrefs through a panel that merely records page titles, and looks at each
// setting in the controls, in UserDefaults and in the accessors or class flags. Values go from the
// controls to UserDefaults when a key is missing or the settings are applied, and come back into
// the controls on registering or reverting. The tests share one DocPrefs object and one set of
// defaults, so SetUp has to clear the stored keys before a test registers its panel.
struct Panel : PreferencesPanel {
  explicit Panel(bool expert) : expert(expert) {}
  void addInspector(QWidget*, const std::string& title, PreferencesClient*) override { titles.push_back(title); }
  bool isExpertMode() const override { return expert; }
  bool expert;
  std::vector<std::string> titles;
};

class DocPrefsTest : public ::testing::Test {
 protected:
  // A key that is present counts as a stored choice and wins over its control, so these are
  // removed to bring back the state of a first launch.
  void SetUp() override {
    HVInitDefaults();
    for (const char* key : {"rulerUnit", "maxUndoMem", "minUndo", "maxUndo", "bWrap", "resampling", "rightMouse",
                            "toolSync", "defCanvasColor-1", "defCanvasColor-2", "showRulers", "dragReplaces"})
      UserDefaults::standardUserDefaults().removeObjectForKey(key);
  }
  void TearDown() override { HVSetDefaults(nullptr); }
  // One object serves all the tests, so its controls may still hold what an earlier test put
  // there.
  DocPrefs& prefs = DocPrefs::sharedInstance();
};

TEST_F(DocPrefsTest, NoviceSeesTwoPagesAndExpertFiveWhileAllSettingsApply) {
  Panel novice(false), expert(true);
  prefs.registerWithInspector(novice);
  EXPECT_EQ(novice.titles, (std::vector<std::string>{"DocPrefs", "UndoPrefs"}));
  // The expert pages' settings were applied and stored all the same.
  EXPECT_TRUE(UserDefaults::standardUserDefaults().hasKey("bWrap"));
  // SetUp removed both keys, so finding them proves that registering stored them.
  EXPECT_TRUE(UserDefaults::standardUserDefaults().hasKey("toolSync"));
  prefs.registerWithInspector(expert);
  EXPECT_EQ(expert.titles,
            (std::vector<std::string>{"DocPrefs", "UndoPrefs", "LayerPrefs", "DragPrefs", "BitPrefs"}));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(prefs.page(i)) << i;
  EXPECT_TRUE(prefs.memory()->text().contains(QRegularExpression("[0-9]")));  // the machine's memory
}

TEST_F(DocPrefsTest, FirstLaunchStoresTheInitialValuesAndAccessorsAnswerThem) {
  Panel panel(false);
  // With no stored key the control supplies the initial value: 64 megabytes typed here are
  // answered as 64 << 20 = 67108864 bytes.
  prefs.fieldNamed("maxUndoMem")->setText("64");
  prefs.registerWithInspector(panel);
  EXPECT_EQ(prefs.maxUndoMemory(), int64_t(64) << 20);
  EXPECT_EQ(prefs.defaultMeasurementUnit(), 2);  // points
  // Compared with the field itself, as this test doesn't set the number it holds.
  EXPECT_EQ(prefs.minUndoLevels(), prefs.fieldNamed("minUndo")->text().toInt());
  EXPECT_FALSE(prefs.rightMouseDrags());
  // A stored choice comes back into the controls, then out to the accessors.
  UserDefaults::standardUserDefaults().setInteger(1, "rightMouse");
  // The popup index is the stored number, so 3 must come back both as the current index and from
  // the accessor.
  UserDefaults::standardUserDefaults().setInteger(3, "resampling");
  UserDefaults::standardUserDefaults().setInteger(0, "rulerUnit");
  prefs.registerWithInspector(panel);
  EXPECT_TRUE(prefs.rightMouseDrags());
  EXPECT_EQ(prefs.popupNamed("resampling")->currentIndex(), 3);
  EXPECT_EQ(prefs.resampling(), 3);
  EXPECT_EQ(prefs.defaultMeasurementUnit(), 0);
}

TEST_F(DocPrefsTest, ApplyingPushesEveryFlagToItsClass) {
  Panel panel(true);
  prefs.registerWithInspector(panel);
  const struct {
    const char* key;
    bool (*flag)();
  } switches[] = {
      {"interpolateDisplay", &DocView::interpolatesByDefault}, {"dynScrollers", &DocView::hasDynamicScrollers},
      {"dragReplaces", &BitmapView::dragReplacesMarquee},      {"dragTransparent", &BitmapView::dragTransparent},
      {"toolSync", &DocView::synchronizesTools},               {"hideOnDeact", &DocView::hidesOnDeactivate},
      {"obviousMode", &DocView::obviousMode},                  {"showRulers", &BitmapScroll::hasRulersByDefault},
  };
  // On, off, on: whatever a flag was at the start, both directions of change are seen.
  for (bool on : {true, false, true}) {
    for (const auto& s : switches) prefs.switchNamed(s.key)->setChecked(on);
    // The button's id is the mode, 2 or 1, so this setting changes along with the switches.
    prefs.matrixNamed("outlineMode")->button(on ? 2 : 1)->setChecked(true);
    prefs.switchNamed("bitmapAnts")->setChecked(on);
    prefs.setSettingsFromInspector(panel);
    for (const auto& s : switches) {
      EXPECT_EQ(s.flag(), on) << s.key;
      EXPECT_EQ(UserDefaults::standardUserDefaults().boolForKey(s.key), on) << s.key;
    }
    EXPECT_EQ(DocView::outlineMode(), on ? 2 : 1);
  }
  // The canvas colours are stored as key strings and come back.
  const Color red = Color::calibratedRGB(1, 0, 0, 1);
  prefs.canvasColor(1)->setColor(red);
  prefs.setSettingsFromInspector(panel);
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("defCanvasColor-1"), keyString(red));
  // White is put in the well but not applied, so the red seen after reverting can only have come
  // from the stored string.
  prefs.canvasColor(1)->setColor(Color::whiteColor());
  prefs.revertSettingsInInspector(panel);
  EXPECT_EQ(keyString(prefs.canvasColor(1)->color()), keyString(red));
}

}  // namespace
