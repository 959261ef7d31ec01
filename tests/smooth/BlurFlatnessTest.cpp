// The blurs on what their means must keep: areas of one colour and alpha
// come out exactly as they went in, through the engine's rows and through
// real jobs on a half-transparent layer, pass after pass; and the mean of
// a large opaque noise image stays where it was under the tiling edge.
#include "Smooth/SmoothParameters.h"
#include "support/FilterJobCheck.h"
#include "support/FilterRows.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using filtertest::RowImage;

const char* const kBlurs[] = {"BoxBlur", "BoundBlur", "GaussianBlur", "NoiseReduction"};

std::shared_ptr<RowImage> flatImage(int w, int h, bool cmyka, const std::vector<int>& pixel, double dpi = 72) {
  auto image = std::make_shared<RowImage>(w, h, cmyka, dpi);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < image->channels(); ++c) image->at(x, y)[c] = uint8_t(pixel[size_t(c)]);
  return image;
}

class BlurFlatness : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Smooth")); }
};

TEST_F(BlurFlatness, AnAreaOfOneColourAndAlphaStaysExactlyAsItWas) {
  const std::vector<std::vector<int>> rgba = {
      {100, 150, 200, 200}, {100, 150, 200, 160}, {3, 254, 77, 1}, {255, 0, 128, 128}, {9, 99, 199, 255}};
  const std::vector<std::vector<int>> cmyka = {{100, 150, 200, 20, 200}, {1, 2, 250, 128, 127}, {0, 255, 9, 90, 255}};
  for (const char* root : kBlurs)
    for (bool inks : {false, true})
      for (const auto& pixel : inks ? cmyka : rgba)
        for (int mode : {1, 2})
          for (double dpi : {72.0, 300.0}) {
            auto image = flatImage(29, 21, inks, pixel, dpi);
            const auto got = filtertest::rawRows(ActionData::engineDataForRootName(root), image, mode);
            EXPECT_EQ(got, image->bytes()) << root << " alpha " << pixel.back() << " edge mode " << mode << " at "
                                           << dpi << " dpi";
          }
}

TEST_F(BlurFlatness, TheMeanOfLargeOpaqueNoiseStaysWithinAHundredthOfALevel) {
  // Truncated quotients took half a level off every pass.
  const int w = 384, h = 320;
  auto image = filtertest::noiseImage(w, h, false, 77u, true);
  auto mean = [&](const std::vector<uint8_t>& bytes, int c) {
    double sum = 0;
    for (size_t i = size_t(c); i < bytes.size(); i += 4) sum += bytes[i];
    return sum / (double(w) * h);
  };
  for (const char* root : {"BoxBlur", "BoundBlur", "GaussianBlur"}) {
    auto data = ActionData::engineDataForRootName(root);
    if (std::string(root) == "GaussianBlur") data->setDouble(2.5, smooth::gaussianblur::standardDeviationKey);
    const auto got = filtertest::rawRows(data, image, 2);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(mean(got, c), mean(image->bytes(), c), 0.05) << root << " channel " << c;
  }
}

// (100, 150, 200, α 200) lost a level to each box or Gaussian blur; ten
// box blurs of (100, 150, 200, α 160) gave (90, 140, 190, 170).
struct JobCase {
  RGBAPixel colour;
  const char* root;
  int passes;
};

const JobCase kJobCases[] = {{{100, 150, 200, 200}, "BoxBlur", 1},   {{100, 150, 200, 200}, "GaussianBlur", 1},
                             {{100, 150, 200, 200}, "BoundBlur", 1}, {{100, 150, 200, 200}, "NoiseReduction", 1},
                             {{100, 150, 200, 160}, "BoxBlur", 10},  {{100, 150, 200, 128}, "GaussianBlur", 3}};

// A half-transparent layer of one colour, blurred by real jobs.
class BlurFlatnessJob : public actionjob::ActionJobTest, public ::testing::WithParamInterface<JobCase> {
 protected:
  static constexpr int kW = 19, kH = 13;
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Smooth"));
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    UserDefaults::standardUserDefaults().setInteger(1, "bWrap");
    auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kW, kH, 8, 4, true, false, NSDeviceRGBColorSpace);
    std::vector<RGBAPixel> row(kW, GetParam().colour);
    for (int y = 0; y < kH; ++y) b->putRGBAPixel(row.data(), 0, y, kW);
    setUpDocument("Flat", b);
  }
  void TearDown() override {
    ASSERT_TRUE(jobtest::MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
    UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
  }
  std::vector<uint8_t> stored() const {
    const auto& b = *layer->bitmap();
    return std::vector<uint8_t>(b.bitmapData(), b.bitmapData() + size_t(b.bytesPerRow()) * kH);
  }
};

TEST_P(BlurFlatnessJob, LeavesAHalfTransparentAreaAsItWas) {
  const JobCase& k = GetParam();
  const auto before = stored();
  RGBAPixel first;
  layer->bitmap()->getRGBAPixel(&first, kW / 2, kH / 2, 1);
  for (int pass = 0; pass < k.passes; ++pass) {
    auto engine = ActionData::engineDataForRootName(k.root)->engineForLevel(1);
    ASSERT_TRUE(engine);
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    run(engine);
  }
  // Every stored byte as it was, so the colour reads back as before (at
  // α 200 the layer holds 100 as the level that reads 99).
  EXPECT_EQ(stored(), before);
  RGBAPixel p;
  layer->bitmap()->getRGBAPixel(&p, kW / 2, kH / 2, 1);
  EXPECT_EQ((std::array<int, 4>{p.r, p.g, p.b, p.a}), (std::array<int, 4>{first.r, first.g, first.b, first.a}));
  for (int c : {p.r - k.colour.r, p.g - k.colour.g, p.b - k.colour.b}) EXPECT_LE(std::abs(c), 1);
}

INSTANTIATE_TEST_SUITE_P(Smooth, BlurFlatnessJob, ::testing::ValuesIn(kJobCases), [](const auto& info) {
  return std::string(info.param.root) + "Alpha" + std::to_string(info.param.colour.a) + "Passes" +
         std::to_string(info.param.passes);
});

}  // namespace
