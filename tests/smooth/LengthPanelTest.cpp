// The length-pair panels of the box blurs, built from their nibs and driven
// through their widgets: showing the data, typing a length with another
// unit, moving a slider, and writing the lengths back with their units.
#include "Smooth/SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "support/ModuleTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// Tests the panel of each box blur through its two rows of a text field and a slider, index 0 for
// the width and 1 for the height. SetUp makes new engine data for the root name given as the
// parameter, takes the panel from it and looks up the widgets by object name, so no test sees
// another's edits. The tests then type or press keys in one widget, read the others, and pass
// values back and forth with modifyDataToReflectSettings and updateToReflectEngineData.
class LengthPanel : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    testsupport::sharedManagerWithBuiltModules();
    data = ActionData::engineDataForRootName(GetParam());
    panel = data->interface();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->inspectorView());
    field[0] = panel->inspectorView()->findChild<QLineEdit*>("field0");
    field[1] = panel->inspectorView()->findChild<QLineEdit*>("field1");
    slider[0] = panel->inspectorView()->findChild<QSlider*>("slider0");
    slider[1] = panel->inspectorView()->findChild<QSlider*>("slider1");
    // A renamed or missing widget stops the test here, before a null pointer can be used.
    for (int r = 0; r < 2; ++r) ASSERT_TRUE(field[r] && slider[r]);
  }

  // Sends one key press per character after selecting the old text, so the first key replaces it.
  // sendEvent delivers at once, so the panel also sees each unfinished text, such as "0." on the
  // way to "0.5 inches".
  static void type(QLineEdit* f, const QString& keys) {
    f->selectAll();
    for (QChar ch : keys) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(f, &press);
    }
  }

  std::shared_ptr<ActionData> data;
  std::shared_ptr<Interface> panel;
  // Plain pointers to widgets found inside the panel's view; they are valid only as long as that
  // view exists.
  QLineEdit* field[2] = {};
  QSlider* slider[2] = {};
};

TEST_P(LengthPanel, ShowsTheDefaultsInPointsWithTheirSliders) {
  const double d = std::string(GetParam()) == "BoxBlur" ? 3.0 : 9.0;
  for (int r = 0; r < 2; ++r) {
    // The expected text is built by HVMeasurementUnit, so number format and unit name are both
    // compared.
    EXPECT_EQ(field[r]->text().toStdString(), HVMeasurementUnit(d, HVMeasurementUnit::point).stringValue());
    EXPECT_EQ(slider[r]->value(), int(d * 100));
  }
}

TEST_P(LengthPanel, ATypedUnitSwitchesTheRowAndTheSliderKeepsIt) {
  type(field[0], "0.5 inches");
  EXPECT_EQ(slider[0]->value(), 50);  // half an inch on the inch scale
  // Moving the slider keeps inches and rounds to the unit's digits.
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  // One step takes the slider from 50 to 51, which is 0.51 on the inch scale; in points the text
  // would have lost its unit.
  QCoreApplication::sendEvent(slider[0], &right);
  const HVMeasurementUnit shown(field[0]->text().toStdString());
  EXPECT_EQ(shown.measurementUnit(), HVMeasurementUnit::inch);
  EXPECT_NEAR(shown.value(), 0.51, 1e-9);
  // The height row is untouched.
  type(field[1], "4 pixels");
  panel->modifyDataToReflectSettings(*data);
  const auto w = smooth::lengthForKey(data.get(), smooth::widthKey);
  const auto h = smooth::lengthForKey(data.get(), smooth::heightKey);
  EXPECT_EQ(w.measurementUnit(), HVMeasurementUnit::inch);
  EXPECT_NEAR(w.value(), 0.51, 1e-9);
  EXPECT_EQ(h.measurementUnit(), HVMeasurementUnit::pixel);
  EXPECT_NEAR(h.value(), 4.0, 1e-9);
  // Shown again from the data, the rows keep their units.
  auto again = ActionData::engineDataForRootName(GetParam());
  // Showing fresh defaults first puts the rows back to points, so the inches found afterwards must
  // come from the data and not from what the widgets still held.
  panel->updateToReflectEngineData(*again);
  panel->updateToReflectEngineData(*data);
  EXPECT_EQ(HVMeasurementUnit(field[0]->text().toStdString()).measurementUnit(), HVMeasurementUnit::inch);
  // 4 pixels on the scale of hundredths.
  EXPECT_EQ(slider[1]->value(), 400);
}

TEST_P(LengthPanel, RowsAreLaidOutWithoutOverlap) {
  QWidget* view = panel->inspectorView();
  QWidget* window = view->window();
  window->adjustSize();
  window->show();
  QCoreApplication::processEvents();
  // Collects the rectangles of the rows already visited. It starts empty and intersects nothing,
  // so the check first counts for the second row.
  QRect taken;
  for (int r = 0; r < 2; ++r) {
    EXPECT_GE(field[r]->width(), 100);
    EXPECT_GE(slider[r]->width(), 150);
    EXPECT_FALSE(field[r]->geometry().intersects(slider[r]->geometry()));
    EXPECT_FALSE(taken.intersects(field[r]->geometry()));
    taken = taken.united(field[r]->geometry()).united(slider[r]->geometry());
  }
  const auto labels = view->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  for (QLabel* label : labels) {
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_FALSE(label->geometry().intersects(field[0]->geometry()));
  }
  EXPECT_LT(field[0]->geometry().bottom(), field[1]->geometry().top());
  window->hide();
}

INSTANTIATE_TEST_SUITE_P(Smooth, LengthPanel, ::testing::Values("BoxBlur", "BoundBlur"));

}  // namespace
