// The variables shared by the pixel formulas and the click that sets a
// panel's centre.
#include "engine/modules/CentreClick.h"
#include "engine/numerics/FormulaVariables.h"
#include "engine/numerics/HVFunctionParser.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "platform/Color.h"
#include "support/Bitmaps.h"

namespace {

// Names and index constants must stay in step, since callers fill values by constant while the
// parser finds slots by name. The addresses are compared because the array is one object returned
// by reference.
TEST(FormulaVariables, NamesInValueOrderAndOneSharedArray) {
  const std::vector<std::string> expected = {"r", "R", "a", "A", "d", "D", "x", "X", "W",
                                             "y", "Y", "H", "rc", "gc", "bc", "ac", "i", "s"};
  EXPECT_EQ(FormulaVariables::variableArray(), expected);
  EXPECT_EQ(&FormulaVariables::variableArray(), &FormulaVariables::variableArray());
  EXPECT_EQ(int(expected.size()), FormulaVariables::count);

  // A parser given the names reads each variable from its own slot.
  struct Case { const char* name; int index; };
  const Case cases[] = {{"r", FormulaVariables::r}, {"W", FormulaVariables::W}, {"y", FormulaVariables::y},
                        {"rc", FormulaVariables::rc}, {"ac", FormulaVariables::ac}, {"s", FormulaVariables::s}};
  for (const Case& c : cases) {
    HVFunctionParser parser;
    parser.setVariableNames(FormulaVariables::variableArray());
    ASSERT_TRUE(parser.setFunctionString(c.name)) << c.name;
    double values[FormulaVariables::count] = {};
    // The other slots stay 0, so a read from the wrong slot gives 0 instead of 7.25.
    values[c.index] = 7.25;
    EXPECT_DOUBLE_EQ(parser.resultForVariableValues(values), 7.25) << c.name;
  }
}

// Sets up two different boxes to measure in and three radio buttons whose ids choose between them.
class CentreClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto layout = testsupport::layoutOf(NSDeviceRGBColorSpace, 8, false, false);
    document = Document::initWithBitmap(testsupport::makeBitmap<OBitmap>(layout, 100, 50));
    ASSERT_TRUE(document);
    // A second layer far from the first makes the document's box larger
    // than either layer's.
    layer = Layer::initWithBitmap(testsupport::makeBitmap<OBitmap>(layout, 40, 20), document.get(), QPointF(0, 0));
    ASSERT_TRUE(layer);
    layer->setLowerLeftPoint(QPointF(300, 200));
    document->addLayer(layer);
    for (int tag : {0, 1, 2}) {
      auto* cell = new QRadioButton;
      cells.push_back(cell);
      bounds.addButton(cell, tag);
    }
  }
  // The buttons have no parent and QButtonGroup does not own them, so they are deleted here.
  void TearDown() override { qDeleteAll(cells); }

  std::shared_ptr<Document> document;
  std::shared_ptr<Layer> layer;
  QButtonGroup bounds;
  QList<QRadioButton*> cells;
  QLineEdit originX, originY;
};

TEST_F(CentreClickTest, PercentOfTheBoxTheBoundsMatrixChooses) {
  const QRectF docBox = document->boundingBox();
  const QRectF layerBox = layer->boundingBox();
  ASSERT_NE(docBox, layerBox);
  struct Case { int tag; QRectF box; };
  for (const Case& c : {Case{0, docBox}, Case{1, layerBox}, Case{2, layerBox}}) {
    // A button group is exclusive by default, so this also unchecks the button of the case before.
    bounds.button(c.tag)->setChecked(true);
    // A quarter across and four fifths up from the box's origin. For a box at (300, 200) of size
    // 40 by 20 that is (310, 216), hence 25 and 80 percent.
    const NSPoint click{float(c.box.x() + c.box.width() / 4), float(c.box.y() + c.box.height() * 0.8)};
    setCentreFromClick(click, layer.get(), document.get(), &bounds, &originX, &originY);
    EXPECT_EQ(originX.text(), "25.00") << c.tag;
    EXPECT_EQ(originY.text(), "80.00") << c.tag;
  }
  // Outside the box the percentages run past 0 and 100.
  bounds.button(1)->setChecked(true);
  // One width left of the box is -100 percent and one height past its far edge is 200: the result
  // is not clamped.
  setCentreFromClick(NSPoint{float(layerBox.x() - layerBox.width()), float(layerBox.bottom() + layerBox.height())},
                     layer.get(), document.get(), &bounds, &originX, &originY);
  EXPECT_EQ(originX.text(), "-100.00");
  EXPECT_EQ(originY.text(), "200.00");
}

TEST_F(CentreClickTest, NothingToMeasureLeavesTheFields) {
  originX.setText("12.00");
  originY.setText("34.00");
  // The tag is passed here as a number instead of a button group. Tag 1 measures in the layer and
  // tag 0 in the document; when that one is null, both texts must survive.
  setCentreFromClick(NSPoint{1, 1}, nullptr, document.get(), 1, &originX, &originY);
  setCentreFromClick(NSPoint{1, 1}, layer.get(), nullptr, 0, &originX, &originY);
  EXPECT_EQ(originX.text(), "12.00");
  EXPECT_EQ(originY.text(), "34.00");
}

}  // namespace
