// The whole way an applied convolution takes: the Edge module loaded by the
// manager, parameters made for its root, the engine those parameters name,
// run as a job of a document on a worker thread through a soft-edged
// selection, one undo entry. Checked against a direct convolution blended
// through the selection's weights.
#include "Edge/ConvolutionParameters.h"
#include "support/ModuleTestSupport.h"
#include "document/DocumentTestSupport.h"
#include "document/SelectionFixtures.h"
#include "document/selections/BitmapMarquee.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/MarqueeQuery.h"
#include "engine/ActionJobFixtures.h"
#include "engine/JobTestSupport.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionEngine.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "platform/UserDefaults.h"
#include "raster/PixelRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <typeinfo>

using jobtest::MainLoop;

namespace {

constexpr int kW = 27, kH = 22;
using Kernel = std::array<std::array<int, 9>, 9>;  // [row from the top][column from the left]

using actionjob::blend;
using actionjob::Image;
using actionjob::pixels;
using actionjob::Px;

std::shared_ptr<OBitmap> patternBitmap() {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kW, kH, 8, 4, true, false, NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(kW);
  uint32_t seed = 17;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[size_t(x)] = RGBAPixel{uint8_t(seed >> 24), uint8_t(x * 9 + y * 4), uint8_t(seed >> 16), 255};
    }
    b->putRGBAPixel(row.data(), 0, y, kW);
  }
  return b;
}

// The kernel over the image with edge pixels repeated outward, colours only.
Image convolved(const Image& in, const Kernel& k, int d, int bias) {
  Image out = in;
  auto at = [&](int x, int y) -> const Px& {
    return in[size_t(std::clamp(y, 0, kH - 1)) * kW + size_t(std::clamp(x, 0, kW - 1))];
  };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int sum[3] = {d * bias, d * bias, d * bias};
      // Row r of the panel lies 4 - r rows up, column c lies c - 4 right.
      for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
          const Px& p = at(x + c - 4, y + 4 - r);
          const int w = k[size_t(r)][size_t(c)];
          sum[0] += w * p.r, sum[1] += w * p.g, sum[2] += w * p.b;
        }
      auto quotient = [d](int s) { return std::clamp(s / d, 0, 255); };
      out[size_t(y) * kW + x] = Px{quotient(sum[0]), quotient(sum[1]), quotient(sum[2]), 255};
    }
  return out;
}

class ConvolutionJob : public actionjob::ActionJobTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Edge"));
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    UserDefaults::standardUserDefaults().setInteger(1, "bWrap");  // nearest edge pixel
    setUpDocument("C", patternBitmap());
  }
  void TearDown() override {
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
    UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
  }
  void run(const std::shared_ptr<Engine>& engine) {
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    ActionJobTest::run(engine);
  }
};

TEST_F(ConvolutionJob, AppliesTheKernelThroughAnEllipseAsOneUndoStep) {
  auto ellipse = selfix::ellipse(at(12.4, 10.7), 8.3, 6.2);
  doc->addMarquee(ellipse);
  view->active.push_back(ellipse);
  const std::vector<int> weights = selfix::weights(ellipse->maskForLayer(layer->placement()), kW, kH);
  ASSERT_GT(std::count(weights.begin(), weights.end(), 255), 0);
  ASSERT_GT(std::count(weights.begin(), weights.end(), 0), 0);
  ASSERT_GT(std::count_if(weights.begin(), weights.end(), [](int w) { return w > 0 && w < 255; }), 0);

  // The panel's defaults first, then a lopsided kernel, so that a turned or
  // mirrored kernel shows.
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  ASSERT_EQ(data->intForKey(convolution::matrixKey(4, 4)), 1);
  data->setTitle("Convolution");
  Kernel kernel{};
  kernel[4][4] = 4;
  kernel[3][5] = 2;
  kernel[5][3] = 1;
  kernel[2][4] = -1;
  kernel[4][8] = 1;
  kernel[8][0] = 1;
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) data->setInt(kernel[size_t(r)][size_t(c)], convolution::matrixKey(r, c));
  data->setInt(6, convolution::denominatorKey);
  data->setDouble(0.05, convolution::biasKey);  // 13 after rounding

  auto engine = data->engineForLevel(1);
  ASSERT_TRUE(engine);
  EXPECT_EQ(typeid(*engine), typeid(ActionEngine));
  const Image original = pixels(*layer->bitmap());
  run(engine);

  const Image full = convolved(original, kernel, 6, 13);
  Image expected = original;
  for (size_t i = 0; i < expected.size(); ++i)
    expected[i] = Px{blend(full[i].r, original[i].r, weights[i]), blend(full[i].g, original[i].g, weights[i]),
                     blend(full[i].b, original[i].b, weights[i]), 255};
  ASSERT_NE(expected, original);
  const Image result = pixels(*layer->bitmap());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y) * kW + x;
      ASSERT_EQ(result[i], expected[i]) << "pixel " << x << ", " << y << " weight " << weights[i];
    }

  ASSERT_EQ(doc->undoHistory().undoLevels().size(), 1u);
  EXPECT_EQ(doc->undoHistory().undoLevels()[0]->title(), "Convolution");
  doc->undo();
  EXPECT_EQ(pixels(*layer->bitmap()), original);
  doc->redo();
  EXPECT_EQ(pixels(*layer->bitmap()), expected);
}

TEST_F(ConvolutionJob, TheDefaultsLeaveTheLayerAsItWas) {
  const Image original = pixels(*layer->bitmap());
  auto engine = ActionData::engineDataForRootName(convolution::rootName)->engineForLevel(1);
  ASSERT_TRUE(engine);
  run(engine);
  EXPECT_EQ(pixels(*layer->bitmap()), original);
}

}  // namespace
