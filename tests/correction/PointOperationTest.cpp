// The brightness and colour-enlarger actions, loaded from the built module
// and run through the row pipeline, against the transfer written here from
// the formulas, one pixel at a time, over both pixel kinds; then the worked
// cases.
#include "Correction/CorrectionParameters.h"
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "engine/ActionFixtures.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Image = action_fixtures::RowImage;
using Values = std::map<std::string, double>;

// Each test gets the shared module manager first, because the tests look up their actions by root
// name and those come from the built modules.
class PointOperation : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// Every byte value in every channel, in a few orders, so the tables are
// read at every index.
std::shared_ptr<Image> everyValueImage(bool cmyka) {
  // The row factors 1, 3 and 5 are odd, so x times the factor runs through all 256 values modulo
  // 256 in each row. The offset 37 c makes the channels of one pixel differ, so a mix-up of
  // channels shows as a wrong byte.
  auto image = std::make_shared<Image>(256, 3, cmyka);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x)
      for (int c = 0; c < image->channels(); ++c) image->at(x, y)[c] = uint8_t((x * (2 * y + 1) + 37 * c) & 255);
  return image;
}

// The pixel must have as many bytes as the image has channels, 4 or 5, since the pattern simply
// repeats over the whole byte array.
std::shared_ptr<Image> flat(bool cmyka, std::vector<uint8_t> pixel) {
  auto image = std::make_shared<Image>(4, 2, cmyka);
  for (size_t i = 0; i < image->bytes().size(); ++i) image->bytes()[i] = pixel[i % pixel.size()];
  return image;
}

std::shared_ptr<Image> run(const std::string& root, const Values& values, const std::shared_ptr<Image>& source) {
  auto data = ActionData::engineDataForRootName(root);
  // Only the given keys are written. An empty map therefore runs the action on the data as it
  // comes for the root name, which the identity checks rely on.
  for (const auto& [key, value] : values) data->setDouble(value, key);
  return action_fixtures::runAction(data, source);
}

// ---- the references: light-value functions per channel ----

int toByte(double v) { return int(std::clamp(std::trunc(255.0 * v + 0.5), 0.0, 255.0)); }

// The light function of each colour channel (R, G, B or C, M, Y).
using Light = std::function<double(int channel, double x)>;

// Contrast becomes a slope k about the middle: 0.5 gives 1 / 0.5 = 2, −0.6 gives 0.4, −1 gives 0.
// The upper limit 0.95 keeps the division away from zero and the slope at about 20.
Light brightnessLight(double b, double contrast, double m) {
  contrast = std::clamp(contrast, -1.0, 0.95);
  const double k = contrast > 0 ? 1.0 / (1.0 - contrast) : 1.0 + contrast;
  return [=](int, double x) {
    const double a = (x - 0.5) * k + 0.5;
    // The midtone term a − a² vanishes at a = 0 and a = 1, so it bends the middle and leaves both
    // ends in place. Nothing is clamped until toByte, so an a outside 0 to 1 enters this term as
    // it is.
    return a + m * (a - a * a) + b;
  };
}

// Shifts the channels so that the weighted intensity 77 R + 151 G + 28 B stays.
Light enlargerLight(double magenta, double yellow, double cyan, double luminosity) {
  // The weights add up to 256, so l is the weighted mean of the three shifts plus the luminosity.
  // Taking l off each shift cancels their effect on the intensity and leaves a rise by exactly the
  // luminosity, before clamping.
  const double l = (77 * cyan + 151 * magenta + 28 * yellow) / 256.0 + luminosity;
  const double shift[3] = {cyan - l, magenta - l, yellow - l};
  return [=](int channel, double x) { return x - shift[channel]; };
}

// The pixel as the operation must leave it: colours of RGBA through f, inks
// of CMYKA through 1 − f(1 − x), black and alpha untouched.
std::vector<uint8_t> reference(const Light& f, Image& image) {
  // Starts from a copy of the source, so the bytes the loop skips, black and alpha, are already
  // right.
  std::vector<uint8_t> out = image.bytes();
  const int n = image.channels();
  for (size_t p = 0; p < out.size(); p += size_t(n))
    for (int c = 0; c < 3; ++c) {
      const double x = out[p + size_t(c)] / 255.0;
      // Four channels mean RGBA and five CMYKA. Ink is the complement of light: ink 100 is light
      // 155, brightness 0.2 adds 51 to give 206, and the ink becomes 49.
      out[p + size_t(c)] = uint8_t(n == 4 ? toByte(f(c, x)) : toByte(1.0 - f(c, 1.0 - x)));
    }
  return out;
}

// Values go to the action and light predicts its result. Both must describe the same settings, and
// keys left out of values count as 0 in light.
struct Case {
  const char* root;
  Values values;
  Light light;
};

TEST_F(PointOperation, MatchesThePerPixelReference) {
  using namespace brightness;
  using namespace colorenlarger;
  // Contrast 3.0 and −7.0 lie outside the range and are paired with the limits 0.95 and −1, so the
  // action has to clamp them too. In the last case the mean shift 0.5 and luminosity −0.5 cancel
  // in l, and every colour drops by 0.5.
  const std::vector<Case> cases{
      {"Brightness", {}, brightnessLight(0, 0, 0)},
      {"Brightness", {{brightnessKey, 0.2}}, brightnessLight(0.2, 0, 0)},
      {"Brightness", {{brightnessKey, -0.35}}, brightnessLight(-0.35, 0, 0)},
      {"Brightness", {{contrastKey, 0.5}}, brightnessLight(0, 0.5, 0)},
      {"Brightness", {{contrastKey, -0.6}, {midtoneKey, 0.3}}, brightnessLight(0, -0.6, 0.3)},
      {"Brightness", {{contrastKey, 3.0}}, brightnessLight(0, 0.95, 0)},
      {"Brightness", {{contrastKey, -7.0}, {brightnessKey, 0.1}}, brightnessLight(0.1, -1, 0)},
      {"Brightness", {{midtoneKey, -1.0}, {brightnessKey, 1.0}, {contrastKey, 0.95}}, brightnessLight(1, 0.95, -1)},
      {"ColorEnlarger", {}, enlargerLight(0, 0, 0, 0)},
      {"ColorEnlarger", {{cyanKey, 0.1}}, enlargerLight(0, 0, 0.1, 0)},
      {"ColorEnlarger", {{magentaKey, -0.3}, {yellowKey, 0.45}}, enlargerLight(-0.3, 0.45, 0, 0)},
      {"ColorEnlarger", {{luminosityKey, 0.2}, {cyanKey, -0.5}}, enlargerLight(0, 0, -0.5, 0.2)},
      {"ColorEnlarger",
       {{magentaKey, 0.5}, {yellowKey, 0.5}, {cyanKey, 0.5}, {luminosityKey, -0.5}},
       enlargerLight(0.5, 0.5, 0.5, -0.5)},
  };
  for (const Case& c : cases)
    for (bool cmyka : {false, true}) {
      // The case number is the distance of c from the start of the vector, which works only
      // because the loop takes c by reference.
      SCOPED_TRACE(std::string(c.root) + (cmyka ? " CMYKA" : " RGBA") + " case " +
                   std::to_string(&c - cases.data()));
      auto source = everyValueImage(cmyka);
      auto out = run(c.root, c.values, source);
      ASSERT_TRUE(out);
      const auto want = reference(c.light, *source);
      for (size_t i = 0; i < want.size(); ++i)
        if (out->bytes()[i] != want[i]) {
          ADD_FAILURE() << "byte " << i << " (channel " << i % size_t(source->channels()) << ") of input "
                        << int(source->bytes()[i]) << ": " << int(out->bytes()[i]) << ", want " << int(want[i]);
          // One wrong table entry would spoil many bytes, so only the first mismatch of each case
          // and pixel kind is reported.
          break;
        }
    }
}

// A single-channel ramp through the action: the outputs for the inputs.
std::vector<int> mapped(const std::string& root, const Values& values, const std::vector<int>& inputs, bool cmyka,
                        int channel) {
  auto image = std::make_shared<Image>(int(inputs.size()), 1, cmyka);
  for (size_t i = 0; i < inputs.size(); ++i) image->at(int(i), 0)[channel] = uint8_t(inputs[i]);
  auto out = run(root, values, image);
  std::vector<int> result;
  // A missing result gives −1, which no byte can equal, so the comparison fails instead of reading
  // through a null pointer.
  for (size_t i = 0; i < inputs.size(); ++i) result.push_back(out ? out->at(int(i), 0)[channel] : -1);
  return result;
}

// These expected numbers are written out, so they also catch a mistake that the reference and the
// action might share.
TEST_F(PointOperation, WorkedCases) {
  using namespace brightness;
  const std::vector<int> ramp{0, 64, 128, 191, 255};
  // 0.2 × 255 = 51, so 100 becomes 151. The next line is the same setting on ink, where more light
  // means less ink.
  EXPECT_EQ(mapped(rootName, {{brightnessKey, 0.2}}, {100}, false, 0), std::vector<int>{151});
  EXPECT_EQ(mapped(rootName, {{brightnessKey, 0.2}}, {100}, true, 0), std::vector<int>{49});
  // For 64, a is 0.251 and a − a² is 0.188; half of that added gives 0.345, or 88. The ends 0 and
  // 255 stay.
  EXPECT_EQ(mapped(rootName, {{midtoneKey, 0.5}}, ramp, false, 1), (std::vector<int>{0, 88, 160, 215, 255}));
  // The slope is 2 about 127.5. Inputs 64, 128 and 191 land on 0.5, 128.5 and 254.5, right on the
  // rounding edge, so these results depend on the order of the floating-point steps.
  EXPECT_EQ(mapped(rootName, {{contrastKey, 0.5}}, ramp, false, 2), (std::vector<int>{0, 0, 129, 255, 255}));
  // Contrast −1 or less flattens everything to the middle.
  EXPECT_EQ(mapped(rootName, {{contrastKey, -1.0}}, ramp, false, 0), (std::vector<int>(5, 128)));
  EXPECT_EQ(mapped(rootName, {{contrastKey, -4.0}}, ramp, false, 0), (std::vector<int>(5, 128)));
  // 1.0 acts as 0.95: factor 20.
  const std::vector<int> steep{120, 126, 129, 134};
  // In doubles 1 − 0.95 is slightly more than 0.05, so the factor is just under 20. Input 129
  // lands just below 157.5 and gives 157, where an exact 20 would give 158; 126 lands just above
  // 97.5 and gives 98.
  EXPECT_EQ(mapped(rootName, {{contrastKey, 1.0}}, steep, false, 0), (std::vector<int>{0, 98, 157, 255}));
  EXPECT_EQ(mapped(rootName, {{contrastKey, 1.0}}, steep, false, 0), mapped(rootName, {{contrastKey, 0.95}}, steep, false, 0));

  auto grey = run("ColorEnlarger", {{colorenlarger::cyanKey, 0.1}}, flat(false, {128, 128, 128, 200}));
  ASSERT_TRUE(grey);
  // l is 7.7 / 256 = 0.030, so red falls by 0.070 × 255 = 17.8 to 110, while green and blue rise
  // by 7.7 to 136.
  EXPECT_EQ(grey->pixel(0, 0), (action_fixtures::Px{110, 136, 136, 200}));
  EXPECT_EQ(mapped("ColorEnlarger", {{colorenlarger::cyanKey, 0.1}}, {128}, true, 0), std::vector<int>{146});
}

TEST_F(PointOperation, AlphaAndBlackStayAndDefaultsAreTheIdentity) {
  // Entry r holds strong settings for roots[r], so the two arrays must keep the same order.
  const Values strong[2] = {{{brightness::brightnessKey, 0.7}, {brightness::contrastKey, 0.9}},
                            {{colorenlarger::luminosityKey, 0.4}, {colorenlarger::yellowKey, -0.5}}};
  const char* roots[2] = {"Brightness", "ColorEnlarger"};
  for (int r = 0; r < 2; ++r)
    for (bool cmyka : {false, true}) {
      auto source = everyValueImage(cmyka);
      auto identity = run(roots[r], {}, source);
      ASSERT_TRUE(identity);
      EXPECT_EQ(identity->bytes(), source->bytes()) << roots[r];
      auto out = run(roots[r], strong[r], source);
      const int n = source->channels();
      // Channels from 3 up are alpha in RGBA, and black and alpha in CMYKA.
      for (size_t i = 0; i < source->bytes().size(); i += size_t(n))
        for (int c = 3; c < n; ++c) ASSERT_EQ(out->bytes()[i + size_t(c)], source->bytes()[i + size_t(c)]) << roots[r];
    }
}

// All other settings stay at their defaults, so acting as zero means the source comes back
// unchanged. An infinite brightness taken as a mere large number would turn every colour white.
TEST_F(PointOperation, NonNumbersInTheDataActAsZero) {
  const double nan = std::nan("");
  auto source = everyValueImage(false);
  auto out = run("Brightness", {{brightness::contrastKey, nan}, {brightness::brightnessKey, INFINITY}}, source);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->bytes(), source->bytes());
  out = run("ColorEnlarger", {{colorenlarger::cyanKey, nan}}, source);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->bytes(), source->bytes());
}

}  // namespace
