// The brush tool driven by real mouse events on a document window, painting
// with the Edge module's convolution: a stroke, a Shift line, undo, the
// persistent brush.
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Edge/ConvolutionParameters.h"
#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/masks/RectangularBrushShape.h"
#include "engine/core/ActionData.h"
#include "raster/OBitmap.h"
#include "raster/PixelRow.h"
#include "raster/UndoHistory.h"
#include "support/ModuleTestSupport.h"
#include "ui/tools/BrushSource.h"
#include "ui/tools/ToolEvents.h"
#include "ToolFixtures.h"

namespace {

using toolfixtures::paletteOf;

using toolfixtures::SquareBrush;

using Pixels = std::vector<RGBAPixel>;  // row 0 the top

Pixels pixelsOf(OBitmap& b) {
  const int w = b.pixelsWide(), h = b.pixelsHigh();
  Pixels out(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    HVGetRowRGBA(b.planes(), &out[size_t(y) * w], 0, y, w, b.bytesPerRow(), b.bitsPerSample(), b.samplesPerPixel(),
                 b.colorSpaceName(), b.isPlanar(), b.hasAlpha());
  return out;
}

// The pixels that differ, as a count and their bounding rectangle.
struct Changed {
  int count = 0;
  QRect box;
};
Changed changedBetween(const Pixels& a, const Pixels& b, int w) {
  Changed c;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool same = a[i].r == b[i].r && a[i].g == b[i].g && a[i].b == b[i].b && a[i].a == b[i].a;
    if (same) continue;
    ++c.count;
    c.box |= QRect(int(i % size_t(w)), int(i / size_t(w)), 1, 1);
  }
  return c;
}

class BrushToolTest : public toolfixtures::ToolsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::loadBuiltModule("Edge"));
    toolfixtures::ToolsTest::SetUp();
    if (HasFatalFailure()) return;
    data = ActionData::engineDataForRootName(convolution::rootName);
    ASSERT_TRUE(data);
    data->setDouble(0.3, convolution::biasKey);  // every painted colour brightens
    ToolEvents::setActionSource([this] { return data; });
    BrushSource::setCurrent(&square);
    // The opaque layer is the main layer.
    for (const auto& l : view->allTrueLayers())
      if (!std::static_pointer_cast<Layer>(l)->bitmap()->hasAlpha()) view->setToProcessLayer(l);
    layer = view->toProcessLayer();
    ASSERT_TRUE(layer && !layer->bitmap()->hasAlpha());
    paletteOf(view)->selectTool(ToolPalette::kBrush);
    original = now();
  }
  void TearDown() override {
    ToolEvents::purgePersistentBrush();
    BitmapView::setPersistentBrush(true);
    ToolEvents::setActionSource(nullptr);
    BrushSource::setCurrent(nullptr);
    toolfixtures::ToolsTest::TearDown();
  }
  Pixels now() const { return pixelsOf(*layer->bitmap()); }
  int width() const { return layer->bitmap()->pixelsWide(); }
  // A point of the layer's middle row, in window-local coordinates.
  QPoint inLayer(double fx, double fy) const {
    const QRectF b = layer->boundingBox();
    return localOf(QPointF(b.left() + fx * b.width(), b.top() + fy * b.height()));
  }

  SquareBrush square;
  std::shared_ptr<ActionData> data;
  std::shared_ptr<Layer> layer;
  Pixels original;
};

TEST_F(BrushToolTest, AStrokePaintsExactlyTheStampedPixelsAndOneUndoTakesThemBack) {
  const size_t levels = document->undoHistory().undoLevels().size();
  const QPoint a = inLayer(0.3, 0.5), b = a + QPoint(40, 0);
  drag(a, {a + QPoint(20, 0), b});
  // Square dabs along a horizontal stroke fill a band 5 pixels high, 5
  // longer than the stroke, and nothing else.
  const Changed c = changedBetween(original, now(), width());
  EXPECT_EQ(c.box.height(), 5);
  EXPECT_NEAR(c.box.width(), 45, 1);
  EXPECT_EQ(c.count, c.box.width() * c.box.height());
  EXPECT_TRUE(ToolEvents::hasActivePersistentBrush());
  // Undo ends the brush first, so the stroke is its undo step.
  document->undo();
  EXPECT_FALSE(ToolEvents::hasActivePersistentBrush());
  EXPECT_EQ(changedBetween(original, now(), width()).count, 0);
  EXPECT_EQ(document->undoHistory().undoLevels().size(), levels + 1);  // the stroke, now to redo
}

TEST_F(BrushToolTest, PersistentStrokesShareOneUndoStepAndWithoutItEachHasItsOwn) {
  for (bool persistent : {true, false}) {
    SCOPED_TRACE(persistent);
    BitmapView::setPersistentBrush(persistent);
    original = now();
    const QPoint a = inLayer(0.3, 0.3), b = inLayer(0.3, 0.7);
    click(a);
    const Pixels afterFirst = now();
    click(b);
    EXPECT_EQ(changedBetween(original, afterFirst, width()).count, 25);  // a click paints one dab
    EXPECT_EQ(changedBetween(afterFirst, now(), width()).count, 25);
    EXPECT_EQ(ToolEvents::hasActivePersistentBrush(), persistent);
    document->undo();
    const Changed left = changedBetween(original, now(), width());
    EXPECT_EQ(left.count, persistent ? 0 : 25);
    document->redo();
    EXPECT_EQ(changedBetween(original, now(), width()).count, 50);
    document->undo();
    if (!persistent) document->undo();
    EXPECT_EQ(changedBetween(original, now(), width()).count, 0);
  }
}

TEST_F(BrushToolTest, ShiftDrawsAStraightLineAndTheActionHistoryRecordsStrokesOnly) {
  std::vector<std::shared_ptr<EngineData>> history;
  DocMgr::setActionHistory([&](const std::shared_ptr<EngineData>& d) { history.push_back(d); });
  const QPoint a = inLayer(0.2, 0.4);
  const QPoint b = a + QPoint(60, 0);
  // The mouse wanders; only the last location counts for the line.
  drag(a, {a + QPoint(20, 30), b}, Qt::ShiftModifier);
  const Changed c = changedBetween(original, now(), width());
  EXPECT_EQ(c.box.height(), 5);
  EXPECT_NEAR(c.box.width(), 65, 1);
  EXPECT_EQ(c.count, c.box.width() * c.box.height());
  EXPECT_TRUE(history.empty());
  ToolEvents::purgePersistentBrush();
  click(inLayer(0.6, 0.8));
  EXPECT_EQ(history.size(), 1u);
  DocMgr::setActionHistory(nullptr);
}

TEST_F(BrushToolTest, WithoutAnActionTheBrushBeepsAndPaintsNothing) {
  ToolEvents::setActionSource([] { return std::shared_ptr<ActionData>(); });
  const int beeps = DocMgr::beeps();
  click(inLayer(0.5, 0.5));
  EXPECT_EQ(DocMgr::beeps(), beeps + 1);
  EXPECT_EQ(changedBetween(original, now(), width()).count, 0);
}

}  // namespace
