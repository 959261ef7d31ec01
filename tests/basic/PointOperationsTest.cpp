// The Basic module's point operations loaded from its build: the alpha key
// and the colour replacement against references written from their
// definitions, pixel by pixel, on both pixel kinds; the colour fill from
// the data and from the shared colour panel; each run from its default
// data as one undoable job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/SharedColorPanel.h"
#include "raster/PixelColor.h"
#include "support/FilterJobCheck.h"
#include "support/FilterRows.h"
#include "support/ModuleTestSupport.h"

namespace {

using Image = action_fixtures::RowImage;
using Px = action_fixtures::Px;

// If the ASSERT in SetUp fails, gtest skips the test body, so no test here runs without the Basic
// module loaded.
class BasicModule : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Basic"));
  }
};

// The interface class is checked with EXPECT only, so a missing one marks the test failed but the
// data is still returned.
std::shared_ptr<ActionData> dataFor(const std::string& root) {
  auto data = ActionData::engineDataForRootName(root);
  EXPECT_TRUE(data->interfaceClass());
  return data;
}

std::shared_ptr<Image> onePixel(const Px& p, bool cmyka) {
  auto image = std::make_shared<Image>(1, 1, cmyka);
  image->set(0, 0, p);
  return image;
}

// The one-pixel route through the real action. A run without output is reported here and gives an
// all-zero pixel, so the remaining cases of a table still run.
Px runOn(const std::shared_ptr<ActionData>& data, const Px& p, bool cmyka) {
  auto out = action_fixtures::runAction(data, onePixel(p, cmyka));
  EXPECT_TRUE(out);
  return out ? out->pixel(0, 0) : Px{};
}

// Random pixels with many exact greys, key-like and transparent ones.
std::shared_ptr<Image> mixedImage(int w, int h, bool cmyka, uint32_t seed) {
  // The same seed gives the same image, because the standard fixes the output of mt19937. A
  // mismatch found in one run can therefore be repeated.
  auto image = std::make_shared<Image>(w, h, cmyka);
  std::mt19937 rng(seed);
  const int n = image->channels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Px p{};
      // Kind 0 makes every channel but alpha equal, black included for CMYKA. Kind 1 gets a random
      // alpha, and kinds 2 and 3 are random opaque colours.
      const int kind = int(rng() % 4);
      const int grey = int(rng() % 256);
      for (int c = 0; c < n - 1; ++c) p[size_t(c)] = kind == 0 ? grey : int(rng() % 256);
      p[size_t(n - 1)] = kind == 1 ? int(rng() % 256) : 255;
      image->set(x, y, p);
    }
  return image;
}

// --- alpha key ---

// The least opacity found by trying every value from 0 up.
Px alphaKeyReference(Px p, const int key[3], double limit, bool cmyka) {
  // Alpha is the last channel used: index 3 for RGBA, index 4 for CMYKA. The three colour channels
  // come first in both kinds.
  const int n = cmyka ? 5 : 4, a = n - 1;
  int v[3];
  // Inks are turned into light values so that one formula serves both kinds. The caller must pass
  // the key already turned the same way.
  for (int c = 0; c < 3; ++c) v[c] = cmyka ? 255 - p[size_t(c)] : p[size_t(c)];
  int h = 0;
  // No test is needed at 255: the key's share is then nothing, and the pixel's own colour fits.
  // The loop therefore ends with a valid h in 0..255.
  for (; h < 255; ++h) {
    bool fits = true;
    for (int c = 0; c < 3; ++c) {
      // A pixel v is a mix of an unknown colour u at opacity h over the key, so h * u = 255 * v -
      // (255 - h) * key. That u is a real colour only if the right side lies in 0..255 * h. Grey
      // 128 on white gives 255 * (h - 127), which first reaches 0 at h = 127.
      const long t = 255L * v[c] - long(255 - h) * key[c];
      if (t < 0 || t > 255L * h) fits = false;
    }
    if (fits) break;
  }
  // A scale in 1/256 steps: limit 0 gives 256 and leaves h as it is, limit 0.5 gives 512 and
  // doubles it. The clamp keeps the divisor at 0.1 or more and makes negative limits count as 0.
  const int removal = int(256.0 / (1.0 - std::min(std::max(limit, 0.0), 0.9)));
  const int e = h * removal / 256;
  // Covers both a pixel already more transparent than the result and an e that the scale pushed
  // past 255. With alpha 100 and e = 127 the pixel comes back untouched, colour included.
  if (e >= p[size_t(a)]) return p;
  p[size_t(a)] = e;
  for (int c = 0; c < 3; ++c) {
    // Solves the mix for the colour at the opacity actually kept. For grey 128 on white with limit
    // 0.5, e is 127 * 512 / 256 = 254 and u is (255 * 128 - 255) / 254 = 127 after truncation. At
    // e = 0 there is nothing to divide by, and the colour is 0.
    const int u = e == 0 ? 0 : (255 * v[c] - (255 - e) * key[c]) / e;
    // Only the three colour channels are written back, so a CMYKA pixel keeps its black. A u of 0
    // becomes full ink, 255.
    p[size_t(c)] = cmyka ? 255 - u : u;
  }
  return p;
}

// Worked pixels with fixed answers, which also guard against an error shared by the action and the
// reference used in the next test.
TEST_F(BasicModule, AlphaKeyTakesTheKeyOutOfMixedPixels) {
  const struct {
    const char* name;
    Color key;
    double limit;
    Px in, want;
    bool cmyka;
  } cases[] = {
      {"grey on white", Color::whiteColor(), 0, {128, 128, 128, 255}, {0, 0, 0, 127}, false},
      {"the key itself", Color::whiteColor(), 0, {255, 255, 255, 255}, {0, 0, 0, 0}, false},
      {"black needs full opacity", Color::whiteColor(), 0, {0, 0, 0, 255}, {0, 0, 0, 255}, false},
      {"alpha is never raised", Color::whiteColor(), 0, {128, 128, 128, 100}, {128, 128, 128, 100}, false},
      {"half white over a red key", Color::calibratedRGB(1, 0, 0, 1), 0, {255, 128, 128, 255}, {255, 255, 255, 128},
       false},
      {"a limit keeps more opacity", Color::whiteColor(), 0.5, {128, 128, 128, 255}, {127, 127, 127, 254}, false},
      {"CMYK grey keeps its black", Color::whiteColor(), 0, {127, 127, 127, 77, 255}, {255, 255, 255, 77, 127}, true},
      {"CMYK key keeps its black", Color::whiteColor(), 0, {0, 0, 0, 90, 255}, {255, 255, 255, 90, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = dataFor("AlphaKey");
    data->setColor(c.key, "KeyColor");
    data->setDouble(c.limit, "RemovalLimit");
    EXPECT_EQ(runOn(data, c.in, c.cmyka), c.want);
  }
}

TEST_F(BasicModule, AlphaKeyEqualsItsDefinitionOnEveryPixelAndLimitsTheLimit) {
  // Limits 0.9 and -0.4 sit at and beyond the ends of the clamped range, and the CMYK key also has
  // to be converted when the pixels are RGBA.
  for (bool cmyka : {false, true})
    for (const auto& [key, limit] : {std::pair{Color::whiteColor(), 0.0}, std::pair{Color::calibratedRGB(0.2f, 0.6f, 1, 1), 0.3},
                                     std::pair{Color::deviceCMYK(0.1f, 0.5f, 0, 0.2f, 1), 0.9},
                                     std::pair{Color::blackColor(), -0.4}}) {
      SCOPED_TRACE(std::string(cmyka ? "CMYKA" : "RGBA") + " limit " + std::to_string(limit));
      auto data = dataFor("AlphaKey");
      data->setColor(key, "KeyColor");
      data->setDouble(limit, "RemovalLimit");
      int k[3];
      // The key is converted to the pixel kind under test before it is compared, so it carries the
      // same rounding as a stored pixel. Its inks are inverted to match the light values in
      // alphaKeyReference.
      if (cmyka) {
        CMYKAPixel p;
        HVCMYKAPixelFromColor(key, &p);
        k[0] = 255 - p.c, k[1] = 255 - p.m, k[2] = 255 - p.y;
      } else {
        RGBAPixel p;
        HVRGBAPixelFromColor(key, &p);
        k[0] = p.r, k[1] = p.g, k[2] = p.b;
      }
      auto source = mixedImage(29, 13, cmyka, 7);
      auto out = action_fixtures::runAction(data, source);
      ASSERT_TRUE(out);
      // Mismatches are counted rather than asserted one by one, so a broken action gives one
      // failure per combination instead of up to 377.
      int wrong = 0;
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 29; ++x)
          if (out->pixel(x, y) != alphaKeyReference(source->pixel(x, y), k, limit, cmyka)) ++wrong;
      EXPECT_EQ(wrong, 0);
    }
  // Above 0.9 the limit is 0.9.
  auto at90 = dataFor("AlphaKey"), at95 = dataFor("AlphaKey");
  at90->setDouble(0.9, "RemovalLimit");
  at95->setDouble(0.95, "RemovalLimit");
  auto source = mixedImage(31, 9, false, 3);
  EXPECT_EQ(action_fixtures::runAction(at95, source)->bytes(), action_fixtures::runAction(at90, source)->bytes());
  // Without this check, an action that ignored the limit altogether would pass the equality above.
  EXPECT_NE(action_fixtures::runAction(at90, source)->bytes(),
            action_fixtures::runAction(dataFor("AlphaKey"), source)->bytes());
}

// --- replace ---

struct Measures {
  // Hue is compared on a circle of 3600 units, while the tolerances for saturation and brightness
  // are scaled by 255.
  int hue, saturation, brightness;
};
Measures measure(const Px& p, bool cmyka) {
  if (cmyka) {
    const CMYKAPixel q{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3]), uint8_t(p[4])};
    return {HVCMYKAPixelHue(&q), HVCMYKAPixelSaturation(&q), HVCMYKAPixelBrightness(&q)};
  }
  const RGBAPixel q{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])};
  return {HVRGBAPixelHue(&q), HVRGBAPixelSaturation(&q), HVRGBAPixelBrightness(&q)};
}

// The colour as the given pixel kind stores it. RGBA fills four of the five slots, and the last is
// 0 so that whole Px values can be compared.
Px pixelOf(const Color& c, bool cmyka) {
  if (cmyka) {
    CMYKAPixel p;
    HVCMYKAPixelFromColor(c, &p);
    return {p.c, p.m, p.y, p.k, p.a};
  }
  RGBAPixel p;
  HVRGBAPixelFromColor(c, &p);
  return {p.r, p.g, p.b, p.a, 0};
}

TEST_F(BasicModule, ReplaceMatchesByBrightnessSaturationAndHueWithTheHueCircleClosed) {
  RGBAPixel red{255, 0, 0, 255};
  EXPECT_EQ(HVRGBAPixelHue(&red), 3600);  // pure red is at the end of the circle
  const struct {
    const char* name;
    double hue, saturation, brightness;
    bool others;
    Px in, want;
  } cases[] = {
      {"the source colour", 0, 0, 0, false, {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"alpha is replaced too", 0, 0, 0, false, {255, 0, 0, 40}, {0, 0, 255, 255}},
      {"one step darker", 0, 0, 0, false, {254, 0, 0, 255}, {254, 0, 0, 255}},
      {"a red towards yellow, no tolerance", 0, 0, 0, false, {255, 2, 0, 255}, {255, 2, 0, 255}},
      {"a red towards yellow across 0", 0.01, 0, 0, false, {255, 2, 0, 255}, {0, 0, 255, 255}},
      {"any hue at full tolerance", 1, 0, 0, false, {0, 255, 0, 255}, {0, 0, 255, 255}},
      {"not bright enough", 1, 0, 0.1, false, {0, 200, 0, 255}, {0, 200, 0, 255}},
      {"others become transparent", 0, 0, 0, true, {0, 200, 0, 255}, {0, 0, 0, 0}},
  };
  // The three colours are not set, so the expected values also pin the defaults: an opaque red
  // source, an opaque blue destination and transparent others.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = dataFor("Replace");
    // A tolerance of 0.01 allows 18 hue units. The red leaning to yellow has a hue just above 0,
    // almost 3600 from pure red directly but only a few units across the join. Tolerance 1 allows
    // 1800, the greatest distance on the circle.
    data->setDouble(c.hue, "HueTolerance");
    data->setDouble(c.saturation, "SaturationTolerance");
    data->setDouble(c.brightness, "BrightnessTolerance");
    data->setBool(c.others, "ReplaceOthers");
    EXPECT_EQ(runOn(data, c.in, false), c.want);
  }
}

TEST_F(BasicModule, ReplaceEqualsItsDefinitionOnEveryPixel) {
  std::mt19937 rng(11);
  for (bool cmyka : {false, true})
    for (int round = 0; round < 6; ++round) {
      const Color sourceColor = Color::calibratedRGB(float(rng() % 256) / 255, float(rng() % 256) / 255,
                                                     float(rng() % 256) / 255, 1);
      // A half-opaque destination shows that the replacement's alpha is written as it is, and a
      // CMYK colour for the others makes the RGBA rounds convert too.
      const Color destination = Color::calibratedRGB(0.1f, 0.9f, 0.3f, 0.5f), others = Color::deviceCMYK(0, 1, 0, 0, 1);
      const double th = (rng() % 100) / 200.0, ts = (rng() % 100) / 100.0, tb = (rng() % 100) / 100.0;
      // Odd rounds replace the pixels that don't match, even rounds must leave them as they were.
      const bool replaceOthers = round % 2 == 1;
      SCOPED_TRACE(std::string(cmyka ? "CMYKA" : "RGBA") + " round " + std::to_string(round));
      auto data = dataFor("Replace");
      data->setColor(sourceColor, "SourceColor");
      data->setColor(destination, "DestinationColor");
      data->setColor(others, "OthersColor");
      data->setDouble(th, "HueTolerance");
      data->setDouble(ts, "SaturationTolerance");
      data->setDouble(tb, "BrightnessTolerance");
      data->setBool(replaceOthers, "ReplaceOthers");
      auto source = mixedImage(23, 11, cmyka, uint32_t(round + 1));
      auto out = action_fixtures::runAction(data, source);
      ASSERT_TRUE(out);
      // The source colour is measured after its conversion to a pixel, so its rounding is that of
      // the image's own pixels.
      const Measures s = measure(pixelOf(sourceColor, cmyka), cmyka);
      int wrong = 0;
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x) {
          const Px in = source->pixel(x, y);
          const Measures m = measure(in, cmyka);
          // Hues 3595 and 5 differ by 3590 directly but by 10 the other way round, and the smaller
          // distance counts. All three limits are truncated to whole units and are inclusive.
          const int dh = std::abs(m.hue - s.hue);
          const bool match = std::abs(m.brightness - s.brightness) <= int(255 * tb) &&
                             std::abs(m.saturation - s.saturation) <= int(255 * ts) &&
                             std::min(dh, 3600 - dh) <= int(1800 * th);
          // A match takes precedence: the colour for the others applies only to pixels that failed
          // at least one of the three comparisons.
          Px want = match ? pixelOf(destination, cmyka) : replaceOthers ? pixelOf(others, cmyka) : in;
          if (!cmyka) want[4] = 0;
          if (out->pixel(x, y) != want) ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
}

// --- colour fill ---

TEST_F(BasicModule, ColorFillPaintsTheDataColourOrThePanelColour) {
  const Color chosen = Color::calibratedRGB(0.2f, 0.4f, 0.6f, 1), panel = Color::calibratedRGB(0, 1, 0, 0.5f);
  // The panel colour is shared state that outlives this test, so a test that depends on it has to
  // set it first.
  SharedColorPanel::setColor(panel);
  for (bool cmyka : {false, true}) {
    SCOPED_TRACE(cmyka ? "CMYKA" : "RGBA");
    auto source = mixedImage(7, 3, cmyka, 5);
    auto fromData = dataFor("Color");
    fromData->setBool(false, "UseColorFromPanel");
    fromData->setColor(chosen, "Color");
    // Copies let each variant change one thing: the panel switch here, the missing colour below,
    // for which white is expected.
    auto fromPanel = std::static_pointer_cast<ActionData>(fromData->copy());
    fromPanel->setBool(true, "UseColorFromPanel");
    auto none = std::static_pointer_cast<ActionData>(fromData->copy());
    none->removeObjectForKey("Color");
    for (const auto& [data, colour] : {std::pair{fromData, chosen}, std::pair{fromPanel, panel},
                                       std::pair{none, Color::whiteColor()}}) {
      auto out = action_fixtures::runAction(data, source);
      ASSERT_TRUE(out);
      // The source has mixed colours and alphas, yet one exact value is wanted everywhere: the
      // half-opaque panel colour replaces the pixels and is not blended over them.
      Px want = pixelOf(colour, cmyka);
      if (!cmyka) want[4] = 0;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(out->pixel(x, y), want) << x << "," << y;
    }
  }
}

// --- one job each, from the defaults ---

class BasicJob : public filtertest::FilterJob {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Basic"));
    // The base SetUp has to come before the loop, which writes to the source and the layer.
    FilterJob::SetUp();
    // A few pixels of the replacement's default source colour.
    for (int x = 0; x < 3; ++x) {
      // The same reds go into the reference source and the layer, since the test demands equal
      // bytes before each run. They give Replace, with its default source colour, something to
      // change.
      source->set(x, 0, {255, 0, 0, 255});
      RGBAPixel red{255, 0, 0, 255};
      layer->bitmap()->putRGBAPixel(&red, x, 0, 1);
    }
    // Set here so that the result does not depend on a colour left by another test.
    SharedColorPanel::setColor(Color::calibratedRGB(0.3f, 0.5f, 0.7f, 1));
  }
};

// The job's pixels are stored premultiplied: a colour of opacity a comes
// back within 255 / a + 1 of the action's own row.
TEST_F(BasicJob, EachPointOperationRunsFromItsDefaultsAsOneUndoStep) {
  for (const auto& [root, title] : {std::pair{"Color", "Color Fill"}, std::pair{"AlphaKey", "Alpha Key"},
                                    std::pair{"Replace", "Replace Color"}}) {
    SCOPED_TRACE(root);
    auto data = dataFor(root);
    data->setTitle(title);
    // The expected rows come from running the action directly on the source, apart from the
    // document and its undo history.
    const std::vector<uint8_t> want = filtertest::rawRows(data, source, 1);
    const std::vector<uint8_t> before = layerBytes();
    // This holds for the second and third action as well, because each round ends by undoing its
    // change.
    ASSERT_EQ(before, source->bytes());
    auto engine = data->engineForLevel(1);
    ASSERT_TRUE(engine);
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    const int levels = doc->undoHistory().currentLevel();
    run(engine);
    EXPECT_NE(want, before) << "the defaults change nothing here";
    const std::vector<uint8_t> got = layerBytes();
    int wrong = 0;
    for (size_t i = 0; i < got.size(); i += 4) {
      const int a = want[i + 3];
      bool off = got[i + 3] != a;
      // One step in a premultiplied sample becomes 255 / a steps once divided by alpha: the
      // allowance is 2 at alpha 255 and 6 at alpha 51. At alpha 0 the colour is lost, so only the
      // alpha is compared, which also avoids dividing by zero.
      for (size_t c = 0; a > 0 && c < 3; ++c) off = off || std::abs(int(got[i + c]) - int(want[i + c])) > 255 / a + 1;
      // Every bad pixel is counted, but only the first three are printed.
      if (off && wrong++ < 3)
        ADD_FAILURE() << "pixel " << i / 4 << ": " << int(got[i]) << "," << int(got[i + 1]) << "," << int(got[i + 2])
                      << "," << int(got[i + 3]) << " instead of " << int(want[i]) << "," << int(want[i + 1]) << ","
                      << int(want[i + 2]) << "," << a;
    }
    EXPECT_EQ(wrong, 0);
    // Exactly one new level: none would leave the change without undo, and more would need several
    // undos for one action.
    ASSERT_EQ(doc->undoHistory().currentLevel(), levels + 1);
    EXPECT_EQ(doc->undoHistory().undoLevels().back()->title(), title);
    doc->undo();
    EXPECT_EQ(layerBytes(), before);
  }
}

// A fill colour that is not opaque lands in the premultiplied samples as
// that colour at that opacity.
TEST_F(BasicJob, ATranslucentFillIsStoredAsItsStraightColour) {
  auto data = dataFor("Color");
  data->setBool(false, "UseColorFromPanel");
  data->setColor(Color::calibratedRGB(0.5f, 0.25f, 1, 0.5f), "Color");
  auto engine = data->engineForLevel(1);
  ASSERT_TRUE(engine);
  engine->setContext(view.get());
  engine->setDocument(doc.get());
  run(engine);
  for (const actionjob::Px& p : actionjob::pixels(*layer->bitmap())) {
    // Red 128 at alpha 128 is stored as about 64 and comes back as 127 or 128, hence the tolerance
    // of 1. Alpha is not multiplied by anything and must be exact.
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.g, 64, 1);
    EXPECT_NEAR(p.b, 255, 1);
    EXPECT_EQ(p.a, 128);
  }
}

}  // namespace
