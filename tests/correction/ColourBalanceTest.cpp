// Hue shift, saturation and tone: operations on a pixel's channels relative
// to its own grey level or hue, checked pixel by pixel against references
// written from their definitions over both pixel kinds, then the worked cases.
#include "Correction/CorrectionParameters.h"
#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "raster/PixelColor.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Image = action_fixtures::RowImage;
using Px = action_fixtures::Px;
using Values = std::map<std::string, double>;

class ColourBalance : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// Only the given keys are set; the others keep the action's defaults, so an empty map tests the
// defaults themselves.
std::shared_ptr<Image> run(const std::string& root, const Values& values, const std::shared_ptr<Image>& source) {
  auto data = ActionData::engineDataForRootName(root);
  for (const auto& [key, value] : values) data->setDouble(value, key);
  return action_fixtures::runAction(data, source);
}

std::shared_ptr<Image> randomImage(bool cmyka, uint32_t seed) {
  std::mt19937 rng(seed);
  // The distribution is over int because the standard does not allow it for byte types. Its
  // sequence may differ between standard libraries, which does no harm as the expected values are
  // derived from the image itself.
  std::uniform_int_distribution<int> any(0, 255);
  auto image = std::make_shared<Image>(64, 16, cmyka);
  for (uint8_t& b : image->bytes()) b = uint8_t(any(rng));
  // Some grey pixels and some with two equal channels.
  for (int x = 0; x < 8; ++x) {
    // In the first row, pixels 0 to 3 are fully grey and pixels 4 to 7 have only their first two
    // channels equal. Random bytes would seldom give these ties, where the hue is undefined or two
    // channels share an extreme.
    uint8_t* p = image->at(x, 0);
    p[1] = p[0];
    if (x < 4) p[2] = p[0];
  }
  return image;
}

// A pixel's three colour channels through a reference, the rest as they were.
using Colours = std::array<int, 3>;
using Reference = std::function<Colours(const Colours&)>;

// Steps by the image's channel count, 4 or 5, and replaces the first three bytes of each pixel in
// a copy, so alpha and black are expected back unchanged.
std::vector<uint8_t> reference(Image& image, const Reference& f) {
  std::vector<uint8_t> out = image.bytes();
  for (size_t p = 0; p < out.size(); p += size_t(image.channels())) {
    const Colours got = f({out[p], out[p + 1], out[p + 2]});
    for (int c = 0; c < 3; ++c) out[p + size_t(c)] = uint8_t(got[size_t(c)]);
  }
  return out;
}

// Clamps while still in floating point, since converting a double beyond the range of int is
// undefined.
int limit(double v) { return int(std::clamp(v, 0.0, 255.0)); }
// Maps a setting to a scale: -1 gives 0, -0.5 gives 0.25, 0 gives 1, 0.5 gives 2.25 and 1 gives 4.
// Anything under -1 counts as -1; without that the square would grow again.
double factor(double value) { return std::pow(std::max(value, -1.0) + 1.0, 2.0); }

// Each channel moved away from (r + 2g + b) / 4, truncated, by the factor of
// its side; inks as their complements when asked.
Reference distanceScaling(std::array<double, 3> below, std::array<double, 3> above, bool complements) {
  // The arrays are captured by value, so the returned function outlives this call's arguments.
  return [=](const Colours& in) {
    Colours v = in;
    if (complements)
      for (int& c : v) c = 255 - c;
    // For (200, 100, 50) this is 450 / 4 = 112, the fraction being dropped.
    const int grey = (v[0] + 2 * v[1] + v[2]) / 4;
    Colours out{};
    for (size_t c = 0; c < 3; ++c) {
      const int d = v[c] - grey;
      // Halves round upwards, also for negative distances: -62 * 0.25 = -15.5 becomes -15. A
      // distance of 0 stays at grey whichever factor is taken.
      out[c] = limit(grey + std::floor(d * (d <= 0 ? below[c] : above[c]) + 0.5));
      if (complements) out[c] = 255 - out[c];
    }
    return out;
  };
}

// Reports only the first differing byte, with the source pixel it came from, so that one wrong
// formula does not flood the log.
void expectBytes(Image& out, const std::vector<uint8_t>& want, Image& source) {
  for (size_t i = 0; i < want.size(); ++i)
    if (out.bytes()[i] != want[i]) {
      // Rounds the index down to the pixel's first byte: with 4 channels, index 10 gives p = 8 and
      // channel 2.
      const size_t p = i - i % size_t(source.channels());
      ADD_FAILURE() << "channel " << i - p << " of pixel (" << int(source.bytes()[p]) << ", "
                    << int(source.bytes()[p + 1]) << ", " << int(source.bytes()[p + 2]) << "): " << int(out.bytes()[i])
                    << ", want " << int(want[i]);
      return;
    }
}

TEST_F(ColourBalance, SaturationAndToneMatchTheReference) {
  using namespace tone;
  struct Case {
    std::string root;
    Values values;
    std::array<double, 3> below, above;  // factors of R, G, B on each side of grey
  };
  auto same = [](double v) { return std::array<double, 3>{factor(v), factor(v), factor(v)}; };
  // In the tone cases cyan, magenta and yellow supply the factors below grey for red, green and
  // blue, and the three lights those above. The -3.0 and -1.5 entries check that values under -1
  // act as -1.
  const std::vector<Case> cases{
      {"Saturation", {}, same(0), same(0)},
      {"Saturation", {{saturation::saturationKey, -1.0}}, same(-1), same(-1)},
      {"Saturation", {{saturation::saturationKey, -0.37}}, same(-0.37), same(-0.37)},
      {"Saturation", {{saturation::saturationKey, 0.5}}, same(0.5), same(0.5)},
      {"Saturation", {{saturation::saturationKey, 4.0}}, same(4), same(4)},
      {"Saturation", {{saturation::saturationKey, -3.0}}, same(-1), same(-1)},
      {"Tone", {}, same(0), same(0)},
      {"Tone",
       {{redKey, 0.5}, {yellowKey, -0.2}, {greenKey, 0.1}, {cyanKey, -1.5}, {blueKey, 0.9}, {magentaKey, -0.6}},
       {factor(-1), factor(-0.6), factor(-0.2)},
       {factor(0.5), factor(0.1), factor(0.9)}},
      {"Tone", {{cyanKey, 0.5}, {greenKey, -0.75}}, {factor(0.5), 1, 1}, {1, factor(-0.75), 1}},
  };
  for (const Case& c : cases)
    for (bool cmyka : {false, true}) {
      // The case number comes from the address, which works because c is a reference into the
      // vector and not a copy.
      SCOPED_TRACE(c.root + (cmyka ? " CMYKA" : " RGBA") + " case " + std::to_string(&c - cases.data()));
      auto source = randomImage(cmyka, 5);
      auto out = run(c.root, c.values, source);
      ASSERT_TRUE(out);
      // Saturation scales the inks around their own grey; tone works on
      // the complements of inks.
      const bool complements = cmyka && c.root == "Tone";
      expectBytes(*out, reference(*source, distanceScaling(c.below, c.above, complements)), *source);
    }
}

// The hue in degrees, 0 to 360, of the standard hexagonal model.
double hueOf(const Colours& v) {
  const int mx = std::max({v[0], v[1], v[2]}), mn = std::min({v[0], v[1], v[2]});
  const double d = mx - mn;
  // A grey has no hue; returning here also avoids dividing by zero.
  if (d == 0) return 0;
  // The largest channel chooses the sector. With red largest the quotient lies between -1 and 1,
  // and adding 6 before fmod keeps it from going negative: (255, 0, 128) gives about 5.5, or 330
  // degrees.
  double h = mx == v[0] ? std::fmod((v[1] - v[2]) / d + 6.0, 6.0) : mx == v[1] ? (v[2] - v[0]) / d + 2.0
                                                                              : (v[0] - v[1]) / d + 4.0;
  return 60.0 * h;
}

TEST_F(ColourBalance, HueShiftKeepsTheEndsAndTurnsTheHue) {
  // The list includes angles beyond a full turn both ways: 719 acts as 359 and -1000 as 80.
  for (double angle : {15.0, 120.0, -75.5, 300.0, 719.0, -1000.0})
    for (bool cmyka : {false, true}) {
      SCOPED_TRACE(std::to_string(angle) + (cmyka ? " CMYKA" : " RGBA"));
      auto source = randomImage(cmyka, 9);
      auto out = run("HueShift", {{hueshift::hueShiftKey, angle}}, source);
      ASSERT_TRUE(out);
      const int n = source->channels();
      for (size_t p = 0; p < source->bytes().size(); p += size_t(n)) {
        Colours in{}, got{};
        for (size_t c = 0; c < 3; ++c) {
          in[c] = source->bytes()[p + c];
          got[c] = out->bytes()[p + c];
          // Inks are compared as light values, so one set of checks serves both pixel kinds.
          if (cmyka) in[c] = 255 - in[c], got[c] = 255 - got[c];
        }
        for (int c = 3; c < n; ++c) ASSERT_EQ(out->bytes()[p + size_t(c)], source->bytes()[p + size_t(c)]);
        // Turning the hue must leave the largest and smallest channel values as they were, though
        // they may move to other channels.
        ASSERT_EQ(std::max({got[0], got[1], got[2]}), std::max({in[0], in[1], in[2]}));
        ASSERT_EQ(std::min({got[0], got[1], got[2]}), std::min({in[0], in[1], in[2]}));
        const int d = std::max({in[0], in[1], in[2]}) - std::min({in[0], in[1], in[2]});
        if (d < 40) continue;  // whole channel steps blur the hue of faint colours
        // The inner fmod keeps the angle's sign, so 720 is added to make the sum positive before
        // the last reduction. Hue 30 turned by -1000 gives 30 - 280 + 720 = 470, hence 110.
        const double want = std::fmod(hueOf(in) + std::fmod(angle, 360.0) + 720.0, 360.0);
        double diff = std::fabs(hueOf(got) - want);
        // Takes the shorter way round the circle: 359 against 1 is 2 degrees, not 358.
        diff = std::min(diff, 360.0 - diff);
        // One step of a channel moves the hue by 60 / d degrees. Two steps and a small margin are
        // allowed: 3.2 degrees at d = 40, about 0.67 at d = 255.
        ASSERT_LE(diff, 60.0 * 2.0 / d + 0.2) << in[0] << " " << in[1] << " " << in[2];
      }
    }
}

// A failed run gives -1 in every channel, which no expected pixel contains.
Px pixelAfter(const std::string& root, const Values& values, Px pixel, bool cmyka = false) {
  auto image = std::make_shared<Image>(1, 1, cmyka);
  image->set(0, 0, pixel);
  auto out = run(root, values, image);
  return out ? out->pixel(0, 0) : Px{-1, -1, -1, -1, -1};
}

TEST_F(ColourBalance, WorkedCases) {
  using namespace tone;
  const std::string s = saturation::saturationKey;
  // Its grey is 112, so the distances are 88, -12 and -62; the expected values below follow from
  // these.
  const Px orange{200, 100, 50, 77};
  EXPECT_EQ(pixelAfter("Saturation", {{s, -1.0}}, orange), (Px{112, 112, 112, 77}));
  // The factor is 0.25: 112 + 22, 112 - 3 and 112 - 15.
  EXPECT_EQ(pixelAfter("Saturation", {{s, -0.5}}, orange), (Px{134, 109, 97, 77}));
  // The factor is 2.25: red reaches 310 and blue goes below zero, so both are clamped, while green
  // is 112 - 27 = 85.
  EXPECT_EQ(pixelAfter("Saturation", {{s, 0.5}}, orange), (Px{255, 85, 0, 77}));
  EXPECT_EQ(pixelAfter("Saturation", {{s, 1.0}}, orange), (Px{255, 64, 0, 77}));
  EXPECT_EQ(pixelAfter("Saturation", {{s, -3.0}}, orange), (Px{112, 112, 112, 77}));

  const std::string h = hueshift::hueShiftKey;
  EXPECT_EQ(pixelAfter("HueShift", {{h, 120}}, {255, 0, 0, 9}), (Px{0, 255, 0, 9}));
  EXPECT_EQ(pixelAfter("HueShift", {{h, 240}}, {255, 0, 0, 9}), (Px{0, 0, 255, 9}));
  EXPECT_EQ(pixelAfter("HueShift", {{h, 480}}, {255, 0, 0, 9}), (Px{0, 255, 0, 9}));  // wraps
  // On inks: red is magenta and yellow ink; turned to green it is cyan and yellow.
  EXPECT_EQ(pixelAfter("HueShift", {{h, 120}}, {0, 255, 255, 40, 9}, true), (Px{255, 0, 255, 40, 9}));
  auto source = randomImage(false, 3);
  // Whole turns have to return the exact bytes, with no tolerance for rounding.
  for (double whole : {0.0, 360.0, -360.0, 1080.0}) {
    auto out = run("HueShift", {{h, whole}}, source);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->bytes(), source->bytes()) << whole;
  }

  EXPECT_EQ(pixelAfter("Tone", {{redKey, 0.5}}, orange), (Px{255, 100, 50, 77}));
  // Red is 50 against a grey of 112, on the lower side, so the red setting has no effect here; the
  // cyan one in the next check does.
  EXPECT_EQ(pixelAfter("Tone", {{redKey, 0.5}}, {50, 100, 200, 77}), (Px{50, 100, 200, 77}));
  EXPECT_EQ(pixelAfter("Tone", {{cyanKey, 0.5}}, {50, 100, 200, 77}), (Px{0, 100, 200, 77}));
  EXPECT_EQ(pixelAfter("Tone", {{redKey, -1.0}}, orange), (Px{112, 100, 50, 77}));
  // The inks are the complements of orange: red light 200 rises past 255 and is clamped, which
  // leaves 0 of the first ink.
  EXPECT_EQ(pixelAfter("Tone", {{redKey, 0.5}}, {55, 155, 205, 30, 66}, true), (Px{0, 155, 205, 30, 66}));

  // Grey stays grey whatever the values.
  for (const char* root : {"Saturation", "Tone", "HueShift"})
    for (int v : {0, 1, 128, 254, 255})
      EXPECT_EQ(pixelAfter(root, {{s, 3.0}, {h, 77}, {redKey, 2.0}, {magentaKey, -0.4}}, {v, v, v, 5}),
                (Px{v, v, v, 5}))
          << root;
}

// NaN and both infinities must leave the image as it was. The factor formula is no guide here: it
// would turn minus infinity into 0 and so give grey.
TEST_F(ColourBalance, ValuesThatAreNoNumbersActAsZero) {
  auto source = randomImage(true, 4);
  for (const auto& [root, key] : {std::pair{"Saturation", saturation::saturationKey},
                                  std::pair{"HueShift", hueshift::hueShiftKey}, std::pair{"Tone", tone::redKey}})
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
      auto out = run(root, {{key, v}}, source);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->bytes(), source->bytes()) << root << " " << v;
    }
}

}  // namespace
