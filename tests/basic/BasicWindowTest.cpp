// The Basic operations in a real document window driven by mouse events:
// a custom press and drag over the document picks the replacement's
// source colour and tolerances; a colour picked with Ctrl + click is what
// the colour fill then paints; the brush clones from a source picked with
// the custom press and the undo brush paints the pixels back.
#include <QCursor>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/masks/RectangularBrushShape.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/SharedColorPanel.h"
#include "raster/OBitmap.h"
#include "raster/PixelColor.h"
#include "support/ModuleTestSupport.h"
#include "ui/ToolFixtures.h"
#include "ui/tools/BrushSource.h"
#include "ui/tools/ToolEvents.h"
#include "ui/widgets/HVColorWell.h"

namespace {

using toolfixtures::SquareBrush;

class BasicWindow : public toolfixtures::ToolsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Basic"));
    toolfixtures::ToolsTest::SetUp();
    if (HasFatalFailure()) return;
    // Only the opaque gradient stays, so it is the layer under the mouse.
    for (const auto& l : view->allTrueLayers())
      if (std::static_pointer_cast<Layer>(l)->bitmap()->hasAlpha()) document->removeLayer(l);
    for (const auto& l : view->allTrueLayers()) layer = std::static_pointer_cast<Layer>(l);
    ASSERT_TRUE(layer);
    view->setToProcessLayer(layer);
    BrushSource::setCurrent(&square);
    BitmapView::setPersistentBrush(false);
  }
  void TearDown() override {
    ToolEvents::purgePersistentBrush();
    BitmapView::setPersistentBrush(true);
    ToolEvents::setActionSource(nullptr);
    BrushSource::setCurrent(nullptr);
    if (auto cloning = ClassRegistry::shared().create<Interface>("CloningInterface")) cloning->interfaceDeselected();
    toolfixtures::ToolsTest::TearDown();
  }
  // Window point of a layer pixel's centre.
  QPoint onPixel(int x, int y) const { return localOf(layer->transform().transformPoint(QPointF(x + 0.5, y + 0.5))); }
  Color colourOf(int x, int y) const { return layer->bitmap()->colorAt(QPointF(x + 0.5, y + 0.5)); }
  RGBAPixel pixel(int x, int y) const {
    RGBAPixel p;
    layer->bitmap()->getRGBAPixel(&p, x, y, 1);
    return p;
  }
  void paintWith(const std::shared_ptr<ActionData>& data, QPoint at) {
    ToolEvents::setActionSource([data] { return data; });
    toolfixtures::paletteOf(view)->selectTool(ToolPalette::kBrush);
    click(at);
  }

  SquareBrush square;
  std::shared_ptr<Layer> layer;
};

void expectNear(const Color& got, const Color& want, float within) {
  const Color a = got.usingColorSpace(Color::Space::CalibratedRGB), b = want.usingColorSpace(Color::Space::CalibratedRGB);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.component(i), b.component(i), within) << "component " << i;
}

TEST_F(BasicWindow, ACustomDragPicksTheReplacementsSourceColourAndTolerances) {
  auto data = ActionData::engineDataForRootName("Replace");
  auto panel = data->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  auto* well = panel->inspectorView()->findChild<HVColorWell*>("sourceColor");
  ASSERT_TRUE(well);
  const int w = layer->bitmap()->pixelsWide(), h = layer->bitmap()->pixelsHigh();
  auto slider = [&](int r) { return panel->inspectorView()->findChild<QSlider*>(QStringLiteral("slider%1").arg(r)); };

  // One press: that pixel's colour, nothing to tolerate.
  click(onPixel(w / 4, h / 2), Qt::MetaModifier);
  expectNear(well->color(), colourOf(w / 4, h / 2), 0.005f);  // the pixel or its neighbour
  for (int r = 0; r < 3; ++r) EXPECT_EQ(slider(r)->value(), 0) << r;

  // A drag across the gradient: the mean lies between the ends, and the
  // tolerances take in the colours passed over.
  drag(onPixel(w / 4, h / 2), {onPixel(w / 2, h / 2), onPixel(3 * w / 4, h / 2)}, Qt::MetaModifier);
  const Color mean = well->color().usingColorSpace(Color::Space::CalibratedRGB);
  const Color left = colourOf(w / 4, h / 2), right = colourOf(3 * w / 4, h / 2);
  EXPECT_GT(mean.redComponent(), left.redComponent());
  EXPECT_LT(mean.redComponent(), right.redComponent());
  EXPECT_GT(slider(0)->value(), 0);
  EXPECT_GT(slider(2)->value(), 0);
  // The data takes it when the panel's settings are written.
  panel->modifyDataToReflectSettings(*data);
  expectNear(*data->colorForKey("SourceColor"), mean, 0.002f);
  EXPECT_GT(data->doubleForKey("HueTolerance"), 0);
}

TEST_F(BasicWindow, TheColourPickedInTheDocumentIsTheFillColour) {
  const int w = layer->bitmap()->pixelsWide(), h = layer->bitmap()->pixelsHigh();
  SharedColorPanel::setColor(Color::calibratedRGB(1, 1, 1, 1));
  // Ctrl + click where the mouse is picks the colour there.
  const QPoint from = onPixel(w / 5, h / 3);
  QCursor::setPos(bitmap()->mapToGlobal(from));
  if (!bitmap()->rect().contains(bitmap()->mapFromGlobal(QCursor::pos())))
    GTEST_SKIP() << "this platform does not place the mouse";
  click(from, Qt::ControlModifier);
  const Color picked = colourOf(w / 5, h / 3);
  expectNear(SharedColorPanel::color(), picked, 0.002f);
  // The colour fill, painted with the brush, lays exactly that colour.
  auto fill = ActionData::engineDataForRootName("Color");
  ASSERT_TRUE(fill->boolForKey("UseColorFromPanel"));
  paintWith(fill, onPixel(4 * w / 5, h / 2));
  RGBAPixel want;
  HVRGBAPixelFromColor(picked, &want);
  const RGBAPixel got = pixel(4 * w / 5, h / 2);
  EXPECT_EQ(int(got.r), int(want.r));
  EXPECT_EQ(int(got.g), int(want.g));
  EXPECT_EQ(int(got.b), int(want.b));
}

TEST_F(BasicWindow, TheBrushClonesFromThePickedSourceAndTheUndoBrushPaintsItBack) {
  const int w = layer->bitmap()->pixelsWide(), h = layer->bitmap()->pixelsHigh();
  auto cloning = ActionData::engineDataForRootName("Cloning");
  auto panel = cloning->interface();  // a live panel hears the custom press
  ASSERT_TRUE(panel);
  const int sx = w / 4, sy = h / 3, tx = 3 * w / 4, ty = 2 * h / 3;
  const RGBAPixel before = pixel(tx, ty), source = pixel(sx, sy);
  click(onPixel(sx, sy), Qt::MetaModifier);
  paintWith(cloning, onPixel(tx, ty));
  for (int d : {-1, 0, 1}) {
    const RGBAPixel got = pixel(tx + d, ty + d), want = pixel(sx + d, sy + d);
    EXPECT_EQ(int(got.r), int(want.r)) << d;
    EXPECT_EQ(int(got.g), int(want.g)) << d;
    EXPECT_EQ(int(got.b), int(want.b)) << d;
  }
  EXPECT_EQ(int(pixel(tx, ty).r), int(source.r));
  // The undo brush, selected afresh, paints back the pixels from before the stroke.
  if (auto undoClass = ClassRegistry::shared().create<Interface>("UndoInterface")) undoClass->interfaceSelected();
  paintWith(ActionData::engineDataForRootName("Undo"), onPixel(tx, ty));
  const RGBAPixel back = pixel(tx, ty);
  EXPECT_EQ(int(back.r), int(before.r));
  EXPECT_EQ(int(back.g), int(before.g));
  EXPECT_EQ(int(back.b), int(before.b));
}

}  // namespace
