// Noise reduction, loaded from the built module: its transfer table from
// the noise level and the reduction, the pixels against a direct 5 × 5
// binomial mean computed here, alpha left alone; and its panel in percent.
#include "Smooth/NoiseReductionAction.h"
#include "Smooth/SmoothParameters.h"
#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "platform/UserDefaults.h"
#include "support/ModuleTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using action_fixtures::RowImage;
using namespace smooth::noisereduction;

// Checks noise reduction at two levels: the transfer table, indexed by source × 256 + blurred
// value, and the finished pixels. prepare() takes an action through its launch calls, after which
// the table can be read; rows() goes on through the rows and the end calls and returns the bytes.
// Tests that use prepare() directly have to make the two end calls themselves. For the pixels,
// binomial() supplies the blurred value and the test repeats the blend towards it.
std::shared_ptr<ActionData> settings(double level, double reduction) {
  auto data = ActionData::engineDataForRootName(rootName);
  data->setDouble(level, noiseLevelKey);
  data->setDouble(reduction, reductionKey);
  return data;
}

// The action prepared for a run over the image, and its rows.
struct Prepared {
  std::shared_ptr<Action> action;
  std::shared_ptr<RowImage> out;
  // The cast is unchecked: it relies on prepare() having created exactly this class, and on action
  // not being null.
  const NoiseReductionAction& noise() const { return static_cast<const NoiseReductionAction&>(*action); }
};

// Returns with a null action when creation fails, so callers test it before use. The data, source
// and destination must be set before the launch calls.
Prepared prepare(const std::shared_ptr<ActionData>& data, const std::shared_ptr<RowImage>& source) {
  Prepared run;
  run.action = ClassRegistry::shared().create<Action>("NoiseReductionAction");
  EXPECT_TRUE(run.action);
  if (!run.action) return run;
  run.out = std::make_shared<RowImage>(source->width(), source->height(), source->isCMYKA());
  run.action->initWithEngineData(data);
  run.action->setSource(source);
  run.action->setDestination(run.out);
  run.action->preLaunchMainThread();
  run.action->preLaunchExecThread();
  return run;
}

std::vector<uint8_t> rows(const std::shared_ptr<ActionData>& data, const std::shared_ptr<RowImage>& source) {
  // Set before the launch and removed only after the last end call, so the whole run sees the
  // nearest-edge setting that binomial() assumes.
  UserDefaults::standardUserDefaults().setInteger(1, "bWrap");
  Prepared run = prepare(data, source);
  if (!run.action) return {};
  for (int y = 0; y < source->height(); ++y) run.action->compositeRow(y);
  run.action->postEndExecThread();
  run.action->postEndMainThread();
  UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
  return run.out->bytes();
}

std::shared_ptr<RowImage> noise(int w, int h, bool cmyka, bool opaque, uint32_t seed) {
  auto image = std::make_shared<RowImage>(w, h, cmyka);
  const int n = image->channels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < n; ++c) {
        // Unsigned arithmetic wraps, so a seed gives the same image everywhere. The seed also
        // advances for alpha when opaque is set, so opaque and translucent images of one seed have
        // the same colours. The top bits are used: seed >> 29 is noise of 0 to 7, seed >> 24 a
        // full byte.
        seed = seed * 1664525u + 1013904223u;
        // A smooth ramp with small noise and a few large steps.
        const int v = c == n - 1 ? (opaque ? 255 : int(seed >> 24)) : (x * 9 + y * 5 + int(seed >> 29) + (x > w / 2 ? 60 : 0));
        // The ramp passes 255 in larger images: in a 24 × 12 one the far corner reaches at least
        // 207 + 55 + 60 = 322.
        image->at(x, y)[c] = uint8_t(std::clamp(v, 0, 255));
      }
  return image;
}

class NoiseReduction : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Smooth")); }
};

TEST_F(NoiseReduction, TheDefaultTableReducesSmallDifferencesOnly) {
  auto image = noise(4, 4, false, true, 1);
  Prepared run = prepare(ActionData::engineDataForRootName(rootName), image);
  ASSERT_TRUE(run.action);
  // The default level of 0.04 times 255 is 10.2, held as 10.
  EXPECT_EQ(run.noise().noiseLevel(), 10);
  EXPECT_EQ(run.noise().fadeLevel(), 8);
  const auto& t = run.noise().transferTable();
  // A difference of 4 is within the fade level, so the weight is 0.75 × 256 = 192: (192 × 104 + 64
  // × 100) / 256 = 103. A difference of 20 is beyond the noise level and leaves 100.
  EXPECT_EQ(t[100 * 256 + 104], 103);
  EXPECT_EQ(t[100 * 256 + 120], 100);
  // From a source of 0 the result is ⌊v·b / 256⌋: v = 192 up to 8, 128 at
  // 9, 64 at 10, nothing beyond.
  EXPECT_EQ(t[8], 192 * 8 / 256);
  // The division drops the fraction: 1152 / 256 gives 4, and 640 / 256 gives 2 on the next line.
  EXPECT_EQ(t[9], 128 * 9 / 256);
  EXPECT_EQ(t[10], 64 * 10 / 256);
  EXPECT_EQ(t[11], 0);
  EXPECT_EQ(t[200], 0);
  run.action->postEndExecThread();
  run.action->postEndMainThread();
}

TEST_F(NoiseReduction, TheReductionIsHeldBetweenNothingAndAll) {
  struct Case {
    double reduction;
    bool toBlurred;  // noise-sized differences become the blurred value
  } cases[] = {{1.0, true}, {3.0, true}, {-0.5, false}, {0.0, false}};
  // The image only serves to launch the action; the table is what gets read.
  auto image = noise(4, 4, false, true, 1);
  for (const Case& k : cases) {
    // A level of 0.04 gives the fade level 8, so the differences of up to 8 tried below get the
    // full reduction. A reduction of 3 must act as 1 and −0.5 as 0.
    Prepared run = prepare(settings(0.04, k.reduction), image);
    ASSERT_TRUE(run.action);
    const auto& t = run.noise().transferTable();
    for (int s = 0; s < 256; ++s)
      for (int b = std::max(0, s - 8); b <= std::min(255, s + 8); ++b)
        ASSERT_EQ(t[size_t(s * 256 + b)], k.toBlurred ? b : s) << "reduction " << k.reduction << ", " << s << "/" << b;
    run.action->postEndExecThread();
    run.action->postEndMainThread();
  }
}

TEST_F(NoiseReduction, WithoutANoiseLevelNothingChanges) {
  auto image = noise(13, 9, false, false, 4);
  auto data = ActionData::engineDataForRootName(rootName);
  // The default data carries a level, so the key is removed to leave the action without one.
  data->removeObjectForKey(noiseLevelKey);
  EXPECT_EQ(rows(data, image), image->bytes());
}

// The 5 × 5 binomial mean, colours weighted by alpha, edges from the
// nearest pixel.
double binomial(RowImage& image, int x, int y, int c) {
  // The weights needn't add up to 1, as the sum is divided by the weights gathered with it.
  static const double taps[5] = {1, 4, 6, 4, 1};
  const int a = image.channels() - 1;
  double sum = 0, weights = 0;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      const uint8_t* p = image.at(std::clamp(x + i - 2, 0, image.width() - 1), std::clamp(y + j - 2, 0, image.height() - 1));
      sum += taps[i] * taps[j] * p[a] * p[c];
      weights += taps[i] * taps[j] * p[a];
    }
  // A window without any alpha has no mean colour; 0 stands in for it.
  return weights > 0 ? sum / weights : 0;
}

TEST_F(NoiseReduction, MovesEachColourTowardsItsBinomialMeanAndKeepsAlpha) {
  for (bool cmyka : {false, true})
    for (bool opaque : {true, false}) {
      auto image = noise(24, 12, cmyka, opaque, 8);
      const double level = 0.04, reduction = 0.75;
      const auto got = rows(settings(level, reduction), image);
      ASSERT_EQ(got.size(), image->bytes().size());
      const int n = image->channels();
      // The noise and fade levels that belong to 0.04, as the default table test reads them from
      // the action.
      const int lv = 10, fd = 8;
      int worst = 0;
      for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
          for (int c = 0; c < n; ++c) {
            const int s = image->at(x, y)[c];
            const int g = got[size_t((y * image->width() + x) * n + c)];
            if (c == n - 1) {
              ASSERT_EQ(g, s) << "alpha changed at " << x << ", " << y;
              continue;
            }
            // Alpha has been checked by now; the colour of a fully transparent pixel is not
            // compared.
            if (image->at(x, y)[n - 1] == 0) continue;  // no colour to speak of
            // Either side of the rounded mean, the result may land on either.
            int best = 255;
            const double mean = binomial(*image, x, y, c);
            // The filter's blurred byte may be rounded differently from this mean, so its
            // neighbours are tried too. The blend itself gets no leeway: one of the three must
            // give the exact output.
            for (int b : {int(std::floor(mean)) - 1, int(std::floor(mean)), int(std::floor(mean)) + 1}) {
              b = std::clamp(b, 0, 255);
              // u is 0 up to a difference of 8, 1/3 at 9, 2/3 at 10 and 1 from 11 on, so the
              // effect fades out instead of stopping at once.
              const double u = std::clamp(double(std::abs(s - b) - fd) / (lv - fd + 1), 0.0, 1.0);
              const int v = int(std::floor(256 * reduction * (1 - u) + 0.5));
              // With s = 100 and b = 109, u is 1/3 and v is 128, so the sum 26752 / 256 gives 104.
              const int want = v < 1 ? s : (v * b + (256 - v) * s) / 256;
              best = std::min(best, std::abs(g - want));
            }
            worst = std::max(worst, best);
          }
      EXPECT_EQ(worst, 0) << (cmyka ? "CMYKA" : "RGBA") << (opaque ? " opaque" : "");
    }
}

TEST(NoiseReductionPanel, ShowsAndTakesPercent) {
  testsupport::sharedManagerWithBuiltModules();
  auto data = ActionData::engineDataForRootName(rootName);
  auto panel = data->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  QLineEdit* field[2];
  QSlider* slider[2];
  for (int r = 0; r < 2; ++r) {
    field[r] = panel->inspectorView()->findChild<QLineEdit*>(QStringLiteral("field%1").arg(r));
    slider[r] = panel->inspectorView()->findChild<QSlider*>(QStringLiteral("slider%1").arg(r));
    ASSERT_TRUE(field[r] && slider[r]);
  }
  EXPECT_EQ(field[0]->text(), "4.0");
  EXPECT_EQ(field[1]->text(), "75.0");
  // The slider counts tenths of a percent: 4.0 % is 40, and the 50 % typed below is 500.
  EXPECT_EQ(slider[0]->value(), 40);
  field[1]->selectAll();
  for (QChar ch : QStringLiteral("50")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(field[1], &press);
  }
  EXPECT_EQ(slider[1]->value(), 500);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(slider[0], &right);
  EXPECT_EQ(field[0]->text(), "4.1");
  // The panel works in percent and the data in fractions, so 4.1 must come back as 0.041 and 50 as
  // 0.5.
  panel->modifyDataToReflectSettings(*data);
  EXPECT_DOUBLE_EQ(data->doubleForKey(noiseLevelKey), 0.041);
  EXPECT_DOUBLE_EQ(data->doubleForKey(reductionKey), 0.5);
  QWidget* window = panel->inspectorView()->window();
  window->adjustSize();
  window->show();
  QCoreApplication::processEvents();
  for (int r = 0; r < 2; ++r) EXPECT_FALSE(field[r]->geometry().intersects(slider[r]->geometry()));
  EXPECT_LT(field[0]->geometry().bottom(), field[1]->geometry().top());
  // A label narrower than its size hint would cut off its text.
  for (QLabel* label : panel->inspectorView()->findChildren<QLabel*>())
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
  window->hide();
}

}  // namespace
