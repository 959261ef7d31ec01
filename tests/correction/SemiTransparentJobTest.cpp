// Point operations on a half-transparent layer, as real jobs: at α 128,
// which holds these inputs exactly, each gives the straight value the same
// job gives on an opaque pixel, as near as the stored byte can hold it.
#include "Correction/CorrectionParameters.h"
#include "Sample/SampleParameters.h"
#include "engine/ActionJobFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/Scheduler.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct JobCase {
  const char* root;
  std::function<std::shared_ptr<ActionData>()> data;
  RGBAPixel colour;
  std::array<int, 3> expected;  // the opaque result, which α 128 keeps too
};

const JobCase kCases[] = {
    {"Brightness",
     [] {
       auto d = ActionData::engineDataForRootName(brightness::rootName);
       d->setDouble(0.2, brightness::brightnessKey);
       return d;
     },
     {100, 100, 100, 255}, {151, 151, 151}},
    {"Saturation",
     [] {
       auto d = ActionData::engineDataForRootName(saturation::rootName);
       d->setDouble(-1.0, saturation::saturationKey);
       return d;
     },
     {100, 150, 50, 255}, {112, 112, 112}},
    {"Gamma",
     [] {
       auto d = ActionData::engineDataForRootName(gammacorrection::rootName);
       d->setDouble(1.8, gammacorrection::gammaKey);
       return d;
     },
     {128, 128, 128, 255}, {174, 174, 174}},  // α 128 cannot hold 174: 173
};

class SemiTransparentJob : public actionjob::ActionJobTest, public ::testing::WithParamInterface<JobCase> {
 protected:
  void SetUp() override {
    auto& manager = testsupport::sharedManagerWithBuiltModules();
    ASSERT_TRUE(testsupport::moduleWithPrincipal(manager, "Correction"));
    ASSERT_TRUE(testsupport::moduleWithPrincipal(manager, "Sample"));
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    // Row 0 opaque, row 1 at α 128.
    auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 4, 2, 8, 4, true, false, NSDeviceRGBColorSpace);
    for (int y = 0; y < 2; ++y) {
      RGBAPixel p = GetParam().colour;
      p.a = uint8_t(y == 0 ? 255 : 128);
      std::vector<RGBAPixel> row(4, p);
      b->putRGBAPixel(row.data(), 0, y, 4);
    }
    setUpDocument("Semi", b);
  }
  void TearDown() override {
    ASSERT_TRUE(jobtest::MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
  }
};

TEST_P(SemiTransparentJob, GivesTheOpaqueResultAsNearAsTheStoreHoldsIt) {
  auto engine = GetParam().data()->engineForLevel(1);
  ASSERT_TRUE(engine);
  engine->setContext(view.get());
  engine->setDocument(doc.get());
  run(engine);
  RGBAPixel opaque, half;
  layer->bitmap()->getRGBAPixel(&opaque, 1, 0, 1);
  layer->bitmap()->getRGBAPixel(&half, 1, 1, 1);
  const std::array<int, 3> o{opaque.r, opaque.g, opaque.b};

  EXPECT_EQ(o, GetParam().expected);
  // What α 128 can hold of the opaque result: the value itself, or the
  // nearest value it can hold (151, 112 and 173 here).
  std::array<int, 3> held{};
  for (int i = 0; i < 3; ++i) {
    const int stored = (2 * o[size_t(i)] * 128 + 255) / 510;  // round(c × 128 / 255)
    held[size_t(i)] = (2 * stored * 255 + 128) / 256;          // round(s × 255 / 128)
  }
  for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(held[size_t(i)] - o[size_t(i)]), 1);
  EXPECT_EQ((std::array<int, 3>{half.r, half.g, half.b}), held);
  EXPECT_EQ(half.r, GetParam().expected[0] == 174 ? 173 : GetParam().expected[0]);
  EXPECT_EQ(half.a, 128);
}

INSTANTIATE_TEST_SUITE_P(Correction, SemiTransparentJob, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.root); });

}  // namespace
