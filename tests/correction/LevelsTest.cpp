// Levels and equalization: curves derived from the layer's histogram. Each
// run is checked against a reference that counts the image's bytes itself
// and maps every pixel, over both pixel kinds; then the worked cases, and
// the histogram taken from the layer rather than from the rows processed.
#include "Correction/CorrectionParameters.h"
#include "document/layers/Layer.h"
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "support/Bitmaps.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Image = action_fixtures::RowImage;
using Values = std::map<std::string, double>;

class Levels : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

std::shared_ptr<ActionData> dataFor(const std::string& root, const Values& values) {
  auto data = ActionData::engineDataForRootName(root);
  for (const auto& [key, value] : values) data->setDouble(value, key);
  return data;
}

std::shared_ptr<Image> run(const std::string& root, const Values& values, const std::shared_ptr<Image>& source) {
  return action_fixtures::runAction(dataFor(root, values), source);
}

int toByte(double v) { return int(std::clamp(std::trunc(255.0 * v + 0.5), 0.0, 255.0)); }

// Grey pixels (every colour channel alike) of the given levels, in turn.
std::shared_ptr<Image> greyImage(const std::vector<int>& levels, int count, bool cmyka) {
  auto image = std::make_shared<Image>(count, 1, cmyka);
  for (int x = 0; x < count; ++x)
    for (int c = 0; c < 3; ++c) image->at(x, 0)[c] = uint8_t(levels[size_t(x) % levels.size()]);
  return image;
}

std::shared_ptr<Image> randomImage(bool cmyka, uint32_t seed, int lo, int hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(lo, hi), any(0, 255);
  auto image = std::make_shared<Image>(37, 9, cmyka);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 37; ++x)
      for (int c = 0; c < image->channels(); ++c) image->at(x, y)[c] = uint8_t(c < 3 ? value(rng) : any(rng));
  return image;
}

// Samples of the three colour channels at each level.
std::vector<double> countLevels(Image& image) {
  std::vector<double> n(256, 0.0);
  for (size_t p = 0; p < image.bytes().size(); p += size_t(image.channels()))
    for (int c = 0; c < 3; ++c) n[image.bytes()[p + size_t(c)]] += 1;
  return n;
}

// The darkest level whose samples at or below it exceed `share` of all, and
// the lightest whose samples at or above it do, as the share of the range
// above it; the share itself where none does.
double blackPoint(const std::vector<double>& n, double share) {
  double total = 0, below = 0;
  for (double v : n) total += v;
  for (int level = 0; level < 256; ++level)
    if ((below += n[size_t(level)]) > share * total) return level / 255.0;
  return share;
}
double whiteShare(const std::vector<double>& n, double share) {
  double total = 0, above = 0;
  for (double v : n) total += v;
  for (int level = 255; level >= 0; --level)
    if ((above += n[size_t(level)]) > share * total) return 1.0 - level / 255.0;
  return share;
}

// The light curve of the run over the image.
using Curve = std::function<double(double)>;

Curve levelsCurve(Image& image, double minCut, double maxCut, double lo, double hi, double shift) {
  const auto n = countLevels(image);
  // As the levels function has it, to the last bit: a few inputs land on a
  // rounding boundary.
  const double a = blackPoint(n, minCut), w = 1.0 - whiteShare(n, maxCut);
  return [=](double v) {
    if (v <= a) return lo;
    if (v >= w) return hi;
    const double t = (v - a) / (w - a);
    const double bend = 1.0 - std::fabs(2.0 * t - 1.0);  // 1 at the middle
    return lo + (hi - lo) * (t + shift * bend);
  };
}

// Between the share of samples below the level and the share at or below it.
Curve equalizationCurve(Image& image, double lo, double hi) {
  const auto n = countLevels(image);
  double total = 0;
  for (double v : n) total += v;
  return [=](double x) {
    const int k = std::clamp(int(std::floor(255 * x + 0.5)), 0, 255);
    double below = 0;
    for (int i = 0; i < k; ++i) below += n[size_t(i)];
    const double q = (below + n[size_t(k)]) / total, p = below / total;
    return lo + (hi - lo) * (x * q + (1 - x) * p);
  };
}

// Levels act on light values, so inks through 1 − f(1 − x); equalization
// follows the counted values themselves, inks included.
std::vector<uint8_t> reference(Image& image, const Curve& f, bool inksDirect) {
  std::vector<uint8_t> out = image.bytes();
  const int n = image.channels();
  for (size_t p = 0; p < out.size(); p += size_t(n))
    for (int c = 0; c < 3; ++c) {
      const double x = out[p + size_t(c)] / 255.0;
      out[p + size_t(c)] = uint8_t(n == 4 || inksDirect ? toByte(f(x)) : toByte(1.0 - f(1.0 - x)));
    }
  return out;
}

void expectBytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, Image& source) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i]) {
      ADD_FAILURE() << "byte " << i << " (channel " << i % size_t(source.channels()) << ") of input "
                    << int(source.bytes()[i]) << ": " << int(got[i]) << ", want " << int(want[i]);
      return;
    }
}

TEST_F(Levels, MatchTheReferenceOverImagesAndSettings) {
  using namespace histogram;
  struct Setting {
    double minCut, maxCut, lo, hi, shift;
  };
  const std::vector<Setting> settings{
      {0.01, 0.01, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0, 0.0},   {0.2, 0.05, 0.1, 0.9, 0.3},
      {0.3, 0.4, 0.0, 1.0, -0.5},  {0.6, 0.6, 0.2, 0.7, 0.0},   {0.05, 0.1, 1.0, 0.0, 0.25},
      {1.0, 0.0, 0.0, 1.0, 0.0},   {0.0, 1.5, 0.3, 0.8, 0.5},
  };
  for (bool cmyka : {false, true})
    for (uint32_t seed : {1u, 2u}) {
      // Full range, and one squeezed into the middle so the stretch shows.
      auto source = seed == 1 ? randomImage(cmyka, seed, 0, 255) : randomImage(cmyka, seed, 60, 170);
      for (const Setting& s : settings) {
        SCOPED_TRACE(std::string(cmyka ? "CMYKA" : "RGBA") + " seed " + std::to_string(seed) + " setting " +
                     std::to_string(&s - settings.data()));
        auto out = run(rootName,
                       {{minimumCutKey, s.minCut},
                        {maximumCutKey, s.maxCut},
                        {minimumValueKey, s.lo},
                        {maximumValueKey, s.hi},
                        {midpointShiftKey, s.shift}},
                       source);
        ASSERT_TRUE(out);
        expectBytes(out->bytes(), reference(*source, levelsCurve(*source, s.minCut, s.maxCut, s.lo, s.hi, s.shift), false),
                    *source);
      }
      for (auto [lo, hi] : {std::pair{0.0, 1.0}, std::pair{0.2, 0.6}, std::pair{1.0, 0.0}}) {
        SCOPED_TRACE(std::string(cmyka ? "CMYKA" : "RGBA") + " equalization " + std::to_string(lo));
        auto out = run(equalization::rootName,
                       {{equalization::minimumValueKey, lo}, {equalization::maximumValueKey, hi}}, source);
        ASSERT_TRUE(out);
        expectBytes(out->bytes(), reference(*source, equalizationCurve(*source, lo, hi), true), *source);
      }
    }
}

// A layer of grey pixels of the levels, in equal numbers.
std::shared_ptr<Layer> greyLayer(const std::vector<int>& levels, bool cmyk) {
  const int w = int(levels.size()) * 20, h = 3;
  auto bitmap = testsupport::makeBitmap<OBitmap>(
      testsupport::layoutOf(cmyk ? NSDeviceCMYKColorSpace : NSDeviceRGBColorSpace, 8, false, false), w, h);
  if (!bitmap) return nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = uint8_t(levels[size_t(x) % levels.size()]);
      if (cmyk) {
        CMYKAPixel p{v, v, v, 0, 255};
        bitmap->putCMYKAPixel(&p, x, y, 1);
      } else {
        RGBAPixel p{v, v, v, 255};
        bitmap->putRGBAPixel(&p, x, y, 1);
      }
    }
  return Layer::initWithBitmap(bitmap, nullptr);
}

// The data's action run over `rows` as the engine runs it for `layer`.
std::shared_ptr<Image> runOnLayer(const std::shared_ptr<ActionData>& data, const std::shared_ptr<Layer>& layer,
                                  const std::shared_ptr<Image>& rows) {
  auto action = ClassRegistry::shared().create<Action>(data->module().value_or("") + "Action");
  if (!action || !layer) return nullptr;
  auto out = std::make_shared<Image>(rows->width(), rows->height(), rows->isCMYKA());
  action->initWithEngineData(data);
  action->setLayer(layer);
  action->setSource(rows);
  action->setDestination(out);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = 0; y < rows->height(); ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  return out;
}

// Grey inputs through the action whose layer holds the levels.
std::vector<int> mapped(const std::string& root, const Values& values, const std::vector<int>& levels,
                        const std::vector<int>& inputs, bool cmyka = false) {
  auto out = runOnLayer(dataFor(root, values), greyLayer(levels, cmyka), greyImage(inputs, int(inputs.size()), cmyka));
  std::vector<int> result;
  for (size_t i = 0; i < inputs.size(); ++i) result.push_back(out ? out->at(int(i), 0)[1] : -1);
  return result;
}

TEST_F(Levels, WorkedCases) {
  using namespace histogram;
  const std::vector<int> three{50, 100, 200};
  EXPECT_EQ(mapped(rootName, {}, three, {0, 50, 75, 100, 150, 200, 255}),
            (std::vector<int>{0, 0, 43, 85, 170, 255, 255}));
  EXPECT_EQ(mapped(rootName, {{midpointShiftKey, 0.5}}, three, {100, 125}), (std::vector<int>{170, 255}));
  // One level: both points fall on it and the black point wins.
  EXPECT_EQ(mapped(rootName, {}, {90}, {89, 90, 91}), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(mapped(rootName, {{minimumValueKey, 0.2}, {maximumValueKey, 0.8}}, {90}, {89, 90, 91}),
            (std::vector<int>{51, 51, 204}));
  // No cut puts the black point on the darkest level present; a whole cut
  // leaves the share as the level: minValue everywhere.
  EXPECT_EQ(mapped(rootName, {{minimumCutKey, 0.0}}, three, {49, 50, 51}), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(mapped(rootName, {{minimumCutKey, 1.0}}, three, {0, 100, 255}), (std::vector<int>{0, 0, 0}));
  // The data without any of its keys maps everything to 0.
  auto bare = ActionData::engineDataForRootName(rootName);
  for (const Parameter& p : parameters().parameters()) bare->removeObjectForKey(p.key);
  auto out = runOnLayer(bare, greyLayer(three, false), greyImage({0, 100, 255}, 3, false));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixel(2, 0), (action_fixtures::Px{0, 0, 0, 0}));

  EXPECT_EQ(mapped(equalization::rootName, {}, three, {0, 49, 50, 100, 150, 200, 255}),
            (std::vector<int>{0, 0, 17, 118, 170, 237, 255}));
  EXPECT_EQ(mapped(equalization::rootName, {}, {100}, {0, 99, 100, 101, 255}), (std::vector<int>{0, 0, 100, 255, 255}));
  EXPECT_EQ(mapped(equalization::rootName, {}, {0, 255}, {0, 1, 100, 254, 255}),
            (std::vector<int>{0, 128, 128, 128, 255}));
  // On inks the counted values map directly: the same table.
  EXPECT_EQ(mapped(equalization::rootName, {}, three, {0, 49, 50, 100, 150, 200, 255}, true),
            (std::vector<int>{0, 0, 17, 118, 170, 237, 255}));
}

TEST_F(Levels, AlphaAndBlackStay) {
  for (const char* root : {"Histogram", "Equalization"})
    for (bool cmyka : {false, true}) {
      auto source = randomImage(cmyka, 7, 40, 200);
      auto out = run(root, {{histogram::minimumCutKey, 0.2}, {histogram::midpointShiftKey, 0.4}}, source);
      ASSERT_TRUE(out);
      const int n = source->channels();
      for (size_t i = 0; i < source->bytes().size(); i += size_t(n))
        for (int c = 3; c < n; ++c) ASSERT_EQ(out->bytes()[i + size_t(c)], source->bytes()[i + size_t(c)]) << root;
    }
}

// The histogram is the whole layer's, not that of the rows processed.
TEST_F(Levels, CountTheWholeLayer) {
  EXPECT_EQ(mapped("Histogram", {}, {50, 100, 200}, {0, 75, 150}), (std::vector<int>{0, 43, 170}));
  EXPECT_EQ(mapped("Equalization", {}, {50, 100, 200}, {0, 75, 150}), (std::vector<int>{0, 85, 170}));
  // Without a layer the rows processed are counted.
  auto rows = greyImage({50, 100, 200}, 30, false);
  auto out = run("Histogram", {}, rows);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixel(1, 0), (action_fixtures::Px{85, 85, 85, 0}));
}

}  // namespace
