// The layer pane: the main layer's facts, the typed position, resolution
// and display switch, the cleared pane without a document, and its layout
// in expert and novice mode.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <cmath>

#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "raster/OBitmap.h"
#include "platform/Color.h"
#include "ui/inspectors/LayerInspector.h"
#include "InspectorFixtures.h"

namespace {

// Checks the layer pane at two levels: the static lookups that turn colour space names and
// compression codes into text keys, and the live pane on an open document. The fixture puts a
// two-layer document in front, shows and activates the pane, and the tests then choose a main
// layer, type into fields or click buttons. Results are read from the layer after an edit and from
// the pane's labels after a change of layer. The pane finds its document through the installed
// environment, so clearing the context there and calling update stands for having no document.
TEST(LayerPaneTables, ColourSpacesAndCompressionsHaveTheirKeys) {
  // Several names share a key: white and black spaces give "B/W" whether device or calibrated, and
  // a name outside the table, such as the pattern space, gives "Confused".
  const struct { std::string space; const char* key; } spaces[] = {
      {NSDeviceCMYKColorSpace, "CMYK"},      {NSDeviceWhiteColorSpace, "B/W"},
      {NSCalibratedWhiteColorSpace, "B/W"},  {NSCalibratedBlackColorSpace, "B/W"},
      {NSDeviceBlackColorSpace, "B/W"},      {NSDeviceRGBColorSpace, "RGB"},
      {NSCalibratedRGBColorSpace, "RGB"},    {"NSNamedColorSpace", "Named"},
      {"NSPatternColorSpace", "Confused"},   {"", "Confused"}};
  for (const auto& [space, key] : spaces) EXPECT_STREQ(LayerInspector::colorSpaceKey(space), key) << space;
  // Codes 3 and 4 share a key, as do 6 and 32865; 0, 2 and 7 are not in the table and fall through
  // to "Confused".
  const struct { int code; const char* key; } codes[] = {
      {1, "CompNone"},     {3, "CompFax"},  {4, "CompFax"},     {5, "CompLZW"},    {6, "CompJPEG"},
      {32865, "CompJPEG"}, {32766, "CompNEXT"}, {32773, "CompPB"}, {0, "Confused"}, {2, "Confused"},
      {7, "Confused"}};
  for (const auto& [code, key] : codes) EXPECT_STREQ(LayerInspector::compressionKey(code), key) << code;
}

class LayerPane : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    // Comes first because it opens the document and installs the environment that activate needs.
    ActiveDocument::SetUp();
    rings = document->rootLayer()->layers().at(0);
    gradient = document->rootLayer()->layers().at(1);
    pane.box()->show();
    pane.activate();
  }
  void TearDown() override {
    // The reverse order of SetUp: the pane lets go while the document still exists.
    pane.deactivate();
    pane.box()->hide();
    ActiveDocument::TearDown();
  }
  // Enters text as a user would: selecting everything makes the keys replace the old value, and
  // Return commits it.
  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Casting to a reference throws if the object is not a layer, so a wrong fixture fails here
  // rather than through a null pointer.
  Layer& layer(const std::shared_ptr<GroupObject>& object) { return dynamic_cast<Layer&>(*object); }
  LayerInspector pane{true};
  std::shared_ptr<GroupObject> rings, gradient;
};

TEST_F(LayerPane, ShowsTheFactsOfTheMainLayer) {
  // Memory is width times height times samples at one byte each: 80 x 60 x 4 = 19200 bytes is
  // 18.75 KB, shown as 18.8; 60 x 45 x 3 = 8100 bytes is 7.91 KB.
  const struct { bool ringsLayer; const char* pixels; const char* memory; const char* spp; const char* space; bool mask; } cases[] = {
      {true, "80x60", "18.8 KB", "4", "RGB-A", true}, {false, "60x45", "7.91 KB", "3", "RGB", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixels);
    // No update call follows: the pane has to follow a change of main layer by itself.
    view->setToProcessLayer(std::dynamic_pointer_cast<Layer>(c.ringsLayer ? rings : gradient));
    EXPECT_EQ(pane.pixels()->text(), c.pixels);
    EXPECT_EQ(pane.memory()->text(), c.memory);
    EXPECT_EQ(pane.bps()->text(), "8");
    EXPECT_EQ(pane.spp()->text(), c.spp);
    EXPECT_EQ(pane.cspace()->text(), c.space);
    EXPECT_EQ(pane.ordering()->text(), "Meshed");
    EXPECT_EQ(pane.dpi()->text(), "72");
    // The mask switch needs an alpha channel, which the RGB layer lacks.
    EXPECT_EQ(pane.fadeCell(2)->isEnabled(), c.mask);
    EXPECT_TRUE(pane.fadeCell(0)->isChecked());
    EXPECT_TRUE(pane.field(0)->isEnabled());
  }
}

TEST_F(LayerPane, TypedPositionMovesTheLayerInAnyUnit) {
  view->setToProcessLayer(std::dynamic_pointer_cast<Layer>(gradient));
  const QSizeF size = layer(gradient).size();
  // A unit is converted to points, 2 / 2.54 x 72 = 56.69, while the bare 10 below is taken as
  // points already.
  type(pane.field(0), "2 cm");
  type(pane.field(1), "10");
  EXPECT_NEAR(layer(gradient).centerPoint().x(), 2 / 2.54 * 72, 0.01);
  EXPECT_NEAR(layer(gradient).centerPoint().y(), 10, 0.01);
  EXPECT_NEAR(layer(gradient).size().width(), size.width(), 1e-9);
  EXPECT_NEAR(layer(gradient).size().height(), size.height(), 1e-9);
}

TEST_F(LayerPane, NewResolutionKeepsThePlaceAndShowsThePlacedOneAgain) {
  view->setToProcessLayer(std::dynamic_pointer_cast<Layer>(gradient));
  const QSizeF size = layer(gradient).size();
  const QPointF centre = layer(gradient).centerPoint();
  type(pane.dpi(), "300");
  EXPECT_NEAR(layer(gradient).bitmap()->dpi(), 300, 1e-6);
  EXPECT_NEAR(layer(gradient).size().width(), size.width(), 1e-6);
  EXPECT_NEAR(layer(gradient).centerPoint().x(), centre.x(), 1e-6);
  // The bitmap took the 300, but the layer kept its size on the page, so the field goes back to
  // the resolution as placed.
  EXPECT_EQ(pane.dpi()->text(), "72");
  type(pane.dpi(), "abc");  // nonsense changes nothing
  EXPECT_NEAR(layer(gradient).bitmap()->dpi(), 300, 1e-6);
}

TEST_F(LayerPane, DisplaySwitchFadesFurtherOnEachClickAndResetsAtOnce) {
  view->setToProcessLayer(std::dynamic_pointer_cast<Layer>(rings));
  // Clicks land near the left edge because a radio button ignores those beyond its mark and label.
  // Each one on this cell adds a step of fading, so two give 2.
  QTest::mouseClick(pane.fadeCell(1), Qt::LeftButton, {}, QPoint(6, 6));
  QTest::mouseClick(pane.fadeCell(1), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_EQ(layer(rings).fade(), 2);
  QTest::mouseClick(pane.fadeCell(0), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_EQ(layer(rings).fade(), 0);
  QTest::mouseClick(pane.fadeCell(2), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_TRUE(layer(rings).layerInfo().alphaMask);
  // Reads the state back from the layer, which shows that the checked button reflects the stored
  // mask and not just the click.
  pane.update();
  EXPECT_TRUE(pane.fadeCell(2)->isChecked());
}

TEST_F(LayerPane, WithoutADocumentThePaneIsClearedAndDisabled) {
  ASSERT_EQ(pane.pixels()->text(), "80x60");
  // Changing this pointer sends no notice, so the pane has to be updated by hand.
  env.context = nullptr;
  pane.update();
  // Nothing of the document that was in front stays on the pane.
  for (QLabel* cell : {pane.pixels(), pane.memory(), pane.bps(), pane.spp(), pane.cspace(), pane.ordering(),
                       pane.compression()})
    EXPECT_EQ(cell->text(), "?");
  for (int tag = 0; tag < 4; ++tag) EXPECT_EQ(pane.field(tag)->text(), "?") << tag;
  EXPECT_FALSE(pane.field(0)->isEnabled());
  EXPECT_FALSE(pane.faded()->isEnabled());
  type(pane.field(0), "5");  // the move only refreshes
  EXPECT_EQ(pane.bps()->text(), "?");
}

// Leaving a field (focus going to another window, a menu) is no edit: the
// document stays clean until the user types.
TEST_F(LayerPane, AFieldLeftWithoutTypingLeavesTheDocumentClean) {
  // Starts from a clean document, so a later edited state can come only from the fields.
  document->clearEdited();
  for (QLineEdit* field : {pane.field(0), pane.field(1), pane.field(2), pane.field(3), pane.dpi()}) {
    // QLineEdit sends this signal on losing focus even if the text is unchanged, so the pane must
    // tell a real edit from a mere visit.
    emit field->editingFinished();
    EXPECT_FALSE(document->isEdited()) << field->objectName().toStdString();
  }
  type(pane.field(0), "5");
  EXPECT_TRUE(document->isEdited());
}

TEST_F(LayerPane, LayoutKeepsBlocksApartAndNovicesLoseOneRow) {
  LayerInspector novice(false);
  novice.box()->show();
  // This second pane is never activated, so it has to be filled by hand before its texts are
  // compared.
  novice.update();
  QApplication::processEvents();
  for (LayerInspector* each : {&pane, &novice}) {
    EXPECT_LE(each->box()->minimumSizeHint().width(), 260);  // the panels' pane width
    const QRect position = each->positionBox()->geometry(), bottom = each->bottomGroup()->geometry();
    EXPECT_TRUE(each->box()->rect().contains(bottom));
    // QRect's bottom is the last row inside the rectangle, so blocks that touch still pass.
    EXPECT_LE(position.bottom(), bottom.top());
    EXPECT_GE(each->dpi()->height(), each->dpi()->sizeHint().height() - 2);
  }
  EXPECT_TRUE(pane.faded()->isVisible());
  EXPECT_FALSE(novice.faded()->isVisible());
  EXPECT_FALSE(novice.ordering()->isVisible());
  EXPECT_LE(pane.bottomGroup()->geometry().bottom(), pane.faded()->geometry().top());
  // The lower block keeps its top and loses one row's height.
  EXPECT_EQ(novice.bottomGroup()->geometry().top(), pane.bottomGroup()->geometry().top());
  // Hidden widgets drop out of a layout's size hint, so the missing row shows up as a smaller
  // hint.
  EXPECT_LT(novice.bottomGroup()->sizeHint().height(), pane.bottomGroup()->sizeHint().height());
  EXPECT_EQ(novice.compression()->text(), pane.compression()->text());
  novice.box()->hide();
}

}  // namespace
