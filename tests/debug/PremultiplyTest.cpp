// The Debug module's premultiply modifier run as a document's job: every
// colour sample and alpha against the quotients computed here, the
// layouts it leaves alone, undo and redo of the bitmap, and its panel.
#include <QButtonGroup>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/layers/Layer.h"
#include "engine/ActionJobFixtures.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/Interface.h"
#include "raster/OBitmap.h"
#include "raster/UndoEntry.h"
#include "raster/UndoHistory.h"
#include "support/ModuleTestSupport.h"
#include "support/PanelLayout.h"

namespace {

using jobtest::MainLoop;

// The defaults are written first and the wanted mode over them; the other way round they could
// replace the choice.
std::shared_ptr<EngineData> premultiplyData(bool multiply) {
  auto data = EngineData::engineDataForRootName("Premultiply");
  data->interface()->modifyDataToReflectDefaults(*data);
  data->setBool(multiply, "Premultiply");
  return data;
}

// Raw bytes: column x holds colour samples x, x / 2 and 255 − x, row y alpha y.
std::shared_ptr<OBitmap> everySampleAndAlpha() {
  // 256 columns by 256 rows make one pixel for each pair of column and alpha, so the first and
  // third samples meet each alpha with all 256 values.
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 256, 256, 8, 4, true, false, NSDeviceRGBColorSpace);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Rows are stepped by bytesPerRow, not by 256 * 4, so padding at a row's end would do no
      // harm.
      uint8_t* p = b->bitmapData() + size_t(y) * size_t(b->bytesPerRow()) + size_t(x) * 4;
      // Samples may exceed their alpha, as at x = 200, y = 100, which no premultiplied pixel would
      // have; dividing such a pixel has to clamp.
      p[0] = uint8_t(x), p[1] = uint8_t(x / 2), p[2] = uint8_t(255 - x), p[3] = uint8_t(y);
    }
  return b;
}

// Points into the bitmap's own memory, so it holds only while the bitmap lives. It assumes four
// interleaved 8-bit samples and checks no bounds.
const uint8_t* rawPixel(const OBitmap& b, int x, int y) {
  return b.bitmapData() + size_t(y) * size_t(b.bytesPerRow()) + size_t(x) * 4;
}

class Premultiply : public actionjob::ActionJobTest {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without the module.
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Debug"));
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
  }
  void TearDown() override {
    // Jobs run on scheduler threads, so the document is closed only once the scheduler is idle; a
    // job still running could otherwise work on a closed document.
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    // doc is null when a test has reset it or never set one up.
    if (doc) doc->close();
  }
  // Runs the data's level 1 engine on the fixture's document. Context and document must be set
  // before run. A failed ASSERT leaves only this helper, and the calling test goes on.
  void runData(const std::shared_ptr<EngineData>& data) {
    auto engine = data->engineForLevel(1);
    ASSERT_TRUE(engine);
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    run(engine);
  }
};

TEST_F(Premultiply, EverySampleIsMultipliedOrDividedByAlpha) {
  setUpDocument("P", everySampleAndAlpha());
  for (bool multiply : {true, false}) {
    SCOPED_TRACE(multiply ? "multiply" : "divide");
    // Holding the old bitmap keeps it alive after the layer lets go of it, so its bytes and its
    // address can still be compared.
    const auto original = layer->bitmap();
    runData(premultiplyData(multiply));
    const auto result = layer->bitmap();
    ASSERT_NE(result, original) << "a new bitmap replaces the layer's";
    EXPECT_EQ(result->pixelsWide(), 256);
    EXPECT_EQ(result->colorSpaceName(), original->colorSpaceName());
    EXPECT_NEAR(result->dpi(), original->dpi(), 1e-9);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const uint8_t* in = rawPixel(*original, x, y);
        const uint8_t* out = rawPixel(*result, x, y);
        const int a = in[3];
        ASSERT_EQ(out[3], a);
        for (int c = 0; c < 3; ++c) {
          // Alpha 255 leaves the sample as it is, and alpha 0 gives 0 in both modes, so nothing is
          // divided by zero. Otherwise the quotient is rounded down: sample 200 at alpha 100
          // multiplies to 78 (78.4) and divides to 510, clamped to 255.
          int want = in[c];
          if (a == 0)
            want = 0;
          else if (a < 255)
            want = multiply ? int(std::floor(in[c] * a / 255.0)) : std::min(255, int(std::floor(in[c] * 255.0 / a)));
          ASSERT_EQ(out[c], want) << "sample " << int(in[c]) << " alpha " << a;
        }
      }
    ASSERT_TRUE(doc->canUndo());
    doc->undo();
    // This compares pointers, not pixels: undo must bring back the very same object.
    EXPECT_EQ(layer->bitmap(), original) << "undo gives the old bitmap object back";
    doc->redo();
    EXPECT_EQ(layer->bitmap(), result);
    // The last undo puts the original back, so the divide pass starts from the same bytes as the
    // multiply pass.
    doc->undo();
  }
}

TEST_F(Premultiply, WorkedPixels) {
  // Rounding down makes the round trip lossy: 100 * 128 / 255 = 50.2 gives 50, and 50 * 255 / 128
  // = 99.6 gives 99, not 100.
  const struct {
    bool multiply;
    std::array<uint8_t, 4> in, out;
  } cases[] = {
      {true, {100, 50, 20, 128}, {50, 25, 10, 128}},
      {false, {50, 25, 10, 128}, {99, 49, 19, 128}},
      {false, {200, 100, 10, 100}, {255, 255, 25, 100}},  // above its alpha: clamped, not wrapped
      {true, {9, 8, 7, 0}, {0, 0, 0, 0}},
      {false, {9, 8, 7, 0}, {0, 0, 0, 0}},
      {true, {9, 8, 7, 255}, {9, 8, 7, 255}},
  };
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, int(std::size(cases)), 1, 8, 4, true, false,
                                                       NSDeviceRGBColorSpace);
  // Pixel i begins at byte i * 4 because the bitmap has a single row.
  for (size_t i = 0; i < std::size(cases); ++i) std::memcpy(b->bitmapData() + i * 4, cases[i].in.data(), 4);
  setUpDocument("W", b);
  for (bool multiply : {true, false}) {
    runData(premultiplyData(multiply));
    for (size_t i = 0; i < std::size(cases); ++i) {
      // Each run changes all the pixels, but only those meant for the current mode are checked;
      // the undo below restores the inputs for the other mode.
      if (cases[i].multiply != multiply) continue;
      const uint8_t* out = rawPixel(*layer->bitmap(), int(i), 0);
      EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), cases[i].out) << i;
    }
    doc->undo();
  }
}

TEST_F(Premultiply, OtherLayoutsAreLeftAloneWithoutAnUndoStep) {
  const struct {
    const char* what;
    int bps, spp;
    bool alpha, planar;
    std::string space;
  } layouts[] = {
      {"RGB without alpha", 8, 3, false, false, NSDeviceRGBColorSpace},
      {"planar RGBA", 8, 4, true, true, NSDeviceRGBColorSpace},
      {"16-bit RGBA", 16, 4, true, false, NSDeviceRGBColorSpace},
      {"grey with alpha", 8, 2, true, false, NSDeviceWhiteColorSpace},
      {"CMYK", 8, 4, false, false, NSDeviceCMYKColorSpace},
  };
  // Each layout differs from interleaved 8-bit RGBA in at least one respect, and each gets a
  // document of its own, closed before the next is set up.
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.what);
    auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 5, 3, l.bps, l.spp, l.alpha, l.planar, l.space);
    ASSERT_TRUE(b);
    setUpDocument(l.what, b);
    runData(premultiplyData(true));
    // The same bitmap object must still be in the layer; a copy with equal pixels would fail.
    EXPECT_EQ(layer->bitmap(), b);
    EXPECT_FALSE(doc->canUndo());
    doc->close();
    doc.reset();
  }
}

TEST_F(Premultiply, PanelShowsAndStoresTheChoice) {
  // Starting from divide makes the later click on multiply a real change of state.
  auto data = premultiplyData(false);
  EXPECT_EQ(data->objectForKey("EngineName").asString(), "PremultiplyEngine") << "new data runs as it is";
  auto panel = data->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  EXPECT_EQ(panel->interfaceType(), 1);
  auto* multiply = panel->inspectorView()->findChild<QRadioButton*>("multiply");
  auto* divide = panel->inspectorView()->findChild<QRadioButton*>("divide");
  ASSERT_TRUE(multiply && divide);
  EXPECT_TRUE(divide->isChecked());
  QWidget* window = panel->inspectorView()->window();
  // The window has to be shown and exposed before the geometry is read, since the layout may not
  // have placed the buttons earlier.
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Widget y grows downwards, so this puts multiply above divide.
  EXPECT_LT(multiply->geometry().bottom(), divide->geometry().top());
  testsupport::expectControlsInsideWithoutOverlap(panel->inspectorView());
  EXPECT_GT(multiply->width(), multiply->fontMetrics().horizontalAdvance(multiply->text()));
  // The click goes near the left edge, where the indicator sits; a radio button ignores clicks in
  // the empty space beyond its label.
  QTest::mouseClick(multiply, Qt::LeftButton, {}, QPoint(5, multiply->height() / 2));
  // Fresh data is filled here, so the value does not come from the data the panel was opened with.
  auto stored = EngineData::engineDataForRootName("Premultiply");
  panel->modifyDataToReflectSettings(*stored);
  EXPECT_TRUE(stored->boolForKey("Premultiply"));
  EXPECT_EQ(stored->objectForKey("EngineName").asString(), "PremultiplyEngine");
  window->close();
}

// Not a check: shows the panel for a while, to be looked at:
//   shot out.png 4 -- build/tests/test_debug --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Show*'
TEST_F(Premultiply, DISABLED_ShowPanel) {
  auto panel = premultiplyData(true)->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  panel->inspectorView()->window()->move(60, 60);
  panel->inspectorView()->window()->show();
  // qWait keeps handling events, so the panel is painted and stays usable for the five seconds.
  QTest::qWait(5000);
}

}  // namespace
