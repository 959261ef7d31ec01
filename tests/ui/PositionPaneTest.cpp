// The position pane: the percentage format, the readout of the pixel under
// the pointer in RGB, HSB and CMYK, the frozen readout, and its layout.
#include <gtest/gtest.h>

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "raster/OBitmap.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/Position.h"
#include "ui/widgets/HVColorWell.h"
#include "InspectorFixtures.h"

namespace {

TEST(PositionFormat, PercentHasThreeIntegerDigitsAndOneDecimal) {
  const struct { double value; const char* text; } cases[] = {
      {45.6, "045.6"}, {100, "100.0"}, {0, "000.0"}, {7.25, "007.3"},
      // The integer part is truncated: rounding never carries into it.
      {99.96, "099.9"}, {99.95, "099.9"}, {45.99, "045.9"}, {0.96, "000.9"},
      // 128/255 and 1/255 of full scale, as the pane reads components.
      {128.0 / 255 * 100, "050.2"}, {1.0 / 255 * 100, "000.4"}};
  for (const auto& c : cases) EXPECT_EQ(Position::percent(c.value), c.text) << c.value;
}

class PositionPane : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    ActiveDocument::SetUp();
    view->window()->resize(400, 320);
    view->window()->show();
    QApplication::processEvents();
    pane.box()->show();
    pane.activate();
  }
  void TearDown() override {
    pane.deactivate();
    pane.box()->hide();
    ActiveDocument::TearDown();
  }
  // A layer of one colour over the whole canvas, made the main layer.
  void cover(const std::string& space, int spp, const RGBAPixel& rgba, const CMYKAPixel* cmyka = nullptr) {
    auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 80, 60, 8, spp, false, false, space);
    std::vector<RGBAPixel> row(80, rgba);
    std::vector<CMYKAPixel> inks(80, cmyka ? *cmyka : CMYKAPixel{});
    for (int y = 0; y < 60; ++y) {
      if (cmyka) b->putCMYKAPixel(inks.data(), 0, y, 80);
      else b->putRGBAPixel(row.data(), 0, y, 80);
    }
    auto layer = Layer::initWithBitmap(b, document.get());
    document->addLayer(layer);
    view->setToProcessLayer(layer);
  }
  // Puts the pointer over the canvas's centre and reads.
  bool pointAtCentre() {
    QWidget* canvas = view->scrollView()->viewport();
    QCursor::setPos(canvas->mapToGlobal(canvas->rect().center()));
    QPointF point;
    if (!view->getMouseCoordinates(point)) return false;
    pane.mouseMoved();
    return true;
  }
  QString value(int i) const { return pane.component(i)->text(); }
  Position pane;
};

// The pointer moves over the window's canvas, a view inside the window:
// while the pane follows the window those moves are announced and read
// out; once the pane is left, they are not.
TEST_F(PositionPane, MovesOverTheCanvasAreReadOutWhileThePaneFollows) {
  cover(NSDeviceRGBColorSpace, 3, {255, 0, 0, 255});
  QWidget* canvas = view->scrollView()->viewport();
  QWidget* under = canvas->childAt(canvas->rect().center());
  if (!under) under = canvas;
  int moves = 0;
  NotificationCenter::defaultCenter().addObserver(&moves, "MouseMoved", nullptr,
                                                  [&](const Notification&) { ++moves; });
  auto moveOver = [&] {
    QMouseEvent move(QEvent::MouseMove, QPointF(under->rect().center()), under->mapToGlobal(QPointF(under->rect().center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
  };
  auto* window = dynamic_cast<DocWindow*>(view->window());
  ASSERT_TRUE(window && window->tracksMouse());
  EXPECT_TRUE(under->hasMouseTracking());
  moveOver();
  EXPECT_EQ(moves, 1);
  pane.deactivate();
  window->setTracksMouse(false);
  moveOver();
  EXPECT_EQ(moves, 1);
  NotificationCenter::defaultCenter().removeObserver(&moves);
  pane.activate();
}

// Each colour's components in RGB and in HSB, and its html code in both
// (green and blue apart, so that swapping them shows).
TEST_F(PositionPane, AColourShowsItsComponentsAndHtmlCodeInRgbAndHsb) {
  const struct {
    RGBAPixel pixel;
    const char* rgb[3];
    const char* hsb[3];
    const char* html;
  } cases[] = {
      {{255, 0, 0, 255}, {"100.0", "000.0", "000.0"}, {"000.0", "100.0", "100.0"}, "#ff0000"},
      {{255, 128, 0, 255}, {"100.0", "050.2", "000.0"}, {"008.4", "100.0", "100.0"}, "#ff8000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    cover(NSDeviceRGBColorSpace, 3, c.pixel);
    if (!pointAtCentre()) GTEST_SKIP() << "this platform cannot place the pointer";
    pane.mouseMoved();  // the first readout changed the titles and cleared
    EXPECT_EQ(pane.componentTitle(0)->text(), "R:");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(value(i), c.rgb[i]) << i;
    EXPECT_EQ(value(3), c.html);
    EXPECT_EQ(pane.alpha()->text(), "100.0");
    EXPECT_NE(pane.cx()->text(), "?");
    // The well shows the colour itself, not a greyed swatch.
    const QImage well = pane.color()->grab().toImage();
    const QColor middle = well.pixelColor(well.width() / 2, well.height() / 2);
    EXPECT_EQ(middle, QColor(c.pixel.r, c.pixel.g, c.pixel.b)) << middle.name().toStdString();
    QTest::mouseClick(pane.choice(1), Qt::LeftButton, {}, QPoint(6, 6));
    pane.mouseMoved();
    pane.mouseMoved();
    EXPECT_EQ(pane.componentTitle(0)->text(), "H:");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(value(i), c.hsb[i]) << i;
    EXPECT_EQ(value(3), c.html);
    QTest::mouseClick(pane.choice(0), Qt::LeftButton, {}, QPoint(6, 6));
  }
}

TEST_F(PositionPane, ACmykLayerSwitchesTheTitlesAndShowsNoHtml) {
  const CMYKAPixel ink{0, 255, 0, 51, 255};
  cover(NSDeviceCMYKColorSpace, 4, RGBAPixel{}, &ink);
  if (!pointAtCentre()) GTEST_SKIP() << "this platform cannot place the pointer";
  EXPECT_EQ(pane.cx()->text(), "?");  // the title change cleared this readout
  pane.mouseMoved();
  EXPECT_EQ(pane.componentTitle(3)->text(), "K:");
  EXPECT_EQ(value(0), "000.0");
  EXPECT_EQ(value(1), "100.0");
  EXPECT_EQ(value(3), "020.0");
}

TEST_F(PositionPane, OutsideTheViewTheFieldsShowQuestionMarks) {
  cover(NSDeviceRGBColorSpace, 3, RGBAPixel{0, 0, 255, 255});
  if (!pointAtCentre()) GTEST_SKIP() << "this platform cannot place the pointer";
  pane.mouseMoved();
  EXPECT_NE(value(0), "?");
  QCursor::setPos(view->window()->mapToGlobal(QPoint(-200, -200)));
  pane.mouseMoved();
  EXPECT_EQ(value(0), "?");
  EXPECT_EQ(pane.cx()->text(), "?");
}

TEST_F(PositionPane, LayoutKeepsTitlesValuesAndWellApart) {
  QApplication::processEvents();
  EXPECT_LE(pane.box()->minimumSizeHint().width(), 260);
  for (int i = 0; i < 4; ++i) {
    const QRect title = pane.componentTitle(i)->geometry(), field = pane.component(i)->geometry();
    EXPECT_FALSE(title.intersects(field)) << i;
    EXPECT_FALSE(field.intersects(pane.color()->geometry())) << i;
  }
  EXPECT_GE(pane.color()->width(), 40);
  EXPECT_TRUE(pane.box()->rect().contains(pane.choice(1)->mapTo(pane.box(), pane.choice(1)->rect().bottomRight())));
}

}  // namespace
