// The ordered, mezzotint and stochastic dithers loaded from the module,
// against thresholds and level steps computed here from their definitions.
#include <gtest/gtest.h>

#include <map>

#include "Halftone/RegularDitherAction.h"
#include "HalftoneTestSupport.h"
#include "kit/HVRandom.h"
#include "platform/ClassRegistry.h"

using namespace halftonetest;

namespace {

// The recursive ordered threshold from the bits of the row and column.
int orderedThreshold(int row, int column) {
  static const int d[2][2] = {{0, 3}, {2, 1}};
  int t = 0;
  for (int k = 0; k < 4; ++k) t += d[(row >> k) & 1][(column >> k) & 1] << (2 * (3 - k));
  return t;
}

int mezzotintThreshold(int x, int y) {
  uint32_t state = 0;
  HVSetSeedPoint(&state, x, y);
  return HVRandom(&state) & 0xff;
}

std::shared_ptr<RegularDitherAction> preparedAction(const std::string& root, const std::shared_ptr<Image>& source) {
  auto data = dataFor(root);
  auto action = std::static_pointer_cast<RegularDitherAction>(ClassRegistry::shared().create<Action>(root + "Action"));
  if (!action) return nullptr;
  action->initWithEngineData(data);
  action->setSource(source);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  return action;
}

}  // namespace

TEST(OrderedDither, MatrixIsTheRecursiveOrderOfAllValues) {
  auto action = preparedAction("RegularDither", std::make_shared<Image>(4, 4, false));
  ASSERT_TRUE(action);
  const std::vector<int>& m = action->matrixOf(RegularDitherAction::R);
  ASSERT_EQ(action->matrixWidth(RegularDitherAction::R), 16);
  ASSERT_EQ(m.size(), 256u);
  const int row0[16] = {0, 192, 48, 240, 12, 204, 60, 252, 3, 195, 51, 243, 15, 207, 63, 255};
  const int row1[16] = {128, 64, 176, 112, 140, 76, 188, 124, 131, 67, 179, 115, 143, 79, 191, 127};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(m[size_t(c)], row0[c]);
    EXPECT_EQ(m[size_t(16 + c)], row1[c]);
  }
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) EXPECT_EQ(m[size_t(r * 16 + c)], orderedThreshold(r, c)) << r << "," << c;
}

TEST(OrderedDither, LevelTablesFollowTheirDefinition) {
  // Levels as stored: truncated, limited to 2 … 255, unreadable as 2.
  const std::map<std::string, int> stored = {{"2", 2}, {"3.9", 3}, {"1", 2}, {"-7", 2}, {"255", 255},
                                             {"4000", 255}, {"nan", 2}, {"junk", 2}, {"129", 129}, {"200", 200}};
  for (const auto& [text, levels] : stored) {
    auto data = dataFor("RegularDither");
    data->setObject(PlistValue(text), "Levels");
    auto action = std::static_pointer_cast<RegularDitherAction>(ClassRegistry::shared().create<Action>("RegularDitherAction"));
    ASSERT_TRUE(action);
    action->initWithEngineData(data);
    action->setSource(std::make_shared<Image>(1, 1, false));
    action->preLaunchExecThread();
    EXPECT_EQ(action->levelCount(), levels) << text;
    for (int v = 0; v < 256; ++v) {
      const Step s = stepOf(v, levels);
      EXPECT_EQ(action->lowOf(v), s.low) << text << " v " << v;
      EXPECT_EQ(action->indexOf(v), s.index) << text << " v " << v;
      if (s.index > 0) {
        EXPECT_EQ(action->highOf(v), s.high) << text << " v " << v;
      }
    }
  }
  // Every level keeps its value whatever the threshold, also where levels
  // lie one apart.
  for (int levels : {2, 3, 16, 128, 129, 200, 255})
    for (int k = 0; k < levels; ++k) {
      const int level = k * 255 / (levels - 1);
      for (int t : {0, 128, 255}) EXPECT_EQ(dithered(level, t, levels), level) << levels << " " << k;
    }
  // The named cases: three levels split at 127; 127 is always 127.
  EXPECT_EQ(stepOf(127, 3).high, 127);
  EXPECT_GT(stepOf(127, 3).index, 255);
  EXPECT_EQ(stepOf(128, 3).low, 127);
}

// Every pixel of a random image, both pixel kinds, a few level counts,
// against the per-pixel definition: RegularDither with the recursive
// matrix, MezzotintDither with the seeded threshold of the position.
TEST(OrderedDither, EveryPixelFollowsItsThreshold) {
  for (const char* root : {"RegularDither", "MezzotintDither"})
    for (bool cmyka : {false, true})
      for (int levels : {2, 3, 7, 200}) {
        SCOPED_TRACE(std::string(root) + (cmyka ? " CMYKA " : " RGBA ") + std::to_string(levels));
        auto data = dataFor(root);
        data->setInt(levels, "Levels");
        auto source = randomImage(37, 21, cmyka, 11);
        auto out = action_fixtures::runAction(data, source);
        ASSERT_TRUE(out);
        const bool mezzotint = std::string(root) == "MezzotintDither";
        int wrong = 0;
        for (int y = 0; y < 21; ++y)
          for (int x = 0; x < 37; ++x)
            for (int c = 0; c < source->channels(); ++c) {
              const int t = mezzotint ? mezzotintThreshold(x, y) : orderedThreshold(y % 16, x % 16);
              wrong += out->at(x, y)[c] != dithered(source->at(x, y)[c], t, levels);
            }
        EXPECT_EQ(wrong, 0);
      }
}

TEST(OrderedDither, TwoLevelsShowTheShareOfTheValue) {
  // 128 is the upper level in exactly half of a 16 × 16 tile; 0 and 255
  // stay; 254 is 255 but where the threshold is 255.
  for (const auto& [value, upper] : {std::pair{128, 128}, std::pair{0, 0}, std::pair{255, 256}, std::pair{254, 255}}) {
    auto source = std::make_shared<Image>(16, 16, false);
    for (uint8_t& b : source->bytes()) b = uint8_t(value);
    auto out = action_fixtures::runAction(dataFor("RegularDither"), source);
    int count = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        EXPECT_TRUE(out->at(x, y)[0] == 0 || out->at(x, y)[0] == 255);
        count += out->at(x, y)[0] == 255;
      }
    EXPECT_EQ(count, upper) << value;
  }
}

TEST(OrderedDither, RowRequestsInPiecesMatchWholeRows) {
  for (const char* root : {"RegularDither", "MezzotintDither", "StochasticDither"})
    for (bool cmyka : {false, true}) {
      SCOPED_TRACE(root);
      auto source = randomImage(150, 3, cmyka, 5);
      auto action = preparedAction(root, source);
      ASSERT_TRUE(action);
      const int n = source->channels();
      std::vector<uint8_t> whole(size_t(150 * n)), pieces(size_t(150 * n));
      std::memcpy(whole.data(), source->at(0, 1), whole.size());
      std::memcpy(pieces.data(), source->at(0, 1), pieces.size());
      const auto run = [&](uint8_t* p, int x, int count) {
        if (cmyka)
          action->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(p), x, 1, count);
        else
          action->getRGBAPixel(reinterpret_cast<RGBAPixel*>(p), x, 1, count);
      };
      run(whole.data(), 0, 150);
      // Pieces starting at 0, 20 (matrix column 4 of 16), 61 and 130.
      for (const auto& [x, count] : {std::pair{0, 20}, std::pair{20, 41}, std::pair{61, 69}, std::pair{130, 20}})
        run(pieces.data() + size_t(x * n), x, count);
      EXPECT_EQ(whole, pieces);
    }
}

TEST(StochasticDither, StoredMatricesHoldEveryValueEquallyOften) {
  auto action = preparedAction("StochasticDither", std::make_shared<Image>(4, 4, true));
  ASSERT_TRUE(action);
  const int leading[4][4] = {{231, 24, 140, 119}, {235, 119, 67, 242}, {74, 247, 103, 219}, {45, 209, 1, 216}};
  using C = RegularDitherAction::Channel;
  const C channels[4] = {RegularDitherAction::R, RegularDitherAction::G, RegularDitherAction::B,
                         RegularDitherAction::K};
  for (int k = 0; k < 4; ++k) {
    const std::vector<int>& m = action->matrixOf(channels[k]);
    ASSERT_EQ(action->matrixWidth(channels[k]), 128);
    ASSERT_EQ(m.size(), 128u * 128u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[size_t(i)], leading[k][i]) << k;
    std::vector<int> counts(256);
    for (int v : m) ++counts[size_t(v)];
    for (int v = 0; v < 256; ++v) ASSERT_EQ(counts[size_t(v)], 64) << "matrix " << k + 1 << " value " << v;
    // Scattered: no two matrices agree on more than a few per cent.
    for (int j = 0; j < k; ++j) {
      const std::vector<int>& o = action->matrixOf(channels[j]);
      int same = 0;
      for (size_t i = 0; i < m.size(); ++i) same += m[i] == o[i];
      EXPECT_LT(same, 200) << k << " vs " << j;
    }
  }
  // Black and alpha share the fourth matrix, so on a CMYKA image with equal
  // K and alpha values they come out equal.
  EXPECT_EQ(action->matrixOf(RegularDitherAction::K), action->matrixOf(RegularDitherAction::A));
  auto source = randomImage(130, 5, true, 9);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 130; ++x) source->at(x, y)[4] = source->at(x, y)[3];
  auto out = action_fixtures::runAction(dataFor("StochasticDither"), source);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 130; ++x) {
      ASSERT_EQ(out->at(x, y)[3], out->at(x, y)[4]);
      const int t = action->matrixOf(RegularDitherAction::R)[size_t(y * 128 + x % 128)];
      ASSERT_EQ(out->at(x, y)[0], dithered(source->at(x, y)[0], t, 2));
    }
}

// Dispersed, as a void-and-cluster array is: the darkest sixteenth of the
// thresholds (1024 cells, one in four rows and columns on average) has
// hardly a darkest-sixteenth cell beside it, where a random arrangement
// has about 511 such neighbours (8 each, 1023 of 16383 of them dark); the
// brightest sixteenth likewise; and side neighbours are seldom within a
// level of each other (random: about 384 of the 32768 pairs).
TEST(StochasticDither, StoredMatricesAreDispersed) {
  auto action = preparedAction("StochasticDither", std::make_shared<Image>(4, 4, false));
  ASSERT_TRUE(action);
  for (RegularDitherAction::Channel c : {RegularDitherAction::R, RegularDitherAction::G, RegularDitherAction::B,
                                         RegularDitherAction::K}) {
    SCOPED_TRACE(int(c));
    const std::vector<int>& m = action->matrixOf(c);
    ASSERT_EQ(m.size(), 128u * 128u);
    const auto at = [&](int x, int y) { return m[size_t(((y + 128) % 128) * 128 + (x + 128) % 128)]; };
    int darkBesideDark = 0, brightBesideBright = 0, closeSides = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const int v = at(x, y);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            const int w = at(x + dx, y + dy);
            darkBesideDark += v < 16 && w < 16;
            brightBesideBright += v >= 240 && w >= 240;
          }
        closeSides += std::abs(v - at(x + 1, y)) <= 1;
        closeSides += std::abs(v - at(x, y + 1)) <= 1;
      }
    EXPECT_LT(darkBesideDark, 16);
    EXPECT_LT(brightBesideBright, 16);
    EXPECT_LT(closeSides, 16);
  }
}
