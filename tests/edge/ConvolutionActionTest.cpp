// The convolution action of the Edge module, loaded from the built module
// and run through the row pipeline, against a direct convolution written
// here from the arithmetic: every kernel of a table over both pixel kinds,
// every edge mode and every channel choice; then the worked cases.
#include "Edge/ConvolutionParameters.h"
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/UserDefaults.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kernel = std::array<std::array<int, 9>, 9>;  // [row from the top][column from the left]

using Image = action_fixtures::RowImage;

std::shared_ptr<Image> noiseImage(int w, int h, bool cmyka, uint32_t seed) {
  auto image = std::make_shared<Image>(w, h, cmyka);
  for (uint8_t& b : image->bytes()) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
  return image;
}

std::shared_ptr<Image> flatImage(int w, int h, bool cmyka, std::vector<uint8_t> pixel) {
  auto image = std::make_shared<Image>(w, h, cmyka);
  for (size_t i = 0; i < image->bytes().size(); ++i) image->bytes()[i] = pixel[i % pixel.size()];
  return image;
}

struct Settings {
  Kernel kernel{};
  int denominator = 1;
  double bias = 0.0;
  bool chroma = true;
  bool alpha = false;
};

std::shared_ptr<ActionData> dataFor(const Settings& s) {
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) data->setInt(s.kernel[size_t(r)][size_t(c)], convolution::matrixKey(r, c));
  data->setInt(s.denominator, convolution::denominatorKey);
  data->setDouble(s.bias, convolution::biasKey);
  data->setBool(s.chroma, convolution::chromaKey);
  data->setBool(s.alpha, convolution::alphaKey);
  return data;
}

// Runs the action over the whole image as the engine does, row by row, with
// the row caches taking the given edge mode from the preferences.
std::shared_ptr<Image> run(const std::shared_ptr<ActionData>& data, const std::shared_ptr<Image>& source,
                           int wrapMode = 0) {
  UserDefaults::standardUserDefaults().setInteger(wrapMode, "bWrap");
  std::shared_ptr<Action> action = ClassRegistry::shared().create<Action>("ConvolutionAction");
  if (!action) return nullptr;
  auto out = std::make_shared<Image>(source->width(), source->height(), source->isCMYKA());
  action->initWithEngineData(data);
  action->setSource(source);
  action->setDestination(out);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = 0; y < source->height(); ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
  return out;
}

// ---- the reference, one pixel at a time ----

int wrapped(int n, int size) { return ((n % size) + size) % size; }

// The source byte at (x, y) as the edge mode answers it.
int sample(Image& image, int x, int y, int c, int mode) {
  const int w = image.width(), h = image.height();
  if (x >= 0 && x < w && y >= 0 && y < h) return image.at(x, y)[c];
  if (mode == 1) return image.at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1))[c];
  if (mode == 2) return image.at(wrapped(x, w), wrapped(y, h))[c];
  return 0;
}

std::vector<uint8_t> reference(const Settings& s, Image& image, int mode) {
  const int n = image.channels();
  const int64_t d = s.denominator < 1 ? 1 : s.denominator;
  const int64_t bias = int64_t(std::floor(255.0 * s.bias + 0.5));
  std::vector<uint8_t> out = image.bytes();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      for (int c = 0; c < n; ++c) {
        if (!(c == n - 1 ? s.alpha : s.chroma)) continue;
        int64_t sum = d * bias;
        // Panel row r lies 4 - r rows up (rows count from the bottom),
        // column c' lies c' - 4 columns right.
        for (int r = 0; r < 9; ++r)
          for (int k = 0; k < 9; ++k)
            sum += int64_t(s.kernel[size_t(r)][size_t(k)]) * sample(image, x + k - 4, y + 4 - r, c, mode);
        const int64_t q = sum / d;
        out[size_t((y * image.width() + x) * n + c)] = uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
      }
  return out;
}

// The first differing byte, for messages.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int w, int n) {
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      const int p = int(i) / n;
      return "pixel (" + std::to_string(p % w) + ", " + std::to_string(p / w) + ") channel " +
             std::to_string(int(i) % n) + ": " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    }
  return "";
}

Kernel kernelFrom(std::function<int(int, int)> f) {
  Kernel k{};
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) k[size_t(r)][size_t(c)] = f(r, c);
  return k;
}

class Convolution : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::loadBuiltModule("Edge")) << "Edge.ovmodule did not load from "
                                                      << testsupport::builtModulesDir();
  }
};

}  // namespace

TEST_F(Convolution, RegisteredAsAnActionByTheModule) {
  EXPECT_TRUE(ClassRegistry::shared().isKindOf<Action>("ConvolutionAction"));
  EXPECT_TRUE(ClassRegistry::shared().create<Action>("ConvolutionAction"));
}

TEST_F(Convolution, MatchesTheDirectConvolution) {
  uint32_t seed = 99;
  auto random = [&seed](int lo, int hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
  };
  struct Case {
    const char* name;
    Settings settings;
  };
  Settings full;
  full.kernel = kernelFrom([&](int, int) { return random(-9, 20); });
  full.denominator = 97;
  full.bias = 0.1;
  Settings blur3;
  blur3.kernel = kernelFrom([](int r, int c) { return std::abs(r - 4) <= 1 && std::abs(c - 4) <= 1 ? 1 + (r == 4) + (c == 4) : 0; });
  blur3.denominator = 16;
  Settings laplace;
  laplace.kernel = kernelFrom([](int r, int c) { return r == 4 && c == 4 ? 8 : std::abs(r - 4) <= 1 && std::abs(c - 4) <= 1 ? -1 : 0; });
  laplace.bias = 0.5;
  Settings corner;  // an uneven box off the centre, with a zero row inside
  corner.kernel[0][6] = 3;
  corner.kernel[2][8] = -2;
  corner.kernel[1][7] = 0;
  corner.denominator = 2;
  corner.bias = -0.25;
  corner.alpha = true;
  Settings wide;  // sums far beyond 32 bits
  wide.kernel = kernelFrom([&](int r, int c) { return (r + c) % 3 == 0 ? random(-4000000, 4000000) : 0; });
  wide.denominator = 1999999999;
  wide.bias = 3.0;
  wide.alpha = true;
  Settings bigWeights;  // weights past 16 bits whose sums fit 32 bits
  bigWeights.kernel[4][4] = 70000;
  bigWeights.kernel[4][3] = -40000;
  bigWeights.denominator = 30000;
  Settings row;  // one row of nine taps
  row.kernel = kernelFrom([](int r, int c) { return r == 4 ? c - 3 : 0; });
  row.denominator = 5;
  row.chroma = false;
  row.alpha = true;
  Settings large;  // 16-bit weights whose sums need 32 bits and a double quotient
  large.kernel = kernelFrom([&](int, int) { return random(-32767, 32767); });
  large.denominator = 3000;
  large.bias = 100.0;
  Settings shortLimit;  // sums up to 128 × 252 + 255, still inside 16 bits
  shortLimit.kernel[4][4] = 1;
  shortLimit.denominator = 128;
  shortLimit.bias = 0.99;
  Settings pastShort;  // every sum above 200 × 166, past 16 bits
  pastShort.kernel[4][4] = 1;
  pastShort.denominator = 200;
  pastShort.bias = 0.65;
  const std::vector<Case> cases{{"large 16-bit weights", large}, {"16-bit sums at the limit", shortLimit},
                                {"just past 16-bit sums", pastShort},{"full 9x9", full},   {"3x3 blur", blur3},       {"laplace", laplace},
                                {"corner box", corner}, {"64-bit sums", wide}, {"weights past 16 bits", bigWeights},
                                {"one row", row}};
  for (bool cmyka : {false, true})
    for (int mode : {0, 1, 2})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (cmyka ? " CMYKA" : " RGBA") + " edge mode " + std::to_string(mode));
        // Narrower and shorter than the kernel in places, so the edges meet.
        auto source = noiseImage(37, 12, cmyka, 7u + uint32_t(mode));
        auto out = run(dataFor(c.settings), source, mode);
        ASSERT_TRUE(out);  // the fixture fails any read outside the source
        const auto want = reference(c.settings, *source, mode);
        EXPECT_EQ(firstDifference(out->bytes(), want, 37, source->channels()), "");
      }
}

TEST_F(Convolution, DefaultsAndUnselectedChannelsLeaveTheImage) {
  for (bool cmyka : {false, true}) {
    SCOPED_TRACE(cmyka ? "CMYKA" : "RGBA");
    auto source = noiseImage(20, 15, cmyka, 3);
    auto defaults = ActionData::engineDataForRootName(convolution::rootName);
    convolution::writeDefaults(*defaults);
    EXPECT_EQ(run(defaults, source)->bytes(), source->bytes());
    // No key at all: nothing is filtered.
    EXPECT_EQ(run(std::make_shared<ActionData>(), source)->bytes(), source->bytes());
    Settings none;
    none.kernel = kernelFrom([](int r, int c) { return r * 3 - c; });
    none.bias = 0.7;
    none.chroma = none.alpha = false;
    EXPECT_EQ(run(dataFor(none), source)->bytes(), source->bytes());
  }
}

TEST_F(Convolution, ZeroSumKernelsGiveTheBiasOnFlatAreas) {
  Settings s;
  s.kernel = kernelFrom([](int r, int c) { return r == 4 && c == 4 ? 8 : std::abs(r - 4) <= 1 && std::abs(c - 4) <= 1 ? -1 : 0; });
  s.bias = 0.5;
  for (bool cmyka : {false, true}) {
    SCOPED_TRACE(cmyka ? "CMYKA" : "RGBA");
    auto flat = cmyka ? flatImage(12, 12, true, {10, 200, 33, 90, 170}) : flatImage(12, 12, false, {10, 200, 33, 170});
    auto out = run(dataFor(s), flat, 1);
    const int n = flat->channels();
    for (int c = 0; c < n - 1; ++c) EXPECT_EQ(out->at(5, 5)[c], 128) << "channel " << c;
    EXPECT_EQ(out->at(5, 5)[n - 1], 170);  // alpha not selected
    // The alpha channel alone, without bias: transparent where alpha is uniform.
    Settings a = s;
    a.bias = 0.0;
    a.chroma = false;
    a.alpha = true;
    out = run(dataFor(a), flat, 1);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(out->at(x, y)[n - 1], 0) << x << ", " << y;
    EXPECT_EQ(out->at(3, 3)[0], 10);  // colours kept
  }
}

TEST_F(Convolution, TopRightEntryTakesThePixelFourRightAndFourUp) {
  Settings s;
  s.kernel[0][8] = 1;
  auto source = noiseImage(16, 14, false, 5);
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("edge mode " + std::to_string(mode));
    auto out = run(dataFor(s), source, mode);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(out->at(2, 3)[c], source->at(6, 7)[c]);
      EXPECT_EQ(out->at(0, 0)[c], source->at(4, 4)[c]);
    }
    EXPECT_EQ(out->at(2, 3)[3], source->at(2, 3)[3]);
    // Past the top-right corner the edge mode answers.
    const uint8_t* corner = out->at(13, 12);
    const uint8_t want = mode == 0 ? 0 : mode == 1 ? source->at(15, 13)[1] : source->at(1, 2)[1];
    EXPECT_EQ(corner[1], want);
  }
}

TEST_F(Convolution, DenominatorsBelowOneAreOne) {
  Settings s;
  s.kernel = kernelFrom([](int r, int c) { return (r + 2 * c) % 5 - 1; });
  s.bias = 0.2;
  auto source = noiseImage(18, 11, true, 8);
  s.denominator = 1;
  const auto one = run(dataFor(s), source)->bytes();
  for (int d : {0, -3, -2147483647}) {
    s.denominator = d;
    EXPECT_EQ(run(dataFor(s), source)->bytes(), one) << "denominator " << d;
  }
}

TEST_F(Convolution, MatrixKeysEndInALineFeed) {
  // The same kernel under keys without the line feed is not read: the
  // kernel is all zeros and every colour becomes the bias.
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  data->setInt(0, convolution::matrixKey(4, 4));  // the default identity
  data->setInt(1, "Matrix44");
  data->setDouble(0.2, convolution::biasKey);
  data->setBool(true, convolution::chromaKey);
  auto source = noiseImage(10, 10, false, 2);
  auto out = run(data, source);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(out->at(x, y)[0], 51);
      EXPECT_EQ(out->at(x, y)[3], source->at(x, y)[3]);
    }
  data->setInt(1, convolution::matrixKey(4, 4));
  data->setDouble(0.0, convolution::biasKey);
  EXPECT_EQ(run(data, source)->bytes(), source->bytes());
}

TEST_F(Convolution, ExactMultiplesOfTheDenominatorDivideExactly) {
  // The centre weight equal to the denominator is the identity, whatever
  // the quotient's rounding on the way.
  auto source = noiseImage(64, 9, false, 11);
  for (int d : {3, 7, 10, 49, 97, 255, 1000, 30001, 8388607}) {
    Settings s;
    s.kernel[4][4] = d;
    s.denominator = d;
    s.alpha = true;
    EXPECT_EQ(run(dataFor(s), source)->bytes(), source->bytes()) << "denominator " << d;
  }
}

TEST_F(Convolution, LargeDenominatorsGiveTheExactQuotient) {
  // Every byte value under one tap of ±1 with a bias of a few whole steps:
  // the sums land on and one beside the multiples of the denominator, where
  // a quotient through single precision can round up past the integer.
  auto ramp = std::make_shared<Image>(64, 4, false);
  for (size_t i = 0; i < ramp->bytes().size(); ++i) ramp->bytes()[i] = uint8_t(i);
  for (int d : {4097, 65535, 1000003, 8388607, 2147483647})
    for (int weight : {-1, 1})
      for (int steps : {0, 1, 7, 200}) {
        Settings s;
        s.kernel[4][4] = weight;
        s.denominator = d;
        s.bias = steps / 255.0;
        s.alpha = true;
        SCOPED_TRACE("denominator " + std::to_string(d) + " weight " + std::to_string(weight) + " bias " +
                     std::to_string(steps));
        auto out = run(dataFor(s), ramp);
        ASSERT_TRUE(out);
        EXPECT_EQ(firstDifference(out->bytes(), reference(s, *ramp, 0), 64, 4), "");
      }
  // The sum 7 × 1000003 − 1 divides to 6, not 7.
  Settings s;
  s.kernel[4][4] = -1;
  s.denominator = 1000003;
  s.bias = 7 / 255.0;
  auto ones = flatImage(16, 3, false, {1, 1, 1, 255});
  auto out = run(dataFor(s), ones);
  ASSERT_TRUE(out);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(out->at(x, 1)[0], 6) << x;
}

TEST_F(Convolution, OuterProductKernelsMatchTheDirectConvolution) {
  // Kernels that are the product of a column and a row, which may run as
  // two passes: each must give the full kernel's bytes, over both pixel
  // kinds, every edge mode, images narrower than the kernel and odd sizes,
  // whole rows and rows asked for in pieces.
  auto product = [](std::vector<int> column, std::vector<int> row, int top, int left) {
    Kernel k{};
    for (size_t r = 0; r < column.size(); ++r)
      for (size_t c = 0; c < row.size(); ++c) k[size_t(top) + r][size_t(left) + c] = column[r] * row[c];
    return k;
  };
  const std::vector<int> binomial9{1, 8, 28, 56, 70, 56, 28, 8, 1};
  struct Case {
    const char* name;
    Settings settings;
  };
  std::vector<Case> cases;
  auto add = [&cases](const char* name, Kernel k, int d, double bias, bool alpha) {
    Settings s;
    s.kernel = k;
    s.denominator = d;
    s.bias = bias;
    s.alpha = alpha;
    cases.push_back({name, s});
  };
  add("9x9 binomial", product(binomial9, binomial9, 0, 0), 65536, 0.0, true);
  add("3x3 binomial", product({1, 2, 1}, {1, 2, 1}, 3, 3), 16, 0.0, false);
  add("1x9", product({1}, {1, -2, 3, -4, 5, -4, 3, -2, 1}, 4, 0), 3, 0.2, false);
  add("9x1", product(binomial9, {1}, 0, 4), 256, 0.0, true);
  add("sharpen-like 5x5", product({-1, -2, 9, -2, -1}, {-1, 3, 3, 3, -1}, 2, 1), 21, 0.1, false);
  add("off-centre 4x6", product({3, -1, 2, 5}, {2, 0, -7, 1, 1, 4}, 0, 3), 11, -0.3, true);
  add("weights past 16 bits", product({300, -200, 100}, {250, 0, 400, -150, 350}, 2, 2), 3000000, 0.05, false);
  add("sums near 32 bits", product({128, -129}, {16000, -16000, 1}, 3, 3), 4000000, 0.0, true);
  for (bool cmyka : {false, true})
    for (int mode : {0, 1, 2})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (cmyka ? " CMYKA" : " RGBA") + " edge mode " + std::to_string(mode));
        for (auto size : {std::pair{37, 12}, std::pair{5, 3}, std::pair{641, 11}}) {
          auto source = noiseImage(size.first, size.second, cmyka, 31u + uint32_t(mode));
          const auto want = reference(c.settings, *source, mode);
          auto out = run(dataFor(c.settings), source, mode);
          ASSERT_TRUE(out);
          EXPECT_EQ(firstDifference(out->bytes(), want, size.first, source->channels()), "");
        }
        // Rows in pieces of 7 pixels from a run of the action itself, from
        // the bottom row up.
        auto source = noiseImage(37, 12, cmyka, 5u);
        const auto want = reference(c.settings, *source, mode);
        UserDefaults::standardUserDefaults().setInteger(mode, "bWrap");
        std::shared_ptr<Action> action = ClassRegistry::shared().create<Action>("ConvolutionAction");
        auto out = std::make_shared<Image>(37, 12, cmyka);
        out->bytes() = source->bytes();
        action->initWithEngineData(dataFor(c.settings));
        action->setSource(source);
        action->setDestination(out);
        action->preLaunchMainThread();
        action->preLaunchExecThread();
        const int n = source->channels();
        for (int y = 11; y >= 0; --y)
          for (int x = 0; x < 37; x += 7) {
            const int count = std::min(7, 37 - x);
            if (cmyka)
              action->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(out->at(x, y)), x, y, count);
            else
              action->getRGBAPixel(reinterpret_cast<RGBAPixel*>(out->at(x, y)), x, y, count);
          }
        action->postEndExecThread();
        action->postEndMainThread();
        UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
        EXPECT_EQ(firstDifference(out->bytes(), want, 37, n), "") << "in pieces";
      }
}
