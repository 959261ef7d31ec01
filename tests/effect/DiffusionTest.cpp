// Diffusion, loaded from the built module: every pixel against the source
// pixel its position's two draws name, for sizes from lengths (truncated),
// both pixel kinds, the edge modes and rows asked for in pieces; the
// offsets' ranges; its panel and its run as one undoable job.
#include "Effect/DiffusionParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "kit/HVRandom.h"
#include "support/FilterJobCheck.h"
#include "support/FilterRows.h"
#include "support/ModuleTestSupport.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace filtertest;

class Diffusion : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on to ask for diffusion
  // data without the module.
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Effect")); }
};

// Widths and heights go in as text with a unit, replacing what dataFor put under the two keys;
// turning them into pixels is left to the filter under test.
std::shared_ptr<ActionData> diffusionData(const std::string& w, const std::string& h) {
  auto data = dataFor(diffusion::rootName);
  data->setObject(PlistValue(w), diffusion::widthKey);
  data->setObject(PlistValue(h), diffusion::heightKey);
  return data;
}

// The seed comes from the position alone, so a pixel's offset does not depend on the rows computed
// before it. The first draw serves x and the second y; swapping them would name other source
// pixels. Both ranges must be at least 1 because of the remainder. A range of 5 gives -2 to 2, a
// range of 10 gives -5 to 4.
std::pair<int, int> offsetAt(int x, int y, int xr, int yr) {
  uint32_t state = 0;
  HVSetSeedPoint(&state, x, y);
  const int r1 = HVRandom(&state), r2 = HVRandom(&state);
  return {-(xr / 2) + r1 % xr, -(yr / 2) + r2 % yr};
}

TEST_F(Diffusion, EachPixelIsTheSourcePixelItsPositionDraws) {
  struct Case {
    const char* w;
    const char* h;
    double dpi;
    // The expected ranges in whole pixels: 5 points at 144 dpi are 10, 5.9 pixels are cut to 5,
    // 0.2 inches at 72 dpi are 14.4 and so 14, and 0 points still count as 1.
    int xr, yr;
  } const kCases[] = {{"5.0 points", "5.0 points", 72, 5, 5},
                      {"5.0 points", "5.0 points", 144, 10, 10},
                      {"5.9 pixels", "2 pixels", 72, 5, 2},
                      {"1 pixel", "0 points", 72, 1, 1},
                      {"0.2 inches", "7 points", 72, 14, 7}};
  for (const Case& k : kCases)
    for (bool cmyka : {false, true})
      for (int mode : {0, 1, 2})
        for (int pieces : {1, 3}) {
          auto image = noiseImage(16, 12, cmyka, 37u, false, k.dpi);
          const auto got = rawRows(diffusionData(k.w, k.h), image, mode, pieces);
          ASSERT_EQ(got.size(), image->bytes().size());
          const int n = image->channels();
          for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
              // Near the border the offset position can lie outside the image, for instance x = -2
              // in the first column; sample then answers according to the edge mode.
              const auto [dx, dy] = offsetAt(x, y, k.xr, k.yr);
              for (int c = 0; c < n; ++c)
                ASSERT_EQ(got[size_t((y * 16 + x) * n + c)], sample(*image, x + dx, y + dy, c, mode))
                    << k.w << " × " << k.h << " at " << k.dpi << " dpi, mode " << mode << ", " << pieces
                    << " pieces, (" << x << ", " << y << ") channel " << c;
            }
          // A remainder by 1 is 0 and so is 1 / 2, so each offset is (0, 0) in this case.
          if (k.xr == 1 && k.yr == 1) {
            EXPECT_EQ(got, image->bytes()) << "one pixel leaves the image";
          }
        }
}

TEST_F(Diffusion, OffsetsCoverTheRectangleAroundThePixel) {
  for (const auto& [size, lo, hi] : {std::tuple{5, -2, 2}, {10, -5, 4}}) {
    std::set<int> xs, ys;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const auto [dx, dy] = offsetAt(x, y, size, size);
        xs.insert(dx);
        ys.insert(dy);
      }
    EXPECT_EQ(*xs.begin(), lo);
    EXPECT_EQ(*xs.rbegin(), hi);
    // With both ends found, as many distinct values as the range is wide means that no offset
    // between them is missing.
    EXPECT_EQ(int(xs.size()), size);
    EXPECT_EQ(*ys.begin(), lo);
    EXPECT_EQ(*ys.rbegin(), hi);
  }
  // The same data over the same image twice: the same pixels.
  auto image = noiseImage(16, 12, false, 3u, true);
  EXPECT_EQ(rawRows(dataFor("Diffusion"), image), rawRows(dataFor("Diffusion"), image));
}

TEST_F(Diffusion, PanelShowsAndWritesTheLengthPair) {
  testsupport::sharedManagerWithBuiltModules();
  auto data = ActionData::engineDataForRootName("Diffusion");
  auto panel = data->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  auto* width = panel->inspectorView()->findChild<QLineEdit*>("field0");
  auto* height = panel->inspectorView()->findChild<QLineEdit*>("field1");
  auto* slider = panel->inspectorView()->findChild<QSlider*>("slider1");
  ASSERT_TRUE(width && height && slider);
  EXPECT_EQ(width->text(), "5.0 points");
  // 500 beside a text of 5.0 points means a hundred slider steps to the point.
  EXPECT_EQ(slider->value(), 500);
  QTest::keyClick(slider, Qt::Key_PageUp);  // rounded to the unit's digits
  EXPECT_EQ(height->text(), "5.1 points");
  // The edited height is in the panel until this call writes it to the data, where the next check
  // reads it.
  panel->modifyDataToReflectSettings(*data);
  EXPECT_NEAR(HVMeasurementUnit(data->objectForKey(diffusion::heightKey).asString()).valueInUnit(HVMeasurementUnit::point),
              5.1, 1e-9);
}

class DiffusionJob : public FilterJob {
 protected:
  void SetUp() override {
    // Must succeed before the base set-up runs: a failed assertion returns from here at once.
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Effect"));
    FilterJob::SetUp();
  }
};

TEST_F(DiffusionJob, RunsFromItsDefaultsAsOneUndoStep) { checkRoot("Diffusion", "Diffuse"); }

}  // namespace
