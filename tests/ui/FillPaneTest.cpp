// The fill pane: a dragged knob shows its truncated value and reaches the
// fill tool, the tolerances are stored as they change and come back in a
// new pane, and its layout.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <cmath>

#include "kit/HVDefaults.h"
#include "ui/inspectors/FillInspector.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/tools/ToolEvents.h"
#include "ui/widgets/HVMinMaxSlider.h"

namespace {

class FillPane : public ::testing::Test {
 protected:
  void SetUp() override {
    HVInitDefaults();  // as the launch does
    pane.box()->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    pane.box()->hide();
    HVSetDefaults(nullptr);
  }
  FillInspector pane;
};

TEST_F(FillPane, DraggedKnobsShowTruncatedValuesAndReachTheFillTool) {
  HVMinMaxSlider* hue = pane.slider(FillInspector::kHue);
  HVMinMaxSlider* alpha = pane.slider(FillInspector::kAlpha);
  const int y = hue->height() / 2;
  // Drag the upper knob of the hue slider from the right end inwards, and
  // the alpha slider's lower knob from the left end.
  QTest::mousePress(hue, Qt::LeftButton, {}, QPoint(hue->width() - 2, y));
  QTest::mouseMove(hue, QPoint(hue->width() * 2 / 3 + 1, y));
  QTest::mouseRelease(hue, Qt::LeftButton, {}, QPoint(hue->width() * 2 / 3 + 1, y));
  QTest::mousePress(alpha, Qt::LeftButton, {}, QPoint(1, y));
  QTest::mouseMove(alpha, QPoint(alpha->width() / 5 + 1, y));
  QTest::mouseRelease(alpha, Qt::LeftButton, {}, QPoint(alpha->width() / 5 + 1, y));
  for (int c : {FillInspector::kHue, FillInspector::kAlpha}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(pane.minField(c)->text().toInt(), static_cast<int>(std::trunc(pane.slider(c)->minValue())));
    EXPECT_EQ(pane.maxField(c)->text().toInt(), static_cast<int>(std::trunc(pane.slider(c)->maxValue())));
  }
  EXPECT_LT(hue->maxValue(), 90);
  EXPECT_GT(alpha->minValue(), 5);
  const ToolEvents::FillTolerances t = ToolEvents::fillTolerances();
  EXPECT_DOUBLE_EQ(t.hueZero, pane.maxField(FillInspector::kHue)->text().toInt() / 100.0);
  EXPECT_DOUBLE_EQ(t.alphaFull, pane.minField(FillInspector::kAlpha)->text().toInt() / 100.0);
  EXPECT_DOUBLE_EQ(t.hueZero, pane.maxTolerance(FillInspector::kHue));
  // Stored at once: a new pane registered later shows the same.
  FillInspector fresh;
  InspectorSynchronizer sync;
  fresh.registerWithInspector(&sync);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(fresh.minField(c)->text(), pane.minField(c)->text()) << c;
    EXPECT_EQ(fresh.maxField(c)->text(), pane.maxField(c)->text()) << c;
    EXPECT_NEAR(fresh.slider(c)->maxValue(), pane.maxField(c)->text().toInt(), 1.0) << c;
  }
}

TEST_F(FillPane, LayoutStacksFourSlidersWithTheirFields) {
  EXPECT_LE(pane.box()->minimumSizeHint().width(), 260);
  for (int c = 0; c < 4; ++c) {
    const QRect slider = pane.slider(c)->geometry();
    EXPECT_GE(slider.width(), 100) << c;
    EXPECT_FALSE(slider.intersects(pane.minField(c)->geometry())) << c;
    EXPECT_FALSE(slider.intersects(pane.maxField(c)->geometry())) << c;
    if (c > 0) {
      EXPECT_LE(pane.slider(c - 1)->geometry().bottom(), slider.top()) << c;
    }
  }
}

}  // namespace
