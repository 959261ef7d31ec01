// The Gaussian blur, loaded from the built module and run as the engine
// runs it, against a direct two-dimensional Gaussian mean computed here per
// pixel from σ and the resolution; the kernel's size rule; its panel.
#include "Smooth/SmoothParameters.h"
#include "SmoothTestImages.h"
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "engine/numerics/GaussianKernel.h"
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

namespace {

using action_fixtures::RowImage;
using namespace smooth::gaussianblur;

// Runs the Gaussian blur action over noise images and measures each output byte against a
// floating-point mean. blurred() puts σ into the engine data and run() takes the action through
// its launch, row and end calls, while reference() computes one expected pixel at a time. The tap
// count given to reference() comes from gaussian::kernelWidth, so the size rule itself is pinned
// by a separate test of the kernel helpers. The action is created by class name, which is why the
// fixture loads the module first; the panel test works on widgets and renders nothing.
std::shared_ptr<RowImage> noise(int w, int h, bool cmyka, bool opaque, double dpi, uint32_t seed) {
  return smoothtest::noiseImage(w, h, cmyka, seed, opaque, dpi);
}

// The calls must keep this order: data, source and destination first, then the two launch calls,
// the rows, and the end calls in reverse order of the launches. bWrap is 1 while the action runs,
// to match the nearest-edge reads of reference(), and is removed afterwards so that it doesn't
// carry over into later tests.
std::vector<uint8_t> run(const std::shared_ptr<ActionData>& data, const std::shared_ptr<RowImage>& source) {
  UserDefaults::standardUserDefaults().setInteger(1, "bWrap");
  auto action = ClassRegistry::shared().create<Action>("GaussianBlurAction");
  EXPECT_TRUE(action);
  // EXPECT_TRUE records the failure but carries on, so this return keeps the null action from
  // being used. The empty result then fails the caller's comparison as well.
  if (!action) return {};
  // The same size and pixel kind as the source, so that the two byte arrays can be compared index
  // by index.
  auto out = std::make_shared<RowImage>(source->width(), source->height(), source->isCMYKA());
  action->initWithEngineData(data);
  action->setSource(source);
  action->setDestination(out);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = 0; y < source->height(); ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
  return out->bytes();
}

std::vector<uint8_t> blurred(double sd, const std::shared_ptr<RowImage>& source) {
  auto data = ActionData::engineDataForRootName(rootName);
  data->setDouble(sd, standardDeviationKey);
  return run(data, source);
}

// The weighted mean over the taps −n/2 … n − 1 − n/2 in both directions,
// colours weighted by alpha, reads beyond the layer from its nearest edge.
std::vector<double> reference(RowImage& image, int x, int y, double sd, double dpi, int n) {
  const int channels = image.channels();
  std::vector<double> sums(size_t(channels), 0.0);
  double weights = 0, alphaWeights = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // σ is in points and the taps are in pixels, so offsets are scaled by 72 / dpi: at 300 dpi
      // one pixel is 0.24 points.
      const double dx = (i - n / 2) * 72.0 / dpi, dy = (j - n / 2) * 72.0 / dpi;
      // With σ = 0 the exponent would divide by zero, so the centre tap gets weight 1 and the
      // others 0. A negative σ works because only its square is used.
      const double k = sd == 0 ? double(i == n / 2 && j == n / 2) : std::exp(-(dx * dx + dy * dy) / (2 * sd * sd));
      const uint8_t* p =
          image.at(std::clamp(x + i - n / 2, 0, image.width() - 1), std::clamp(y + j - n / 2, 0, image.height() - 1));
      const double a = p[channels - 1];
      for (int c = 0; c < channels - 1; ++c) sums[size_t(c)] += k * a * p[c];
      alphaWeights += k * a;
      weights += k;
    }
  // Without this return the division by alpha below would turn the colours of a fully transparent
  // pixel into 0, and the identity would no longer be exact.
  if (sd == 0) {  // the identity: the pixel as it is
    const uint8_t* p = image.at(x, y);
    for (int c = 0; c < channels; ++c) sums[size_t(c)] = p[c];
    return sums;
  }
  // Where the whole window is transparent there is no weight to divide by, and the colour is
  // defined as 0.
  for (int c = 0; c < channels - 1; ++c) sums[size_t(c)] = alphaWeights > 0 ? sums[size_t(c)] / alphaWeights : 0;
  // Alpha is averaged with the plain kernel weights; only the colours are weighted by alpha.
  sums[size_t(channels - 1)] = alphaWeights / weights;
  return sums;
}

class GaussianBlur : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Smooth")); }
};

TEST(GaussianKernel, SizesAndWidthsFollowTheCentral95Percent) {
  // The argument is the variance, and the size is 2 × 1.96 σ: a variance of 4 means σ = 2 and a
  // size of 7.84.
  EXPECT_NEAR(gaussian::filterSizeForVariance(1.0), 3.92, 0.005);
  EXPECT_NEAR(gaussian::filterSizeForVariance(4.0), 7.84, 0.01);
  EXPECT_EQ(gaussian::kernelWidth(0.75, 72), 3);    // 2.94 points
  // 2.94 points × 300 / 72 is 12.25 pixels; rounding up gives 13, which is already odd. At σ = 2
  // and 72 dpi, 7.84 rounds up to 8 and is raised to 9 so that there is a centre tap.
  EXPECT_EQ(gaussian::kernelWidth(0.75, 300), 13);  // ceil(12.25)
  EXPECT_EQ(gaussian::kernelWidth(2.0, 72), 9);     // ceil(7.84), odd
  EXPECT_EQ(gaussian::kernelWidth(-2.0, 72), 9);    // only σ² counts
  EXPECT_EQ(gaussian::kernelWidth(0.0, 72), 1);     // the identity
  EXPECT_EQ(gaussian::kernelAt(0.0, 0.0, 72), 1.0);
  EXPECT_EQ(gaussian::kernelAt(1.0, 0.0, 72), 0.0);
  EXPECT_NEAR(gaussian::kernelAt(2.0, 1.0, 144), std::exp(-0.5), 1e-12);  // 2 pixels at 144 dpi are 1 point
  // These are 1, 4, 6, 4, 1 over 16. Each is exact in binary, so they can be compared without a
  // tolerance.
  const double taps[] = {0.0625, 0.25, 0.375, 0.25, 0.0625};
  for (int x = -2; x <= 2; ++x) EXPECT_EQ(gaussian::fiveTapAt(x), taps[x + 2]);
  EXPECT_EQ(gaussian::fiveTapAt(3), 0.0);
}

TEST_F(GaussianBlur, IsTheDirectGaussianMean) {
  // The cases cover a coarse and a fine resolution, a negative σ, the identity, and a σ of 0.3,
  // whose 1.18 pixels become 3 taps.
  struct Case {
    double sd, dpi;
  } cases[] = {{0.75, 72}, {0.75, 300}, {2.0, 72}, {-1.5, 72}, {0.0, 72}, {0.3, 72}};
  for (const Case& k : cases)
    for (bool cmyka : {false, true})
      for (bool opaque : {true, false}) {
        // At 21 × 15 pixels even the 13-tap kernel has some windows wholly inside, while many
        // others cross an edge.
        auto image = noise(21, 15, cmyka, opaque, k.dpi, 5);
        const auto got = blurred(k.sd, image);
        ASSERT_EQ(got.size(), image->bytes().size());
        const int n = gaussian::kernelWidth(k.sd, k.dpi), channels = image->channels();
        // The largest error over the image is kept, so a bad case reports once instead of once per
        // pixel.
        double worst = 0;
        for (int y = 0; y < image->height(); ++y)
          for (int x = 0; x < image->width(); ++x) {
            const auto want = reference(*image, x, y, k.sd, k.dpi, n);
            for (int c = 0; c < channels; ++c)
              worst = std::max(worst, std::fabs(got[size_t((y * image->width() + x) * channels + c)] - want[size_t(c)]));
          }
        // The kernels are fixed-point and the quotients rounded: within one
        // level of the mean; σ = 0 is exact.
        EXPECT_LE(worst, k.sd == 0 ? 0.0 : 1.0)
            << "σ " << k.sd << " at " << k.dpi << " dpi" << (cmyka ? " CMYKA" : " RGBA") << (opaque ? " opaque" : "");
      }
}

TEST_F(GaussianBlur, AMissingDeviationLeavesThePixels) {
  auto image = noise(9, 7, false, false, 72, 9);
  auto data = ActionData::engineDataForRootName(rootName);
  // New data already holds a default deviation, the 0.75 seen in the panel test, so the key has to
  // be taken out to test its absence.
  data->removeObjectForKey(standardDeviationKey);
  EXPECT_EQ(run(data, image), image->bytes());
}

TEST(GaussianBlurPanel, ShowsTheDeviationAndTheKernelSizeInPoints) {
  testsupport::sharedManagerWithBuiltModules();
  auto data = ActionData::engineDataForRootName(rootName);
  auto panel = data->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  auto* field = panel->inspectorView()->findChild<QLineEdit*>("standardDeviationField");
  auto* slider = panel->inspectorView()->findChild<QSlider*>("standardDeviationSlider");
  auto* size = panel->inspectorView()->findChild<QLabel*>("sizeField");
  ASSERT_TRUE(field && slider && size);
  EXPECT_EQ(field->text(), "0.75");
  // The slider counts hundredths of a point, so 0.75 stands at 75 and one arrow step is 0.01.
  EXPECT_EQ(slider->value(), 75);
  EXPECT_EQ(size->text(), "2.9");  // whatever the image's resolution
  // Selecting the old text makes the typed key replace it instead of adding to it.
  field->selectAll();
  for (QChar ch : QStringLiteral("2")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(field, &press);
  }
  // The slider and size label follow the keystroke itself; no Return is sent. The size is 3.92 × 2
  // = 7.84, shown as 7.8.
  EXPECT_EQ(slider->value(), 200);
  EXPECT_EQ(size->text(), "7.8");
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &right);
  EXPECT_EQ(field->text(), "2.01");
  // The edited value is read from the data only after this call, which writes the panel's settings
  // into it.
  panel->modifyDataToReflectSettings(*data);
  EXPECT_DOUBLE_EQ(data->doubleForKey(standardDeviationKey), 2.01);
  // Laid out: the field, slider and size do not overlap and the labels are whole.
  QWidget* window = panel->inspectorView()->window();
  window->adjustSize();
  // Geometry is final only once the window has been shown and its pending events handled.
  window->show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(field->geometry().intersects(slider->geometry()));
  EXPECT_LT(field->geometry().bottom(), size->geometry().top());
  for (QLabel* label : panel->inspectorView()->findChildren<QLabel*>())
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
  window->hide();
}

}  // namespace
