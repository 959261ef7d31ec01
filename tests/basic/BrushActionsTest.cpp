// The cloning and undo brushes painted through the action engine's brush
// mode on a document, as the brush tool drives it: a clone source picked
// with the custom press, fixed and restarting offsets, repetition past the
// source's edge, a scaled source layer; the undo brush reaching back
// through the document's history, skipping its own steps and other layers'.
#include <gtest/gtest.h>

#include <QTest>

#include <chrono>

#include "document/masks/RectangularBrushShape.h"
#include "kit/MemoryManagement.h"
#include "engine/ActionJobFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionEngine.h"
#include "engine/jobs/PreviewDocument.h"
#include "engine/jobs/PreviewThread.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"
#include "support/ModuleTestSupport.h"

namespace {

constexpr int kW = 200, kH = 150;

RGBAPixel pixelAt(OBitmap& b, int x, int y) {
  RGBAPixel p;
  b.getRGBAPixel(&p, x, y, 1);
  return p;
}

bool same(const RGBAPixel& a, const RGBAPixel& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Every pixel different along a row, smooth in x.
std::shared_ptr<OBitmap> gradient(int w, int h) {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, w, h, 8, 4, true, false, NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) row[size_t(x)] = {uint8_t(x), uint8_t(y), uint8_t((x * 7 + y * 3) & 255), 255};
    b->putRGBAPixel(row.data(), 0, y, w);
  }
  return b;
}

class BrushActions : public actionjob::ActionJobTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Basic"));
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    setUpDocument("B", gradient(kW, kH));
    original = std::make_shared<OBitmap>(*layer->bitmap());
  }
  void TearDown() override {
    ASSERT_TRUE(jobtest::MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    panelClass("CloningInterface")->interfaceDeselected();
    doc->close();
  }
  static std::shared_ptr<Interface> panelClass(const std::string& name) {
    auto panel = ClassRegistry::shared().create<Interface>(name);
    EXPECT_TRUE(panel) << name;
    return panel;
  }
  // The custom press over a layer pixel of the layer (or over nothing).
  void pick(Layer* on, double x, double y) {
    const QPointF p = on ? on->transform().transformPoint(QPointF(x, y)) : QPointF(x, y);
    panelClass("CloningInterface")->classCustomMouseDown(NSPoint{float(p.x()), float(p.y())}, on, doc.get());
  }
  // One stroke of 5 × 5 dabs through the layer pixels, as its own brush job.
  void stroke(const std::shared_ptr<ActionData>& data, std::vector<QPointF> through) {
    auto engine = data->brushEngine();
    ASSERT_TRUE(engine);
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    engine->preLaunchMainThread();
    engine->preLaunchExecThread();
    RectangularBrushShape shape;
    shape.setWidth(5);
    shape.setHeight(5);
    engine->setBrushShape(shape);
    const QPointF first = at(through.front().x(), through.front().y());
    engine->brushDownAt(first.x(), first.y());
    engine->applyBrushAt(first.x(), first.y());
    for (size_t i = 1; i < through.size(); ++i) {
      const QPointF a = at(through[i - 1].x(), through[i - 1].y()), b = at(through[i].x(), through[i].y());
      engine->applyBrushAt(a.x(), a.y(), b.x(), b.y());
    }
    engine->postEndExecThread();
    engine->postEndMainThread();
  }
  // Whether the 5 × 5 dab around (x, y) holds the original pixels from (x + dx, y + dy).
  ::testing::AssertionResult dabCopies(int x, int y, int dx, int dy, OBitmap& from) {
    for (int v = y - 2; v <= y + 2; ++v)
      for (int u = x - 2; u <= x + 2; ++u) {
        const int su = ((u + dx) % from.pixelsWide() + from.pixelsWide()) % from.pixelsWide();
        if (!same(pixelAt(*layer->bitmap(), u, v), pixelAt(from, su, v + dy)))
          return ::testing::AssertionFailure() << "pixel " << u << "," << v << " is not from " << su << "," << v + dy;
      }
    return ::testing::AssertionSuccess();
  }
  int changedPixels() {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += !same(pixelAt(*layer->bitmap(), x, y), pixelAt(*original, x, y));
    return n;
  }

  std::shared_ptr<OBitmap> original;
};

TEST_F(BrushActions, CloningWithAFixedOffsetKeepsTheFirstStrokesOffset) {
  auto data = ActionData::engineDataForRootName("Cloning");
  ASSERT_TRUE(data->boolForKey("FixedOffset"));
  pick(layer.get(), 100.5, 100.5);
  stroke(data, {{150.5, 100.5}, {160.5, 100.5}});
  EXPECT_TRUE(dabCopies(150, 100, -50, 0, *original));
  EXPECT_TRUE(dabCopies(160, 100, -50, 0, *original));
  // A later stroke elsewhere keeps copying from 50 pixels to the left.
  stroke(data, {{80.5, 40.5}});
  EXPECT_TRUE(dabCopies(80, 40, -50, 0, *original));
  // Past the left edge the source repeats.
  stroke(data, {{20.5, 60.5}});
  EXPECT_TRUE(dabCopies(20, 60, -50, 0, *original));
}

TEST_F(BrushActions, CloningWithoutAFixedOffsetStartsEachStrokeAtTheSource) {
  auto data = ActionData::engineDataForRootName("Cloning");
  data->setBool(false, "FixedOffset");
  pick(layer.get(), 100.5, 100.5);
  stroke(data, {{150.5, 100.5}});
  EXPECT_TRUE(dabCopies(150, 100, -50, 0, *original));
  stroke(data, {{60.5, 40.5}});
  EXPECT_TRUE(dabCopies(60, 40, 40, 60, *original));
}

TEST_F(BrushActions, WithoutASourceCloningChangesNothing) {
  auto data = ActionData::engineDataForRootName("Cloning");
  stroke(data, {{50.5, 50.5}, {90.5, 60.5}});
  EXPECT_EQ(changedPixels(), 0);
  // A pick over no layer, or selecting another entry, forgets the source.
  pick(layer.get(), 100.5, 100.5);
  pick(nullptr, 100.5, 100.5);
  stroke(data, {{50.5, 50.5}});
  EXPECT_EQ(changedPixels(), 0);
  pick(layer.get(), 100.5, 100.5);
  panelClass("CloningInterface")->interfaceDeselected();
  panelClass("CloningInterface")->interfaceSelected();
  stroke(data, {{50.5, 50.5}});
  EXPECT_EQ(changedPixels(), 0);
}

// The source on a layer of its own, shown at twice the size: one target
// pixel is half a source pixel, so the copy is the source magnified.
TEST_F(BrushActions, CloningFromAScaledLayerResamplesIt) {
  auto sourceLayer = Layer::initWithBitmap(gradient(100, 80), doc.get());
  sourceLayer->setTransform(HVAffineTransform::scaleTransform(2));
  doc->addLayer(sourceLayer);
  auto data = ActionData::engineDataForRootName("Cloning");
  pick(sourceLayer.get(), 40.5, 30.5);
  stroke(data, {{150.5, 100.5}, {170.5, 100.5}});
  for (int x = 150; x <= 170; x += 4) {
    const RGBAPixel p = pixelAt(*layer->bitmap(), x, 100);
    EXPECT_NEAR(p.r, 40.5 + (x - 150) / 2.0, 1.5) << x;
    EXPECT_NEAR(p.g, 30.5, 1.5) << x;
  }
}

// --- the undo brush ---

class UndoBrush : public BrushActions {
 protected:
  void fill(const std::shared_ptr<Layer>& on, const Color& colour) {
    auto data = ActionData::engineDataForRootName("Color");
    data->setBool(false, "UseColorFromPanel");
    data->setColor(colour, "Color");
    auto engine = data->engineForLevel(1);
    view->mainLayer = on;
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    run(engine);
    view->mainLayer = layer;
  }
  // Red, then a change of another layer, then green; the undo brush selected.
  void makeHistory() {
    other = Layer::initWithBitmap(gradient(20, 20), doc.get());
    doc->addLayer(other);
    fill(layer, Color::calibratedRGB(1, 0, 0, 1));
    fill(other, Color::calibratedRGB(0, 0, 1, 1));
    fill(layer, Color::calibratedRGB(0, 1, 0, 1));
    ASSERT_EQ(doc->undoHistory().currentLevel(), 3);
    panelClass("UndoInterface")->interfaceSelected();
  }
  RGBAPixel colourAt(int x, int y) { return pixelAt(*layer->bitmap(), x, y); }
  std::shared_ptr<Layer> other;
};

TEST_F(UndoBrush, EachStrokeReachesPastTheUndoBrushsOwnSteps) {
  const RGBAPixel red{255, 0, 0, 255}, green{0, 255, 0, 255};
  makeHistory();
  auto adjusting = ActionData::engineDataForRootName("Undo");
  EXPECT_EQ(adjusting->intForKey("UndoLevel"), 1);
  EXPECT_TRUE(adjusting->boolForKey("LevelAdjust"));
  stroke(adjusting, {{30.5, 30.5}});
  EXPECT_TRUE(same(colourAt(30, 30), red)) << "the layer's last change is undone";
  EXPECT_TRUE(same(colourAt(60, 30), green));
  // The second stroke reaches past the first one's step.
  stroke(adjusting, {{60.5, 30.5}});
  EXPECT_TRUE(same(colourAt(60, 30), red));
  // Without adjusting, one level back is the previous stroke's own step,
  // which saved nothing here.
  auto plain = std::static_pointer_cast<ActionData>(adjusting->copy());
  plain->setBool(false, "LevelAdjust");
  stroke(plain, {{90.5, 30.5}});
  EXPECT_TRUE(same(colourAt(90, 30), green));
  // Selecting the brush again starts the count again: level 1 once more.
  panelClass("UndoInterface")->interfaceSelected();
  stroke(adjusting, {{120.5, 30.5}});
  EXPECT_TRUE(same(colourAt(120, 30), green));
  stroke(adjusting, {{120.5, 60.5}});
  EXPECT_TRUE(same(colourAt(120, 60), green)) << "two back are the last two strokes' steps";
}

TEST_F(UndoBrush, QuickPreviewsAreNoStrokes) {
  // The preview runs the undo brush on a private document of its own; with
  // previews on, the first stroke after selecting the brush still reaches
  // back one change.
  const RGBAPixel red{255, 0, 0, 255};
  makeHistory();
  auto adjusting = ActionData::engineDataForRootName("Undo");
  {
    auto preview = allocWithDedicatedZone<PreviewDocument>();
    ASSERT_TRUE(preview->thread().waitForMainThreadChannel(std::chrono::seconds(30)));
    for (int shown = 0; shown < 2; ++shown) {
      preview->setEngineData(*adjusting, std::make_shared<OBitmap>(*layer->bitmap()));
      ASSERT_TRUE(QTest::qWaitFor([&] { return preview->result() != nullptr; }, 30000));
    }
    preview->close();
  }
  stroke(adjusting, {{30.5, 30.5}});
  EXPECT_TRUE(same(colourAt(30, 30), red)) << "the layer's last change is undone, not the one before";
}

struct LevelCase {
  int level;
  bool backToOriginal;  // else the layer stays green
};

class UndoBrushLevel : public UndoBrush, public ::testing::WithParamInterface<LevelCase> {};

// Red, another layer's change, green: two levels back passes over the
// other layer's step to the original; no level changes nothing; a level
// beyond the history goes as far back as it can.
TEST_P(UndoBrushLevel, CountsOnlyThisLayersBitmapChanges) {
  makeHistory();
  auto data = ActionData::engineDataForRootName("Undo");
  data->setInt(GetParam().level, "UndoLevel");
  data->setBool(false, "LevelAdjust");
  stroke(data, {{40.5, 70.5}});
  const RGBAPixel want = GetParam().backToOriginal ? pixelAt(*original, 40, 70) : RGBAPixel{0, 255, 0, 255};
  EXPECT_TRUE(same(colourAt(40, 70), want));
}

INSTANTIATE_TEST_SUITE_P(Levels, UndoBrushLevel,
                         ::testing::Values(LevelCase{0, false}, LevelCase{-3, false}, LevelCase{2, true},
                                           LevelCase{40, true}));

}  // namespace
