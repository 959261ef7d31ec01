// Every Texture operation the whole way an applied one takes: data made for
// its root, the engine it names, run as a document's job through a
// soft-edged selection, one undo step that gives the pixels back. The
// result is the operation's own output (run here by hand over the same
// layer and selection) blended through the selection's weights.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TextureSupport.h"
#include "document/SelectionFixtures.h"
#include "engine/ActionJobFixtures.h"
#include "engine/jobs/Scheduler.h"
#include "kit/LibraryPaths.h"
#include "platform/Color.h"
#include "platform/Pasteboard.h"
#include "support/ModuleTestSupport.h"

using jobtest::MainLoop;

namespace {

namespace fs = std::filesystem;
using actionjob::blend;
using actionjob::pixels;

constexpr int kW = 31, kH = 24;

std::shared_ptr<OBitmap> opaquePattern(int w, int h, int seed) {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, w, h, 8, 4, true, false, NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(static_cast<size_t>(w));
  uint32_t s = uint32_t(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      row[size_t(x)] = RGBAPixel{uint8_t(s >> 24), uint8_t(x * 7 + y * 3), uint8_t(s >> 16), 255};
    }
    b->putRGBAPixel(row.data(), 0, y, w);
  }
  return b;
}

class TextureJob : public actionjob::ActionJobTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Texture"));
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    setUpDocument("T", opaquePattern(kW, kH, 3));
  }
  void TearDown() override {
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
  }
};

TEST_F(TextureJob, EveryOperationFillsTheSelectionAsOneUndoStep) {
  // The image fills' pictures: a file in the images folder, and the pasteboard.
  auto picture = opaquePattern(9, 7, 11);
  picture->setDpi(72);
  fs::create_directories(imagePath());
  const auto tiff = picture->TIFFRepresentation();
  std::ofstream(fs::path(imagePath()) / "fill.tiff", std::ios::binary)
      .write(reinterpret_cast<const char*>(tiff.data()), std::streamsize(tiff.size()));
  Pasteboard::generalPasteboard().declareTypes({NSTIFFPboardType}, nullptr);
  ASSERT_TRUE(Pasteboard::generalPasteboard().setData(tiff, NSTIFFPboardType));

  auto ellipse = selfix::ellipse(at(14.3, 11.6), 11.2, 8.1);
  doc->addMarquee(ellipse);
  view->active.push_back(ellipse);
  const std::vector<int> weights = selfix::weights(ellipse->maskForLayer(layer->placement()), kW, kH);
  ASSERT_GT(std::count_if(weights.begin(), weights.end(), [](int w) { return w > 0 && w < 255; }), 0);

  for (const char* root : {"Image", "JuliaSet", "LinearGradient", "RadialGradient", "Mandelbrot", "Tile",
                           "PotentialFunction", "DistanceGradient"}) {
    SCOPED_TRACE(root);
    auto data = texturetest::dataFor(root);
    data->setTitle(root);
    if (std::string(root) == "Image") {
      data->setObject(PlistValue("fill.tiff"), "ImageFile");
      data->setBool(true, "RepeatPattern");
    }
    const actionjob::Image original = pixels(*layer->bitmap());

    // The operation's own output over the same layer and selection.
    auto copy = std::make_shared<texturetest::Image>(kW, kH, false);
    for (int y = 0; y < kH; ++y) layer->bitmap()->getRGBAPixel(reinterpret_cast<RGBAPixel*>(copy->at(0, y)), 0, y, kW);
    auto own = texturetest::generate<Action>(data, copy, layer, ellipse->maskForLayer(layer->placement()));
    ASSERT_TRUE(own.action);

    auto engine = data->engineForLevel(1);
    ASSERT_TRUE(engine);
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    run(engine);
    // One step, named for the operation, above the earlier (undone) ones.
    ASSERT_FALSE(doc->undoHistory().canRedo());
    ASSERT_EQ(doc->undoHistory().undoLevels().back()->title(), root);

    const actionjob::Image result = pixels(*layer->bitmap());
    int changed = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const size_t i = size_t(y) * kW + size_t(x);
        const uint8_t* g = own.out->at(x, y);
        const actionjob::Px expected{blend(g[0], original[i].r, weights[i]), blend(g[1], original[i].g, weights[i]),
                                     blend(g[2], original[i].b, weights[i]), blend(g[3], original[i].a, weights[i])};
        ASSERT_EQ(result[i], expected) << x << "," << y << " weight " << weights[i];
        changed += result[i] != original[i];
      }
    EXPECT_GT(changed, 50) << "the selection was filled";
    doc->undo();
    EXPECT_EQ(pixels(*layer->bitmap()), original) << "one undo gives the pixels back";
  }
}

}  // namespace
