// The position and size fields over the main layer of a real document.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/HVMeasurementUnit.h"
#include "kit/HVQtControls.h"
#include "raster/UndoHistory.h"
#include "ui/inspectors/GroupObjectInspector.h"
#include "InspectorFixtures.h"

namespace {

// The layer pane's choice: the view's main layer.
class MainLayerFields : public GroupObjectInspector {
 public:
  // The layer is looked up afresh at each call, so one fields object follows changes of view or
  // main layer. With no active view or no main layer the list is empty.
  GroupObjectList selectedTrueObjects() const override {
    DocView* view = activeView();
    auto layer = view ? view->toProcessLayer() : nullptr;
    return layer ? GroupObjectList{layer} : GroupObjectList{};
  }
};

class PositionFields : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    ActiveDocument::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this test the
    // next line could use a view that was never set.
    if (HasFatalFailure()) return;
    layer = view->toProcessLayer();
    ASSERT_TRUE(layer);
    fields.positionBox()->show();
  }
  void TearDown() override {
    // The anchor choice is static and outlives the fixture; putting it back keeps the lower-left
    // case of one test out of the next.
    GroupObjectInspector::setDisplaysAnchor(true);
    ActiveDocument::TearDown();
  }
  // Types a text into a field and leaves it with Return.
  void type(int tag, const QString& text) {
    QLineEdit* field = fields.field(tag);
    field->setFocus();
    // With the old text selected, the typed keys replace it instead of being inserted into it.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  std::shared_ptr<Layer> layer;
  MainLayerFields fields;
};

// The layer's -30 degrees must read as -30 + 360 = 330. Taking away the context then leaves
// nothing selected, which clears and disables the controls.
TEST_F(PositionFields, ShowsTheAngleFromZeroUpTo360) {
  layer->setAngle(-30);
  fields.update();
  EXPECT_NEAR(fields.angleControl()->value(), 330, 1e-6);
  env.context = nullptr;
  fields.update();
  EXPECT_EQ(fields.field(0)->text(), "?");  // a cleared field shows "?"
  EXPECT_FALSE(fields.field(0)->isEnabled());
  EXPECT_FALSE(fields.resetButton()->isEnabled());
}

TEST_F(PositionFields, WidthEditsKeepTheAnchorAndAreOneUndoStep) {
  struct Case {
    bool centre;
  } cases[] = {{true}, {false}};
  // With the centre as anchor the layer grows to both sides; otherwise its lower-left corner stays
  // put. The undo at the end of each round must bring back the starting width in one step, which
  // also gives the second case the same start.
  for (const Case& c : cases) {
    GroupObjectInspector::setDisplaysAnchor(c.centre);
    fields.update();
    fields.autoenable(true);
    // Read before typing, since the edit moves whichever of the two points is not the anchor.
    const QPointF centre = layer->centerPoint(), lowerLeft = layer->lowerLeftPoint();
    const double width = layer->size().width();
    type(2, QString::number(width * 2));
    EXPECT_NEAR(layer->size().width(), width * 2, 1e-6);
    if (c.centre) {
      EXPECT_NEAR(layer->centerPoint().x(), centre.x(), 1e-6);
    } else {
      EXPECT_NEAR(layer->lowerLeftPoint().x(), lowerLeft.x(), 1e-6);
    }
    document->undo();
    EXPECT_NEAR(layer->size().width(), width, 1e-6);
  }
}

TEST_F(PositionFields, AFieldKeepsItsUnit) {
  fields.update();
  fields.autoenable(true);
  type(0, "2 cm");
  // 2 cm is 2 × 72 / 2.54, about 56.69 points: the layer stores points whatever unit was typed.
  EXPECT_NEAR(layer->centerPoint().x(), 2 * 72 / 2.54, 1e-3);
  layer->setCenterPoint({72 / 2.54, layer->centerPoint().y()});  // moved elsewhere: 1 cm
  fields.update();
  // The layer moved without the field being used, so the refresh must convert about 28.35 points
  // back to 1 cm and not fall back to another unit.
  EXPECT_TRUE(fields.field(0)->text().contains("cm")) << fields.field(0)->text().toStdString();
  EXPECT_NEAR(pointsValueFromOutlet(HVQtField(*fields.field(0)), 72), 72 / 2.54, 1e-2);
}

// Scales of 2 and 1 have the mean (2 + 1) / 2 = 1.5, which both axes must get, while a geometric
// mean would give about 1.41. The centre is read after the scaling and turning, so it is the one
// the reset has to keep.
TEST_F(PositionFields, ResetGivesTheMeanScaleAroundTheSameCentre) {
  layer->setTransform(HVAffineTransform::scaleTransform(2, 1));
  layer->setAngle(20);
  const QPointF centre = layer->centerPoint();
  fields.update();
  fields.autoenable(true);
  QTest::mouseClick(fields.resetButton(), Qt::LeftButton);
  EXPECT_NEAR(layer->transform().scaleX(), 1.5, 1e-9);
  EXPECT_NEAR(layer->transform().scaleY(), 1.5, 1e-9);
  EXPECT_NEAR(layer->angle(), 0, 1e-9);
  EXPECT_NEAR(layer->centerPoint().x(), centre.x(), 1e-9);
  EXPECT_NEAR(layer->centerPoint().y(), centre.y(), 1e-9);
}

TEST_F(PositionFields, AnAngleDragIsOneStep) {
  fields.update();
  fields.autoenable(true);
  const int before = document->undoHistory().currentLevel();
  // Two values in a row stand for a drag. The layer follows each at once, but the undo step is
  // closed from the event loop, so the level is compared after events have run.
  fields.angleControl()->setValue(10);
  fields.angleControl()->setValue(20);
  EXPECT_NEAR(layer->angle(), 20, 1e-9);
  QApplication::processEvents();  // the coalesced end of the drag
  EXPECT_EQ(document->undoHistory().currentLevel(), before + 1);
}

}  // namespace
