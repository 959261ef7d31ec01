// The panels of the Edge filters beside the convolution, built from their
// nibs and driven through their widgets with key events: each shows its
// defaults, typing moves the row's slider, sliding rewrites the field, the
// radios and switches write their tags and states back, and every panel's
// rows, radios and switches sit in the window without overlapping.
#include "Edge/EdgeParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "support/RowsPanel.h"
#include "support/ModuleTestSupport.h"
#include "support/PanelLayout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using rowspanel::Panel;

Panel open(const std::string& root) {
  testsupport::sharedManagerWithBuiltModules();
  Panel p;
  p.data = ActionData::engineDataForRootName(root);
  p.panel = p.data->interface();
  EXPECT_TRUE(p.panel) << root;
  if (p.panel) p.view = p.panel->inspectorView();
  EXPECT_TRUE(p.view) << root;
  return p;
}

void type(QLineEdit* f, const QString& keys) {
  f->selectAll();
  QTest::keyClicks(f, keys);
}

TEST(EdgePanels, ShowTheirDefaultsInTheirRows) {
  struct Case {
    const char* root;
    std::vector<std::pair<QString, int>> rows;  // field text, slider position
  } const kCases[] = {
      {"Sharp", {{"75.0", 750}, {"2.0", 20}, {"20.0", 200}}},
      {"GaussianSharp", {{"2.0", 20}, {"20.0", 200}, {"0.75", 75}}},
      {"Dilation", {{"3.0 points", 300}, {"3.0 points", 300}, {"0.0", 0}}},
      {"Sobel", {{"3.0 points", 300}, {"100.0", 1000}}},
      {"Extremum", {{"3.0 points", 300}, {"3.0 points", 300}}},
      {"Span", {{"3.0 points", 300}}},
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
    EXPECT_FALSE(p.field(int(k.rows.size()))) << "one row per number";
  }
}

TEST(EdgePanels, TypingAndSlidingKeepFieldAndSliderTogether) {
  Panel p = open("Sharp");
  ASSERT_TRUE(p.view);
  type(p.field(0), "150");
  EXPECT_EQ(p.slider(0)->value(), 1500);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(p.slider(1), &right);
  EXPECT_EQ(p.field(1)->text(), "2.1");
  auto out = std::static_pointer_cast<ActionData>(p.data->copy());
  p.panel->modifyDataToReflectSettings(*out);
  EXPECT_DOUBLE_EQ(out->doubleForKey(edge::sharp::strengthKey), 1.5);
  EXPECT_DOUBLE_EQ(out->doubleForKey(edge::noiseLevelKey), 0.021);

  // A length row takes any unit and writes it back with it.
  Panel d = open("Dilation");
  type(d.field(0), "0.1 inches");
  EXPECT_EQ(d.slider(0)->value(), 10);
  d.panel->modifyDataToReflectSettings(*d.data);
  EXPECT_NEAR(HVMeasurementUnit(d.data->objectForKey(edge::widthKey).asString()).valueInUnit(HVMeasurementUnit::point),
              7.2, 1e-9);

  // σ updates the kernel width beside it.
  Panel g = open("GaussianSharp");
  auto* size = g.view->findChild<QLabel*>("sizeField");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->text(), "Width: 2.9 points");
  type(g.field(2), "2");
  EXPECT_EQ(size->text(), "Width: 7.8 points");
}

TEST(EdgePanels, RadiosAndSwitchesStoreTheirTagsAndStates) {
  Panel p = open("Erosion");
  ASSERT_TRUE(p.view);
  auto* ellipse = p.view->findChild<QRadioButton*>("ShapeType2");
  auto* diamond = p.view->findChild<QRadioButton*>("ShapeType3");
  auto* slow = p.view->findChild<QRadioButton*>("SlopeType2");
  auto* alpha = p.view->findChild<QCheckBox*>(QString::fromStdString(edge::dilation::alphaKey));
  ASSERT_TRUE(ellipse && diamond && slow && alpha);
  EXPECT_TRUE(ellipse->isChecked());
  QTest::mouseClick(diamond, Qt::LeftButton);
  QTest::mouseClick(slow, Qt::LeftButton);
  QTest::mouseClick(alpha, Qt::LeftButton);
  p.panel->modifyDataToReflectSettings(*p.data);
  EXPECT_EQ(p.data->intForKey(edge::dilation::shapeTypeKey), 3);
  EXPECT_EQ(p.data->intForKey(edge::dilation::slopeTypeKey), 2);
  EXPECT_TRUE(p.data->boolForKey(edge::dilation::alphaKey));
  // Shown again from data.
  p.data->setInt(0, edge::dilation::shapeTypeKey);
  p.panel->updateToReflectEngineData(*p.data);
  EXPECT_TRUE(p.view->findChild<QRadioButton*>("ShapeType0")->isChecked());
}

TEST(EdgePanels, ControlsSitInsideTheWindowWithoutOverlapping) {
  for (const char* root : {"Sharp", "GaussianSharp", "Dilation", "Sobel", "Extremum", "Span"}) {
    SCOPED_TRACE(root);
    Panel p = open(root);
    testsupport::expectControlsInsideWithoutOverlap(p.view);
  }
}

}  // namespace
