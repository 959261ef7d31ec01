// The panels of the median, anti-banding, dedither and deinterlace, built
// from their nibs and driven with key and mouse events: their defaults,
// the integer and percent rows, the dedither's own defaults and the
// deinterlace radio's tags; and their controls inside the window.
#include "Smooth/SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "support/RowsPanel.h"
#include "support/ModuleTestSupport.h"
#include "support/PanelLayout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using rowspanel::Panel;

// Modules load first, since the data is looked up by root name straight after. The data is
// dereferenced unchecked, so root must name a known one; without an interface the view is never
// set, hence the view assertions in the tests.
Panel open(const std::string& root) {
  testsupport::sharedManagerWithBuiltModules();
  Panel p;
  p.data = ActionData::engineDataForRootName(root);
  p.panel = p.data->interface();
  if (p.panel) p.view = p.panel->inspectorView();
  return p;
}

TEST(SmoothRowsPanels, ShowTheirDefaults) {
  // Row order is the index given to field() and slider(). Fractional rows keep hundredths on the
  // slider, so "3.0 points" pairs with 300 and "0.50" with 50, while the Median's integer row
  // pairs "1" with 1.
  struct Case {
    const char* root;
    std::vector<std::pair<QString, int>> rows;
  } const kCases[] = {
      {"Median", {{"3.0 points", 300}, {"3.0 points", 300}, {"1", 1}}},
      {"AntiBanding", {{"15.0 points", 1500}, {"0.50", 50}}},
      {"Dedither", {{"4.0 points", 400}, {"4.00", 400}}},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.root);
    Panel p = open(k.root);
    ASSERT_TRUE(p.view);
    for (int r = 0; r < int(k.rows.size()); ++r) {
      ASSERT_TRUE(p.field(r) && p.slider(r)) << r;
      EXPECT_EQ(p.field(r)->text(), k.rows[size_t(r)].first) << r;
      EXPECT_EQ(p.slider(r)->value(), k.rows[size_t(r)].second) << r;
    }
  }
}

TEST(SmoothRowsPanels, IntegerAndPercentRowsWriteBackWhatTheyShow) {
  Panel m = open("Median");
  ASSERT_TRUE(m.view);
  // Selecting the old text makes the typed 7 replace the default "1" instead of joining it.
  m.field(2)->selectAll();
  QTest::keyClicks(m.field(2), "7");
  EXPECT_EQ(m.slider(2)->value(), 7);
  m.panel->modifyDataToReflectSettings(*m.data);
  EXPECT_EQ(m.data->intForKey(smooth::median::centerWeightKey), 7);

  Panel a = open("AntiBanding");
  ASSERT_TRUE(a.view);
  QTest::keyClick(a.slider(1), Qt::Key_Right);
  // One key step takes the slider from 50 to 51, shown as 0.51 percent; the data holds the
  // fraction, 0.51 / 100 = 0.0051.
  EXPECT_EQ(a.field(1)->text(), "0.51");
  a.panel->modifyDataToReflectSettings(*a.data);
  EXPECT_DOUBLE_EQ(a.data->doubleForKey(smooth::antibanding::levelKey), 0.0051);
}

TEST(SmoothRowsPanels, DeinterlaceStoresTheCheckedRowsTag) {
  Panel p = open("Deinterlace");
  ASSERT_TRUE(p.view);
  auto* even = p.view->findChild<QRadioButton*>("OddLines0");
  auto* odd = p.view->findChild<QRadioButton*>("OddLines1");
  ASSERT_TRUE(even && odd);
  // Odd is the default, so the click on even below is a real change that must store false.
  EXPECT_TRUE(odd->isChecked());
  QTest::mouseClick(even, Qt::LeftButton);
  p.panel->modifyDataToReflectSettings(*p.data);
  EXPECT_FALSE(p.data->boolForKey(smooth::deinterlace::oddLinesKey));
  // Now the other way, data to panel: even is still checked here, so odd can only come back
  // through the update.
  p.data->setBool(true, smooth::deinterlace::oddLinesKey);
  p.panel->updateToReflectEngineData(*p.data);
  EXPECT_TRUE(odd->isChecked());
}

TEST(SmoothRowsPanels, ControlsSitInsideTheWindowWithoutOverlapping) {
  for (const char* root : {"Median", "AntiBanding", "Dedither", "Deinterlace"}) {
    SCOPED_TRACE(root);
    Panel p = open(root);
    testsupport::expectControlsInsideWithoutOverlap(p.view);
  }
}

}  // namespace
