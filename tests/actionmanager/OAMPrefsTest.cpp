// The action-manager preferences: stored settings applied at registration
// in both modes, the first launch's set list, the browser font texts and
// the abbreviation of names in the browser's cells.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>

#include "ActionManagerTestSupport.h"
#include "actionmanager/AMBrowser.h"
#include "actionmanager/OAMPrefs.h"
#include "app/shell/Orvella3.h"
#include "app/watch/HVDirListBrowser.h"
#include "kit/StringPaths.h"
#include "kit/HVDefaults.h"
#include "platform/UserDefaults.h"

using namespace amtest;

namespace {

// Records the pages it is offered instead of showing them. It does not own the boxes, which stay
// with the preferences object.
struct FakePanel : PreferencesPanel {
  explicit FakePanel(bool expert) : expert(expert) {}
  void addInspector(QWidget* box, const std::string& title, PreferencesClient*) override {
    pages.push_back({box, title});
  }
  // Fixed for each panel, so one test can register the same preferences in both modes.
  bool isExpertMode() const override { return expert; }
  bool expert;
  std::vector<std::pair<QWidget*, std::string>> pages;
};

// The stored settings, the static flags and the shared preferences object outlive a single test,
// so they are reset both before and after each one.
struct Prefs : ::testing::Test {
  void SetUp() override {
    HVInitDefaults();
    // With the keys removed the preferences see no stored choice, which is the situation of a
    // first launch.
    for (const char* key : {"AutoloadOams", "nestedCreate", "abbreviateMode", "previewMode3", "fontName", "copySelector"})
      UserDefaults::standardUserDefaults().removeObjectForKey(key);
  }
  void TearDown() override {
    // Removing the keys does not touch flags that an earlier registration has already applied, so
    // those are put back separately below.
    SetUp();
    ActionManager::setCreatesNested(true);
    AMBrowser::setAbbreviatesByDeletingPrefix(true);
    OAMPrefs::sharedInstance()->copySelector()->button(0)->setChecked(true);
  }
};

TEST_F(Prefs, FirstLaunchStoresTheBasicSetAndStoredSettingsApplyInBothModes) {
  OAMPrefs* prefs = OAMPrefs::sharedInstance();
  FakePanel plain(false);
  // Outside expert mode no page is added, but registration still has to store the starting set.
  prefs->registerWithInspector(plain);
  EXPECT_TRUE(plain.pages.empty());
  const std::string basic = Orvella3::cataloguePath() + "/Basic.omx3";
  ASSERT_EQ(prefs->autolaunchOAMs().size(), 1u);
  // The path may be stored with a tilde for the home folder, so it is expanded before the
  // comparison.
  EXPECT_EQ(stringByExpandingTildeInPath(prefs->autolaunchOAMs().front()), basic);

  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setBool(false, "nestedCreate");
  defaults.setInteger(1, "abbreviateMode");
  defaults.setInteger(3, "copySelector");
  defaults.setInteger(1, "previewMode3");
  // Registering again is what carries the stored values into the static flags. Mode 1 of the
  // abbreviation switches the deleting of prefixes off.
  prefs->registerWithInspector(plain);
  EXPECT_FALSE(ActionManager::createsNested());
  EXPECT_FALSE(AMBrowser::abbreviatesByDeletingPrefix());
  EXPECT_EQ(prefs->actionMerge(), 3);
  EXPECT_TRUE(prefs->showsPreview());
  EXPECT_TRUE(prefs->useCurrentPreview());
  // No registration follows this change, so the two preview queries have to read the stored value
  // at each call.
  defaults.setInteger(2, "previewMode3");
  EXPECT_TRUE(prefs->showsPreview());
  EXPECT_FALSE(prefs->useCurrentPreview());
  defaults.setInteger(0, "previewMode3");
  EXPECT_FALSE(prefs->showsPreview());

  FakePanel expert(true);
  prefs->registerWithInspector(expert);
  ASSERT_EQ(expert.pages.size(), 1u);
  EXPECT_EQ(expert.pages.front().first, prefs->insBox());
  // The control stores what was loaded into it.
  prefs->nestedCreate()->setChecked(true);
  // Ticking the box changes nothing by itself. This call writes the control's state to the
  // defaults and to the flag in one go.
  prefs->setSettingsFromInspector(expert);
  EXPECT_TRUE(defaults.boolForKey("nestedCreate"));
  EXPECT_TRUE(ActionManager::createsNested());
}

// The preview pop-up's item, applied through the pane, is what the stored
// "previewMode3" and the preview queries answer.
TEST_F(Prefs, ThePreviewPopUpIsStoredByThePanesApply) {
  OAMPrefs* prefs = OAMPrefs::sharedInstance();
  FakePanel expert(true);
  prefs->registerWithInspector(expert);
  // Each case differs from the one before it, so an apply that did nothing would be noticed. Item
  // 0 shows no preview, 1 uses the current layer and 2 shows a preview without it.
  const struct {
    int item;
    bool shows, usesCurrentLayer;
  } cases[] = {{2, true, false}, {0, false, false}, {1, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    QComboBox* popup = prefs->previewMode();
    // Home goes to the first item, so the number of Down presses equals the wanted index whatever
    // was chosen before.
    QTest::keyClick(popup, Qt::Key_Home);
    for (int i = 0; i < c.item; ++i) QTest::keyClick(popup, Qt::Key_Down);
    // Separates a failure of the keyboard steps from one of the apply that follows.
    ASSERT_EQ(popup->currentIndex(), c.item);
    prefs->setSettingsFromInspector(expert);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("previewMode3"), c.item);
    EXPECT_EQ(prefs->showsPreview(), c.shows);
    EXPECT_EQ(prefs->useCurrentPreview(), c.usesCurrentLayer);
  }
}

TEST_F(Prefs, FontTexts) {
  // A family without a blank, so that the name alone is a whole text.
  QString family;
  // The last suitable family wins. Which one it is does not matter, as long as the one blank in
  // the text is the one in front of the size.
  for (const QString& f : QFontDatabase::families())
    if (!f.contains(' ')) family = f;
  if (family.isEmpty()) GTEST_SKIP() << "no font family without a blank";
  const std::string name = family.toStdString();
  auto nine = OAMPrefs::fontWithFullName(name + " 9");
  ASSERT_TRUE(nine);
  EXPECT_EQ(nine->family(), family);
  EXPECT_EQ(nine->pointSizeF(), 9.0);
  // A text without a size falls back to 12 points, while no text at all gives the base font at 10
  // points, as checked further down.
  auto alone = OAMPrefs::fontWithFullName(name);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->pointSizeF(), 12.0);
  // An unknown family gives no font even though the size is readable, so callers must check the
  // result.
  EXPECT_FALSE(OAMPrefs::fontWithFullName(std::string("NoSuchFontAnywhere 9")));
  auto base = OAMPrefs::fontWithFullName(std::nullopt);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->pointSizeF(), 10.0);
}

// The measuring function is passed in, so the results do not depend on the fonts of the machine.
TEST(BrowserCell, AbbreviatesFromTheFrontWithAFakeWidth) {
  // Each character is 10 wide; the room is width - 2 * branch.
  auto measure = [](const QString& s) { return 10.0 * s.size(); };
  // The text must be narrower than the room, not equal to it. For Gaussian at width 80 with a
  // branch of 5 the room is 70: the whole name takes 80, ..ssian takes exactly 70 and is refused,
  // and ..sian takes 60 and is shown.
  struct Case {
    const char* name;
    double width;
    const char* shown;
  } cases[] = {
      {"Soft", 100, "Soft"},          // fits
      {"Gaussian", 80, "..sian"},     // room 70: the first candidate narrower
      {"Gaussian", 90, "..ssian"},    // room 80: the whole name is 80, not less
      {"Gaussian", 20, ".."},         // nothing fits
      {"", 20, ".."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AMBrowser::abbreviatedName(c.name, c.width, 5, measure).toStdString(), c.shown) << c.name << " " << c.width;
}

}  // namespace
