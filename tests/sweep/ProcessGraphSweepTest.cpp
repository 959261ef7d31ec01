// A compound action joins the sweep with a small fixed graph (blur, then
// brightness, then gamma set against the unprocessed source) over every
// bitmap layout: the layer must then hold what the three steps give when
// run one after another by hand over the layer's pixels, written into the
// layer's layout; undo gives the pixels back.
#include "Process/ProcessParameters.h"
#include "document/DocumentTestSupport.h"
#include "engine/JobTestSupport.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"
#include "support/ModuleTestSupport.h"
#include "support/ProcessGraphs.h"

#include <gtest/gtest.h>

using jobtest::MainLoop;
using processgraph::RowImage;

namespace {

// The bitmap's pixels as straight 8-bit rows of its own kind.
std::shared_ptr<RowImage> rowsOf(OBitmap& b) {
  const int w = b.pixelsWide(), h = b.pixelsHigh();
  auto image = std::make_shared<RowImage>(w, h, b.isCMYKA());
  for (int y = 0; y < h; ++y)
    if (b.isCMYKA())
      b.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(image->at(0, y)), 0, y, w);
    else
      b.getRGBAPixel(reinterpret_cast<RGBAPixel*>(image->at(0, y)), 0, y, w);
  return image;
}

void writeRows(OBitmap& b, RowImage& image) {
  for (int y = 0; y < b.pixelsHigh(); ++y)
    if (b.isCMYKA())
      b.putCMYKAPixel(reinterpret_cast<const CMYKAPixel*>(image.at(0, y)), 0, y, b.pixelsWide());
    else
      b.putRGBAPixel(reinterpret_cast<const RGBAPixel*>(image.at(0, y)), 0, y, b.pixelsWide());
}

TEST(ProcessGraphSweep, AFixedGraphOverEveryLayoutGivesItsStepsRunByHand) {
  testsupport::sharedManagerWithBuiltModules();
  Scheduler::sharedInstance().threadPool().setThreadLimit(2);
  std::vector<std::string> log;
  docsupport::ViewMakerScope views{&log};
  using processgraph::stepData;
  auto blur = [] { return stepData("GaussianBlur", {{"StandardDeviation", "1.0"}}); };
  auto brighten = [] { return stepData("Brightness", {{"Brightness", "0.15"}, {"Contrast", "0.25"}}); };
  auto gamma = [] { return stepData("Gamma", {{"Gamma", "1.4"}}, "Difference"); };
  auto graph = processgraph::graphData(
      {{1005, blur()}, {1004, brighten(), 1005}, {1003, gamma(), 1004, process::kSourceTag}}, 1003);

  const auto layouts = testsupport::packedLayouts(
      {NSDeviceWhiteColorSpace, NSDeviceRGBColorSpace, NSDeviceCMYKColorSpace}, {1, 8, 16});
  ASSERT_FALSE(layouts.empty());
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.describe());
    const int w = 11, h = 7;
    auto bitmap = testsupport::makePatternBitmap<OBitmap>(l, w, h, 29);
    auto expected = testsupport::makePatternBitmap<OBitmap>(l, w, h, 29);
    ASSERT_TRUE(bitmap && expected);
    const auto source = rowsOf(*bitmap);
    const auto byHand = processgraph::runAction(
        gamma(), processgraph::runAction(brighten(), processgraph::runAction(blur(), source)), source);
    ASSERT_TRUE(byHand);
    writeRows(*expected, *byHand);

    auto doc = allocWithDedicatedZone<Document>();
    doc->setDocumentName("P");
    doc->spawnView();
    std::vector<std::string> events;
    docsupport::NotificationLog notifications(&events);
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
    notifications.watch(static_cast<const Document*>(doc.get()), "P");
    auto layer = Layer::initWithBitmap(bitmap, doc.get());
    doc->addLayer(layer);
    const auto before = testsupport::planeContents(*bitmap);

    auto engine = graph->engineForLevel(1);
    ASSERT_TRUE(engine);
    engine->setDocument(doc.get());
    doc->addJob(engine);
    ASSERT_TRUE(MainLoop::waitUntil([&] { return std::count(events.begin(), events.end(), "P DocumentIdle") > 0; }));
    EXPECT_EQ(testsupport::planeContents(*layer->bitmap()), testsupport::planeContents(*expected));
    ASSERT_TRUE(doc->canUndo());
    doc->undo();
    EXPECT_EQ(testsupport::planeContents(*layer->bitmap()), before);
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
  }
}

}  // namespace
