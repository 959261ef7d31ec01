// The preferences panel and the application's settings helpers: the
// helpers against the stored defaults, Set and Revert on the page shown,
// the page and the settings through a restart, the scheduler's pane, and
// the panel's layout.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/AppTestSupport.h"
#include "app/PanelTestSupport.h"
#include "app/shell/Preferences.h"
#include "app/shell/PreferencesDefaults.h"
#include "engine/jobs/Scheduler.h"
#include "kit/HVDefaults.h"
#include "platform/UserDefaults.h"

namespace {

// Controls of one kind each, made as an interface file would make them.
struct Controls {
  // The field starts with text of its own, so a case with an absent key can tell a field left
  // alone, still "keep", from one that was cleared.
  QLineEdit field{"keep"};
  QComboBox popup;
  QButtonGroup matrix;
  QRadioButton first{"first"}, second{"second"};
  QCheckBox button{"switch"};
  Controls() {
    popup.addItems({"zero", "one", "two", "three"});
    popup.setCurrentIndex(0);
    // The tag 2 differs from the current index 0, so the cases can tell the two apart: an absent
    // key must give 2, taken from the tag, while a stored 9, beyond the four items, must give 0.
    popup.setProperty("tag", 2);
    // The ids given here are the tags that the helpers read and store. The first button is
    // checked, so a matrix left alone answers 0 and a stored 1 shows as a change.
    matrix.addButton(&first, 0);
    matrix.addButton(&second, 1);
    first.setChecked(true);
  }
};

// Each case is run as store, act and check on new controls. The cases share the key k, so they
// must not depend on each other or on their order in the table.
TEST(PreferencesDefaults, HelpersReadStoreAndFillControls) {
  struct Case {
    const char* what;
    std::function<void()> store;  // before the control is filled
    std::function<void(Controls&)> act;
    std::function<void(Controls&)> check;
  };
  const Case cases[] = {
      {"absent int leaves the field", [] {}, [](Controls& c) { initIntIn("k", c.field); },
       [](Controls& c) { EXPECT_EQ(c.field.text(), "keep"); }},
      {"a number counts as present", [] { registerInt("k", 7); }, [](Controls& c) { initIntIn("k", c.field); },
       [](Controls& c) { EXPECT_EQ(c.field.text(), "7"); }},
      {"absent pop-up starts at its tag", [] {}, [](Controls& c) { initPopupIn("k", c.popup); },
       [](Controls& c) { EXPECT_EQ(c.popup.currentIndex(), 2); }},
      {"stored pop-up index", [] { registerInt("k", 1); }, [](Controls& c) { initPopupIn("k", c.popup); },
       [](Controls& c) { EXPECT_EQ(c.popup.currentIndex(), 1); }},
      {"pop-up index out of range", [] { registerInt("k", 9); }, [](Controls& c) { initPopupIn("k", c.popup); },
       [](Controls& c) { EXPECT_EQ(c.popup.currentIndex(), 0); }},
      {"absent tag leaves the matrix", [] {}, [](Controls& c) { initTagIn("k", c.matrix); },
       [](Controls& c) { EXPECT_EQ(c.matrix.checkedId(), 0); }},
      {"stored tag", [] { registerInt("k", 1); }, [](Controls& c) { initTagIn("k", c.matrix); },
       [](Controls& c) { EXPECT_EQ(c.matrix.checkedId(), 1); }},
      {"absent bool leaves the switch", [] {}, [](Controls& c) { initBoolIn("k", c.button); },
       [](Controls& c) { EXPECT_FALSE(c.button.isChecked()); }},
      {"stored bool", [] { registerBool("k", true); }, [](Controls& c) { initBoolIn("k", c.button); },
       [](Controls& c) { EXPECT_TRUE(c.button.isChecked()); }},
      {"stored double", [] { registerDouble("k", 2.5); }, [](Controls& c) { initDoubleIn("k", c.field); },
       [](Controls& c) { EXPECT_EQ(c.field.text(), "2.5"); }},
      {"stored string", [] { registerString("k", std::string("text")); }, [](Controls& c) { initStringIn("k", c.field); },
       [](Controls& c) { EXPECT_EQ(c.field.text(), "text"); }},
      {"float round trip",
       [] {},
       [](Controls& c) {
         c.field.setText("0.1");
         // The helper answers with the value parsed from the text in full double precision. What
         // it stores is less exact, as the check below shows.
         EXPECT_EQ(registerDoubleFrom("k", c.field), 0.1);  // the control's own precision
       },
       [](Controls&) {
         // The store keeps a float: 0.1f widened to double is about 0.1000000015, so the value
         // read back differs from 0.1 but equals the cast. A value such as 2.5 has an exact float
         // form and would not show this.
         EXPECT_NE(doubleForKey("k"), 0.1);
         EXPECT_EQ(doubleForKey("k"), static_cast<double>(0.1f));
       }},
      {"values from controls",
       [] {},
       [](Controls& c) {
         // Every control is moved off its starting state first, so a helper that answered with a
         // default or with the initial state would be caught.
         c.popup.setCurrentIndex(3);
         c.second.setChecked(true);
         c.button.setChecked(true);
         c.field.setText("42");
         EXPECT_EQ(registerPopupFrom("p", c.popup), 3);
         EXPECT_EQ(registerTagFrom("t", c.matrix), 1);
         EXPECT_TRUE(registerBoolFrom("b", c.button));
         // The same field is read twice, once as a number and once as text, under two keys, so 42
         // and "42" must both come out of it.
         EXPECT_EQ(registerIntFrom("i", c.field), 42);
         EXPECT_EQ(registerStringFrom("s", c.field), "42");
       },
       [](Controls&) {
         // The values are read back with the plain getters, so the case checks what was stored as
         // well as what the register helpers returned.
         EXPECT_EQ(intForKey("p"), 3);
         EXPECT_EQ(intForKey("t"), 1);
         EXPECT_TRUE(boolForKey("b"));
         EXPECT_EQ(intForKey("i"), 42);
         EXPECT_EQ(stringForKey("s"), "42");
       }},
      {"absent keys read as nothing", [] {}, [](Controls&) {},
       [](Controls&) {
         EXPECT_EQ(intForKey("k"), 0);
         EXPECT_EQ(doubleForKey("k"), 0.0);
         EXPECT_FALSE(boolForKey("k"));
         // Only the string getter can tell an absent key from a stored value. The numbers and the
         // switch read as 0 and false, just as a stored 0 or false would.
         EXPECT_EQ(stringForKey("k"), std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The absent cases hold only if nothing is left of an earlier case, such as the 7 stored under
    // k by the second one. A new key used in the table must be added to this list.
    apptest::freshDefaults({"k", "p", "t", "b", "i", "s"});
    Controls controls;
    c.store();
    c.act(controls);
    c.check(controls);
  }
}

// A settings owner with one field under its key, counting what it is asked.
class FieldClient : public PreferencesClient {
 public:
  // The client keeps the two pointers and copies no text, so key and title must outlive it. The
  // fixture passes string literals.
  FieldClient(const char* key, const char* title) : key_(key), title_(title) { field.setObjectName(key); }
  void registerWithInspector(PreferencesPanel& panel) override {
    // Revert comes first so that a stored value replaces the field's text. The set that follows
    // then stores whatever the field holds, so with nothing stored the field's initial text
    // becomes the setting. Swapped, the initial text would overwrite the stored value.
    revertSettingsInInspector(panel);
    setSettingsFromInspector(panel);
    panel.addInspector(&box, title_, this);
  }
  void revertSettingsInInspector(PreferencesPanel&) override {
    ++reverts;
    initStringIn(key_, field);
  }
  void setSettingsFromInspector(PreferencesPanel&) override {
    ++sets;
    registerStringFrom(key_, field);
  }
  // The box must be declared before the field: the field is built with it as parent, and it is
  // destroyed first and so leaves the box's children. The other way round, the box would try to
  // delete a member.
  QWidget box;
  QLineEdit field{&box};
  int reverts = 0, sets = 0;

 private:
  const char* key_;
  const char* title_;
};

// Registers two pages with the shared preferences object and opens its panel. Other pages may be
// there already, so the tests count positions from first_ and not from 0.
class PreferencesPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::freshDefaults({"prefA", "prefB", "activePrefs"});
    // Counted before the two clients join, so PageA stands at first_ and PageB at first_ + 1.
    first_ = prefs.numberOfPanes();
    // The texts must be set before registering, which stores them: with fresh defaults the revert
    // finds nothing and the set writes "a0" and "b0". That is how prefA has a value although no
    // test presses Set on its page.
    a.field.setText("a0");
    b.field.setText("b0");
    a.registerWithInspector(prefs);
    b.registerWithInspector(prefs);
    prefs.openPanel();
  }
  Preferences& prefs = Preferences::sharedInstance();
  FieldClient a{"prefA", "PageA"}, b{"prefB", "PageB"};
  int first_ = 0;
};

TEST_F(PreferencesPanelTest, SetAndRevertActOnThePageShownOnly) {
  ASSERT_EQ(prefs.numberOfPanes(), first_ + 2);
  prefs.setInspectorIndex(first_);
  a.field.setText("a1");
  // Another page is chosen with the pop-up, as the user does.
  prefs.popup()->setFocus();
  // One press of Down moves the pop-up from first_ to first_ + 1, so the page change is driven by
  // the control itself and not by setInspectorIndex.
  QTest::keyClick(prefs.popup(), Qt::Key_Down);
  ASSERT_EQ(prefs.activeIndex(), first_ + 1);
  EXPECT_EQ(prefs.pages()->currentWidget(), &b.box);
  b.field.setText("b1");
  // Registration has already counted one set, so the test compares with the count before the click
  // and not with zero.
  const int setsBefore = a.sets;
  QTest::mouseClick(prefs.setButton(), Qt::LeftButton);
  EXPECT_EQ(stringForKey("prefB"), "b1");
  EXPECT_EQ(stringForKey("prefA"), "a0");  // the hidden page's edit is not stored
  EXPECT_EQ(a.sets, setsBefore);

  // Both fields now differ from the store, which holds "b1" and "a0". After Revert, a field that
  // still shows its new text was not asked to go back.
  b.field.setText("b2");
  a.field.setText("a2");
  QTest::mouseClick(prefs.revertButton(), Qt::LeftButton);
  EXPECT_EQ(b.field.text(), "b1");
  EXPECT_EQ(a.field.text(), "a2");  // only the page shown goes back

  // Through a restart: the settings and the page shown come back from the file.
  prefs.terminate();
  HVFlushDefaults();
  // A second defaults object is opened on the same path after the flush, so the next two checks
  // see what reached the file and not what the running defaults hold in memory.
  UserDefaults reread(UserDefaults::standardUserDefaults().path());
  EXPECT_EQ(reread.stringForKey("prefB"), "b1");
  EXPECT_EQ(reread.integerForKey("activePrefs"), first_ + 1);
  // Moves away from the stored page first. Without this the index would already be first_ + 1, and
  // finishSetup could do nothing and still pass.
  prefs.setInspectorIndex(0);
  prefs.finishSetup();
  EXPECT_EQ(prefs.activeIndex(), first_ + 1);
  prefs.setInspectorIndex(99);  // out of range: the first page
  EXPECT_EQ(prefs.activeIndex(), 0);
}

TEST_F(PreferencesPanelTest, PanelLaysOutItsControls) {
  QWidget* panel = prefs.panel();
  // Waits until the window is really on the display, because the positions and sizes compared
  // below are settled only once it has been laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  apptest::expectTidy(panel, {prefs.popup(), prefs.pages(), prefs.revertButton(), prefs.setButton()});
  EXPECT_TRUE(prefs.setButton()->isEnabled());
  EXPECT_TRUE(prefs.revertButton()->isEnabled());
  EXPECT_EQ(prefs.setButton()->text(), "Set");
  EXPECT_EQ(prefs.popup()->itemText(first_), "PageA");
  EXPECT_LT(prefs.popup()->y(), prefs.pages()->y());
  EXPECT_LT(prefs.pages()->y(), prefs.setButton()->y());
}

// The scheduler's pane: real controls showing the settings, joining the
// panel only in expert mode.
class PreferencesPanelShim : public PreferencesPanel {
 public:
  explicit PreferencesPanelShim(bool expert) : expert_(expert) {}
  // Records what a client hands over and puts it in no window, so the test can look at the box and
  // the title without the real panel.
  void addInspector(QWidget* box, const std::string& title, PreferencesClient*) override {
    added.push_back({box, title});
  }
  bool isExpertMode() const override { return expert_; }
  std::vector<std::pair<QWidget*, std::string>> added;

 private:
  bool expert_;
};

TEST(SchedulerPreferences, PaneShowsAndStoresTheSettings) {
  apptest::freshDefaults({"refreshRate", "numThreads", "sorting", "progressive", "numScanLines"});
  Scheduler& scheduler = Scheduler::sharedInstance();
  // The two panels differ only in the mode they report. The novice one is registered first and
  // must stay empty; the same scheduler then adds its pane to the expert one.
  PreferencesPanelShim novice(false), expert(true);
  scheduler.registerWithInspector(novice);
  EXPECT_TRUE(novice.added.empty());
  scheduler.registerWithInspector(expert);
  ASSERT_EQ(expert.added.size(), 1u);
  EXPECT_EQ(expert.added[0].second, "SchedPrefs");
  QWidget* box = expert.added[0].first;
  ASSERT_EQ(box, scheduler.settingsBox());

  auto* refresh = box->findChild<QLineEdit*>("refreshRate");
  auto* threads = box->findChild<QLineEdit*>("numThreads");
  auto* rows = box->findChild<QLineEdit*>("numScanLines");
  auto* progressive = box->findChild<QCheckBox*>("progressive");
  auto* byName = box->findChild<QRadioButton*>("sortingName");
  auto* byPool = box->findChild<QRadioButton*>("sortingPool");
  // findChild gives null for a name or type that does not match, so all six are checked together
  // before any is used.
  ASSERT_TRUE(refresh && threads && rows && progressive && byName && byPool);
  // No panel has taken the box in, so the test shows it by itself. The layout check and the mouse
  // clicks need it on the display.
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  apptest::expectTidy(box, {refresh, threads, progressive, rows});
  // The initial values, stored at registration.
  EXPECT_EQ(refresh->text(), "1");
  EXPECT_EQ(threads->text(), "2");
  EXPECT_TRUE(byPool->isChecked());
  EXPECT_TRUE(progressive->isChecked());
  EXPECT_EQ(rows->text(), "16");
  EXPECT_TRUE(rows->isEnabled());

  // The user edits the pane; the switch governs the row field at once.
  QTest::mouseClick(progressive, Qt::LeftButton);
  EXPECT_FALSE(rows->isEnabled());
  QTest::mouseClick(byName, Qt::LeftButton);
  // Selecting the old text makes the typed keys replace it. Without this the digits would be added
  // to the "1" already there.
  refresh->selectAll();
  QTest::keyClicks(refresh, "0.2");
  threads->selectAll();
  QTest::keyClicks(threads, "4");
  // The pane's edits are taken over in this call: 0.2 lies below the smallest rate, so 0.5 goes
  // both into the store and back into the field.
  scheduler.setSettingsFromInspector(expert);
  EXPECT_EQ(refresh->text(), "0.5");  // raised to the minimum, shown
  EXPECT_EQ(doubleForKey("refreshRate"), 0.5);
  EXPECT_EQ(intForKey("numThreads"), 4);
  EXPECT_EQ(intForKey("sorting"), 1);
  EXPECT_FALSE(boolForKey("progressive"));
  EXPECT_EQ(scheduler.sortingTag(), 1);
  EXPECT_FALSE(scheduler.isProgressive());

  // Revert brings the stored values back into the controls.
  threads->selectAll();
  QTest::keyClicks(threads, "9");
  QTest::mouseClick(progressive, Qt::LeftButton);
  // Since the last store the thread field was changed to 9 and the switch clicked on again, so the
  // revert has to change both. The row field must follow the restored switch too, although nobody
  // clicks it this time.
  scheduler.revertSettingsInInspector(expert);
  EXPECT_EQ(threads->text(), "4");
  EXPECT_FALSE(progressive->isChecked());
  EXPECT_FALSE(rows->isEnabled());
  // The box belongs to the shared scheduler and lives on after the test, so it is taken off the
  // display here.
  box->hide();
}

}  // namespace
