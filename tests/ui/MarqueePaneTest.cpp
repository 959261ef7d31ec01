// The marquee pane: the sub-pane a selection shows, the star rule, the
// readout of a single marquee, the style new marquees get, and its layout.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include "document/selections/BezierMarquee.h"
#include "document/selections/TextMarquee.h"
#include "ui/inspectors/MarqueeInspector.h"
#include "InspectorFixtures.h"

namespace {

// Drives the marquee pane in both directions: a selection decides which sub-pane and values it
// shows, and its controls restyle the selected marquees or set the style for new ones. The fixture
// opens a document and activates the pane; a test then builds marquees and passes them to select,
// which puts them into the document, selects them in the view and refreshes the pane. Edits go
// through typed fields and clicks, and the results are read from the marquee objects, which the
// tests still share with the document.
class MarqueePane : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    ActiveDocument::SetUp();
    pane.box()->show();
    pane.activate();
  }
  void TearDown() override {
    pane.deactivate();
    pane.box()->hide();
    ActiveDocument::TearDown();
  }
  // The marquees must belong to the document before the view can select them, and the pane is
  // refreshed last so that it reads the finished selection.
  void select(const GroupObjectList& marquees) {
    for (const auto& m : marquees) document->addMarquee(std::dynamic_pointer_cast<Marquee>(m));
    view->selectLayers(marquees);
    pane.update();
  }
  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  static std::shared_ptr<BezierMarquee> rounded(double radius) {
    return BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(10, 10), radius);
  }
  MarqueeInspector pane;
};

TEST_F(MarqueePane, SelectionsShowTheSubPaneOfTheirCommonKind) {
  // Page 1 of the type inspector holds the shape buttons, and typeTag is the one expected to be
  // checked. Text and mixed kinds have no common shape, so they get page 0, and -1 skips the
  // button check.
  const struct { const char* name; GroupObjectList marquees; int box; int typePage; int typeTag; } cases[] = {
      {"text", {std::make_shared<TextMarquee>(QPointF(5, 5))}, MarqueeInspector::kTextBox, 0, -1},
      {"ellipse", {BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(5, 5))}, MarqueeInspector::kEmptyBox, 1, 1},
      {"star", {BezierMarquee::initStarMarqueeWithAnchor(QPointF(5, 5), 0.4, 6)}, MarqueeInspector::kStarBox, 1, 2},
      {"rectangle and ellipse",
       {BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(5, 5)), BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(9, 9))},
       MarqueeInspector::kEmptyBox, 0, -1},
      {"two rounded rectangles", {rounded(0.1), rounded(0.3)}, MarqueeInspector::kRectBox, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Marquees of earlier rounds stay in the document, but the new selection replaces the old one,
    // so they don't affect the result.
    select(c.marquees);
    EXPECT_EQ(pane.subinspector()->currentIndex(), c.box);
    EXPECT_EQ(pane.typeInspector()->currentIndex(), c.typePage);
    if (c.typeTag >= 0) {
      EXPECT_TRUE(pane.typeCell(c.typeTag)->isChecked());
    }
  }
  // The rectangle visited last sets the corner controls.
  EXPECT_EQ(pane.cornerText()->text(), QString::number(rounded(0.3)->roundRadius()));
}

TEST_F(MarqueePane, AnOddStarCountIsEvenedOrBecomesAPolygon) {
  auto star = BezierMarquee::initStarMarqueeWithAnchor(QPointF(20, 20), 0.5, 6);
  select({star});
  // Both rows type 7. With an inner radius of 0.5 the shape is a star, which needs an even count,
  // so 7 becomes 8. At 0.995 the radius is taken as 1.0, and the resulting polygon may keep 7.
  const struct { const char* inner; int vertices; double innerRadius; } cases[] = {{"0.5", 8, 0.5}, {"0.995", 7, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    // Setting the text sends no editing signal, so the pane has to read this field itself when the
    // count is entered.
    pane.starRText()->setText(c.inner);  // typed, not yet sent
    type(pane.starText(), "7");
    EXPECT_EQ(star->pointCount(), c.vertices);
    EXPECT_NEAR(star->innerRadius(), c.innerRadius, 1e-6);
  }
  pane.update();
  EXPECT_FALSE(pane.starRSlider()->isEnabled());  // odd: no inner radius
}

TEST_F(MarqueePane, ASingleMarqueeShowsItsStyle) {
  auto marquee = BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(5, 5));
  // Shown as a percentage with the fraction dropped: 99.9 becomes "99", not "100".
  marquee->setIntensity(0.999);
  marquee->setIsOutline(true);
  marquee->setOutline(4);
  marquee->setMarqueeType(1);
  select({marquee});
  EXPECT_EQ(pane.intText()->text(), "99");
  EXPECT_TRUE(pane.areaCell(1)->isChecked());
  EXPECT_TRUE(pane.outlineText()->isEnabled());
  EXPECT_TRUE(pane.unionCell(1)->isChecked());
  // Editing the field styles the selected marquee.
  type(pane.intText(), "40");
  EXPECT_NEAR(marquee->intensity(), 0.4, 1e-9);
}

TEST_F(MarqueePane, NewMarqueesTakeThePanesStyle) {
  // The controls are disabled without a marquee, so one is selected to make them usable.
  select({BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(5, 5))});
  QTest::mouseClick(pane.areaCell(1), Qt::LeftButton, {}, QPoint(6, 6));
  // Follows the choice of outline above, which this width belongs to. The 2 mm are stored as
  // points: 2 / 25.4 x 72 = 5.67.
  type(pane.outlineText(), "2 mm");
  QTest::mouseClick(pane.unionCell(2), Qt::LeftButton, {}, QPoint(6, 6));
  pane.setIntensity(70);
  auto fresh = BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(0, 0));
  // The new marquee is neither in the document nor selected, so its style can come only from this
  // call.
  pane.modifySelectionAccordingToSettings(*fresh);
  EXPECT_NEAR(fresh->outline(), 2 / 25.4 * 72, 0.01);
  EXPECT_TRUE(fresh->isOutline());
  EXPECT_EQ(fresh->marqueeType(), 2);
  EXPECT_NEAR(fresh->intensity(), 0.7, 1e-9);
}

TEST_F(MarqueePane, WithoutMarqueesThePaneIsDisabled) {
  pane.update();
  EXPECT_FALSE(pane.intSlider()->isEnabled());
  EXPECT_FALSE(pane.field(0)->isEnabled());
  EXPECT_EQ(pane.subinspector()->currentIndex(), MarqueeInspector::kEmptyBox);
}

TEST_F(MarqueePane, LayoutKeepsEveryControlInsideAndApart) {
  // A star, because its sub-pane holds the inner radius controls measured at the end.
  select({BezierMarquee::initStarMarqueeWithAnchor(QPointF(5, 5), 0.4, 6)});
  QApplication::processEvents();
  const QRect inside = pane.box()->rect();
  // The panels give a pane 260 points of width: nothing may need more.
  EXPECT_LE(pane.box()->minimumSizeHint().width(), 260);
  // Listed from top to bottom, as each block is compared with the one before it. Their geometry is
  // relative to their parent, so the check against the box holds for its direct children.
  QList<QWidget*> blocks = {pane.positionBox(), pane.intSlider()->parentWidget(), pane.areaCell(0)->parentWidget(),
                            pane.unionCell(0)->parentWidget(), pane.typeInspector(), pane.subinspector()};
  for (int i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(inside.contains(blocks[i]->geometry())) << i;
    if (i > 0) {
      EXPECT_LE(blocks[i - 1]->geometry().bottom(), blocks[i]->geometry().top()) << i;
    }
  }
  EXPECT_GE(pane.starRText()->height(), pane.starRText()->sizeHint().height() - 2);
  EXPECT_TRUE(pane.starRText()->isVisible());
}

}  // namespace
