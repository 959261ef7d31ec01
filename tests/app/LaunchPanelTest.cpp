// The launch and info panels: the step arithmetic the launch relies on,
// the lines each panel shows, and their layout.
#include <QTest>
#include <gtest/gtest.h>

#include "app/PanelTestSupport.h"
#include "app/shell/HVAppInfo.h"
#include "app/shell/HVLauncher.h"
#include "app/shell/HVShadowTextView.h"
#include "app/shell/Orvella3.h"
#include "ui/widgets/HVProgressBar.h"

namespace {

TEST(LaunchPanel, CountsStepsAsAnnounced) {
  HVLauncher& launcher = HVLauncher::sharedInstance();
  for (int announced : {0, -4}) {
    // A total of zero or less is raised to 1, so the division behind the progress value has a
    // positive divisor.
    launcher.setWillHaveSteps(announced);
    EXPECT_EQ(launcher.steps(), 1) << announced;
    EXPECT_EQ(launcher.step(), 0);
  }
  launcher.setWillHaveSteps(13);
  launcher.nextStepWithTitle("First");
  EXPECT_DOUBLE_EQ(launcher.progressValue(), 1.0 / 13.0);
  EXPECT_EQ(launcher.comment()->title(), "First");
  // With the titled step before them these make 15 steps against the 13 announced.
  for (int i = 0; i < 14; ++i) launcher.nextStep();
  EXPECT_DOUBLE_EQ(launcher.progressValue(), 15.0 / 13.0);  // not clamped
  // The reset clears the steps taken but keeps the total, so the next step gives 1/13 again.
  launcher.resetSteps();
  launcher.nextStep();
  EXPECT_DOUBLE_EQ(launcher.progressValue(), 1.0 / 13.0);
}

TEST(LaunchPanel, ShowsItsLinesInsideThePanel) {
  HVLauncher& launcher = HVLauncher::sharedInstance();
  launcher.setWillHaveSteps(13);
  launcher.showPanel();
  launcher.nextStepWithTitle("Checking the library folders...");
  QWidget* panel = launcher.panel();
  ASSERT_TRUE(panel && panel->isVisible());
  apptest::expectTidy(panel, {launcher.version(), launcher.comment(), launcher.progress(), launcher.url()});
  EXPECT_EQ(launcher.version()->title().toStdString(), launcher.localizedString("AppVersion"));
  EXPECT_EQ(launcher.version()->alignment(), 1);
  EXPECT_EQ(launcher.url()->alignment(), 2);
  EXPECT_EQ(launcher.url()->title(), HVLauncher::webAddress());
  EXPECT_EQ(launcher.comment()->font().pointSize(), 14);
  EXPECT_TRUE(launcher.comment()->font().bold());
  EXPECT_EQ(launcher.version()->font().pointSize(), 12);
  // Each line fits its text.
  for (HVShadowTextView* line : {launcher.version(), launcher.comment(), launcher.url()})
    EXPECT_LE(line->sizeHint().width(), line->width()) << line->objectName().toStdString();
  EXPECT_LT(launcher.comment()->y(), launcher.progress()->y());
  launcher.closePanel();
  EXPECT_FALSE(panel->isVisible());
}

TEST(InfoPanel, ShowsTheVersionAndBuildDate) {
  HVAppInfo& info = HVAppInfo::sharedInstance();
  info.showPanel();
  info.date()->setTitle("");  // an earlier test may have given the info command
  EXPECT_TRUE(info.panel()->windowFlags() & Qt::WindowStaysOnTopHint);

  Orvella3::application()->copyright();  // the info command
  const QString date = info.date()->title();
  EXPECT_TRUE(date.startsWith("Version 3.0 of ")) << date.toStdString();
  // The prefix is 15 characters long, so mid(15) leaves just the date. The C locale reads English
  // day and month names whatever the machine's language.
  const QDate built = QLocale::c().toDate(date.mid(15), "ddd MMM d yyyy");
  EXPECT_TRUE(built.isValid()) << date.toStdString();
  apptest::expectTidy(info.panel(), {info.date(), info.url()});
  EXPECT_LE(info.date()->sizeHint().width(), info.date()->width());
  info.panel()->close();
}

}  // namespace
