// Pseudo colour loaded from the module: every possible key against the
// gradient sampled here at the key's location.
#include <gtest/gtest.h>

#include <cmath>

#include "AlturaTestSupport.h"
#include "engine/numerics/HVColorSpread.h"

using namespace alturatest;

namespace {

// The palette entry of a key from the definition: the linear blend of the
// stops (sorted by location) at key / 1785.
int blend(double location, const std::vector<std::pair<double, double>>& stops) {
  double v = stops.front().second;
  for (size_t i = 1; i < stops.size(); ++i)
    if (location >= stops[i - 1].first && location <= stops[i].first) {
      const double f = (location - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
      v = stops[i - 1].second + f * (stops[i].second - stops[i - 1].second);
      break;
    }
  return int(std::floor(255 * v + 0.5));
}

}  // namespace

TEST(PseudoColor, DefaultPaletteGreysByTheWeightedKey) {
  auto data = dataFor("PseudoColor");
  EXPECT_TRUE(data->canDefineMask());
  auto source = std::make_shared<Image>(256, 3, false);
  for (int x = 0; x < 256; ++x) {
    source->set(x, 0, {x, 0, 0, 0});      // red, transparent: still opaque out
    source->set(x, 1, {0, x, 0, 255});    // green
    source->set(x, 2, {x, x, 255 - x, 9});
  }
  auto out = action_fixtures::runAction(data, source);
  ASSERT_TRUE(out);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint8_t* p = source->at(x, y);
      const int key = 2 * p[0] + 4 * p[1] + p[2];
      const int g = int(std::floor(255.0 * key / 1785 + 0.5));
      ASSERT_EQ(out->pixel(x, y), (Px{g, g, g, 255})) << x << "," << y;
    }
  EXPECT_EQ(out->pixel(255, 1)[0], 146);  // pure green
  EXPECT_EQ(out->pixel(255, 0)[0], 73);   // pure red
  // On ink, blank paper maps to black and full ink to white.
  auto ink = std::make_shared<Image>(2, 1, true);
  ink->set(0, 0, {0, 0, 0, 0, 255});
  ink->set(1, 0, {255, 255, 255, 255, 255});
  auto inked = action_fixtures::runAction(data, ink);
  EXPECT_EQ(inked->pixel(0, 0), (Px{0, 0, 0, 255, 255}));
  EXPECT_EQ(inked->pixel(1, 0), (Px{0, 0, 0, 0, 255}));
}

TEST(PseudoColor, ThreeStopGradientOverEveryKey) {
  HVColorSpread spread;
  spread.clear();
  spread.addColor(Color::calibratedRGB(1, 0, 0, 1), 0.0);
  spread.addColor(Color::calibratedRGB(0, 0, 1, 0.5f), 1.0);
  spread.addColor(Color::calibratedRGB(0, 1, 0, 1), 0.25);
  auto data = dataFor("PseudoColor");
  data->setObject(spread.parameterDictionary(), "Palette");
  // Every key 0 … 1785 from some pixel (B carries the remainder).
  auto source = std::make_shared<Image>(1786, 1, false);
  for (int key = 0; key < 1786; ++key) {
    const int g = std::min(key / 4, 255), rest = key - 4 * g, r = std::min(rest / 2, 255), b = rest - 2 * r;
    ASSERT_LE(b, 255);
    source->set(key, 0, {r, g, b, 255});
  }
  auto out = action_fixtures::runAction(data, source);
  ASSERT_TRUE(out);
  const std::vector<std::pair<double, double>> red{{0, 1}, {0.25, 0}, {1, 0}}, green{{0, 0}, {0.25, 1}, {1, 0}},
      blue{{0, 0}, {0.25, 0}, {1, 1}}, alpha{{0, 1}, {0.25, 1}, {1, 0.5}};
  int wrong = 0;
  for (int key = 0; key < 1786; ++key) {
    const double t = key / 1785.0;
    const Px e{blend(t, red), blend(t, green), blend(t, blue), blend(t, alpha)};
    const Px o = out->pixel(key, 0);
    for (int c = 0; c < 4; ++c) wrong += std::abs(o[size_t(c)] - e[size_t(c)]) > 1;
  }
  EXPECT_EQ(wrong, 0);
}
