// The Keying module loaded from its build: the chromaticity key against a
// reference computed here in floating point from the definition, the
// worked pixels of the default key, the angle limits, colour picking by
// drag in the panel, and a keying job from default data that undo takes
// back.
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/layers/Layer.h"
#include "engine/ActionFixtures.h"
#include "engine/ActionJobFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "raster/PixelColor.h"
#include "support/ModuleTestSupport.h"
#include "support/PanelLayout.h"
#include "ui/widgets/HVColorWell.h"

namespace {

using Image = action_fixtures::RowImage;
using Px = action_fixtures::Px;

// The fixture for the tests that run the action straight on an image. A fatal failure in SetUp
// keeps the test body from running, so a module that did not load shows as one clear failure and
// not as wrong pixels.
class ChromacityKey : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Keying"));
  }
};

// The defaults go in first and the three settings after them; the other way round the defaults
// would overwrite the key and the angles.
std::shared_ptr<ActionData> keyData(const Color& key, double tolerance, double fade) {
  auto data = ActionData::engineDataForRootName("ChromacityKey");
  data->interface()->modifyDataToReflectDefaults(*data);
  data->setColor(key, "KeyColor");
  data->setDouble(tolerance, "ToleranceAngle");
  data->setDouble(fade, "FadeAngle");
  return data;
}

// floor(n / 2^s), the arithmetic right shift, by division.
long long shr(long long n, int s) { return (long long)std::floor(double(n) / double(1LL << s)); }

// The keyer written from its definition, one pixel at a time.
struct Reference {
  // Derives the fixed-point constants that operator() uses. The fade counts from the edge of the
  // tolerance, so the outer angle is their sum: 5 and 10 give 15. Both are full widths of a wedge
  // centred on the key's hue, so half of each lies on either side.
  Reference(int kr, int kg, int kb, double tolerance, double fade) : kr(kr), kg(kg), kb(kb) {
    // NaN needs its own test, since every ordered comparison with it is false and it would slip
    // past the lower limit.
    tolerance = std::isnan(tolerance) || tolerance < 0.5 ? 0.5 : tolerance;
    fade = std::isnan(fade) || fade < 0.5 ? 0.5 : fade;
    const double acceptance = std::min(tolerance + fade, 160.0);
    // Keeps the two angles at least half a degree apart, so that acc - sup below is a positive
    // divisor. With 150 and 90 the sum 240 is cut to 160 and the tolerance stays 150; with 170 and
    // 20 it drops to 159.5.
    tolerance = std::min(tolerance, acceptance - 0.5);
    const double sup = tolerance * M_PI / 180, acc = acceptance * M_PI / 180;
    const auto [vk, uk] = chroma(kr, kg, kb);
    const double phi = std::atan2(double(vk), double(uk));
    // Sine, cosine and cotangent are kept in units of 1/4096, and the cast cuts towards zero where
    // shr rounds down. Pure blue has v = -335 and u = 2087, which gives cosP = 4044 and sinP =
    // -649.
    cosP = (long long)(4096 * std::cos(phi));
    sinP = (long long)(4096 * std::sin(phi));
    // The outer angle is between 1 and 160 degrees here, so its half is between 0.5 and 80 and the
    // tangent is neither zero nor unbounded. For 15 degrees tanA is 31112.
    tanA = (long long)(4096 / std::tan(acc / 2));
    const double length = std::hypot(double(vk), double(uk));
    // The gain brings a pixel as strong as the key to full strength at the tolerance's edge.
    // Default blue: 15 / 10 * 65536 / 2113.7 = 46.5, stored as 47. A grey key has length 0, which
    // would divide by zero, so it takes the upper limit directly; atan2(0, 0) is 0, so its wedge
    // then lies along the u axis.
    const double g = length == 0 ? 524287.0 : std::clamp(acc / (acc - sup) * 65536 / length, 1.0, 524287.0);
    kScale = (long long)std::floor(g + 0.5);
  }
  // Returns v first and u second, the order in which atan2 takes them. The weights of each row add
  // up to zero, so greys, black and white come out as exactly (0, 0).
  static std::pair<long long, long long> chroma(int r, int g, int b) {
    return {shr(131 * r - 110 * g - 21 * b, 4), shr(-44 * r - 87 * g + 131 * b, 4)};
  }
  // Turns the pixel's chroma so that the key's hue lies along x, then measures how far inside the
  // wedge it is. Pixels on or outside the edge come back unchanged; the others lose a share of the
  // key colour and the same share of alpha.
  Px operator()(const Px& p) const {
    const auto [v, u] = chroma(p[0], p[1], p[2]);
    const long long x = shr(u * cosP + v * sinP, 12);
    // The shift rounds down before the sign is dropped, so the two sides of the axis can differ by
    // one: -2212 becomes -1 and then 1, while +2212 becomes 0.
    const long long z = std::llabs(shr(v * cosP - u * sinP, 12));
    // k is positive just when z / x is below the tangent of half the outer angle. A grey pixel has
    // x = z = 0, hence k = 0, and is never keyed.
    const long long k = x - shr(z * tanA, 12);
    if (k <= 0) return p;
    // a runs from 0 to 256, and 256 means fully keyed. For the darker blue (0, 0, 128), k = 1061
    // and 1061 * 47 >> 8 = 194.
    const long long a = std::min<long long>(shr(k * kScale, 8), 256);
    long long c[3];
    const int key[3] = {kr, kg, kb};
    for (int i = 0; i < 3; ++i) c[i] = std::max<long long>(0, p[size_t(i)] - shr(a * key[i], 8));
    // Scales the colour up by the share that is left, with an integer reciprocal: a = 194 leaves
    // 62, and 65536 / 62 = 1057, about 4.13 times. At a = 256 nothing is left to divide by, so the
    // colour stays as subtracted; this is why the lighter blue ends as (40, 40, 0) with alpha 0.
    if (256 - a > 0)
      for (long long& ci : c) ci = std::min<long long>(255, shr(ci * (65536 / (256 - a)), 8));
    // Alpha keeps the remaining share: 255 * 62 >> 8 = 61 for the darker blue.
    return {int(c[0]), int(c[1]), int(c[2]), int(shr(p[3] * (256 - a), 8)), 0};
  }
  int kr, kg, kb;
  long long cosP, sinP, tanA, kScale;
};

// Lays the pixels out in a single row, so pixel i of the list is found again at column i of the
// result.
std::shared_ptr<Image> onePixelEach(const std::vector<Px>& pixels, bool cmyka = false) {
  auto image = std::make_shared<Image>(int(pixels.size()), 1, cmyka);
  for (size_t i = 0; i < pixels.size(); ++i) image->set(int(i), 0, pixels[i]);
  return image;
}

// Expected values are written out by hand and do not come from Reference, so an error common to
// the reference and the module would still show here. For (0, 60, 255), x = 1857 and z = 460, and
// 460 * 31112 >> 12 = 3494 is far above x, so the pixel lies outside the wedge.
TEST_F(ChromacityKey, DefaultKeyRemovesBlueAndKeepsOtherHues) {
  const struct {
    const char* what;
    Px in, out;
  } cases[] = {
      {"the key itself", {0, 0, 255, 255}, {0, 0, 0, 0}},
      {"a lighter blue", {40, 40, 255, 255}, {40, 40, 0, 0}},
      {"a darker blue", {0, 0, 128, 255}, {0, 0, 0, 61}},
      {"blue towards cyan, outside the wedge", {0, 60, 255, 255}, {0, 60, 255, 255}},
      {"cyan", {0, 255, 255, 255}, {0, 255, 255, 255}},
      {"magenta", {255, 0, 255, 255}, {255, 0, 255, 255}},
      {"yellow, pointing away", {255, 255, 0, 255}, {255, 255, 0, 255}},
      {"grey", {128, 128, 128, 200}, {128, 128, 128, 200}},
      {"black", {0, 0, 0, 255}, {0, 0, 0, 255}},
  };
  std::vector<Px> in;
  for (const auto& c : cases) in.push_back(c.in);
  auto data = ActionData::engineDataForRootName("ChromacityKey");
  data->interface()->modifyDataToReflectDefaults(*data);
  // Checked before the run, because the expected pixels hold for a tolerance of 5 and a fade of 10
  // alone; a changed default is then named as such.
  EXPECT_DOUBLE_EQ(data->doubleForKey("ToleranceAngle"), 5.0);
  EXPECT_DOUBLE_EQ(data->doubleForKey("FadeAngle"), 10.0);
  auto out = action_fixtures::runAction(data, onePixelEach(in));
  ASSERT_TRUE(out);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(out->pixel(int(i), 0), cases[i].out) << cases[i].what;
}

TEST_F(ChromacityKey, EveryPixelAsTheDefinitionSays) {
  const struct {
    Color key;
    double tolerance, fade;
  } keys[] = {
      {Color::calibratedRGB(0, 0, 1, 1), 5, 10},
      {Color::calibratedRGB(0, 1, 0, 1), 20, 30},
      {Color::calibratedRGB(0.9f, 0.3f, 0.2f, 1), 40, 60},
      {Color::calibratedRGB(0.5f, 0.5f, 0.5f, 1), 10, 10},  // a grey key: no direction, the largest gain
      {Color::calibratedRGB(0.1f, 0.8f, 0.9f, 1), 0, 0},
      {Color::calibratedRGB(1, 0.9f, 0.0f, 1), 150, 90},
  };
  std::mt19937 rng(77);
  std::vector<Px> in;
  // The seed is fixed and a braced list is evaluated from left to right, so each run tests the
  // same pixels.
  for (int i = 0; i < 4000; ++i) in.push_back({int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 256), 0});
  for (const auto& k : keys) {
    RGBAPixel key{};
    // The reference starts from the 8-bit key this conversion gives, so a key such as 0.9 needs no
    // rounding rule of its own here.
    HVRGBAPixelFromColor(k.key, &key);
    SCOPED_TRACE(testing::Message() << "key " << int(key.r) << "," << int(key.g) << "," << int(key.b) << " angles "
                                    << k.tolerance << "/" << k.fade);
    const Reference reference(key.r, key.g, key.b, k.tolerance, k.fade);
    auto out = action_fixtures::runAction(keyData(k.key, k.tolerance, k.fade), onePixelEach(in));
    ASSERT_TRUE(out);
    int keyed = 0;
    for (size_t i = 0; i < in.size(); ++i) {
      // Stops at the first difference, which ends the whole test and leaves out the keys that
      // follow.
      ASSERT_EQ(out->pixel(int(i), 0), reference(in[i])) << "pixel " << i;
      keyed += out->pixel(int(i), 0) != in[i];
    }
    // Some pixels must change and some must not; otherwise a module and a reference that both copy
    // their input would agree.
    EXPECT_GT(keyed, 5);
    EXPECT_LT(keyed, int(in.size()));
  }
}

// Compares the module with itself and not with Reference, so the limits are tested apart from the
// reference's own copy of them.
TEST_F(ChromacityKey, AnglesAreLimited) {
  // Each case runs exactly as its limited twin.
  const struct {
    // The second pair is the first after limiting: 5 + 170 = 175 is cut to 160, which leaves a
    // fade of 155.
    double tolerance, fade, tolerance2, fade2;
  } cases[] = {
      {0, 0, 0.5, 0.5},       // at least half a degree each
      {-3, NAN, 0.5, 0.5},    // and nonsense likewise
      {5, 170, 5, 155},       // the sum cut to 160
      {170, 20, 159.5, 0.5},  // the tolerance half a degree below it
  };
  const Color key = Color::calibratedRGB(0.2f, 0.3f, 0.9f, 1);
  std::mt19937 rng(5);
  std::vector<Px> in;
  // Opaque pixels let the weakest keying show: with a = 1, alpha becomes 255 * 255 >> 8 = 254.
  for (int i = 0; i < 3000; ++i) in.push_back({int(rng() % 256), int(rng() % 256), int(rng() % 256), 255, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tolerance << "/" << c.fade);
    auto out = action_fixtures::runAction(keyData(key, c.tolerance, c.fade), onePixelEach(in));
    auto twin = action_fixtures::runAction(keyData(key, c.tolerance2, c.fade2), onePixelEach(in));
    ASSERT_TRUE(out && twin);
    EXPECT_EQ(out->bytes(), twin->bytes());
  }
  // The twins differ from their neighbours, so the comparison can fail.
  auto wider = action_fixtures::runAction(keyData(key, 5, 150), onePixelEach(in));
  auto limited = action_fixtures::runAction(keyData(key, 5, 170), onePixelEach(in));
  // The first run adds up to 155 and stays below the cap, the second is cut to 160.
  EXPECT_NE(wider->bytes(), limited->bytes());
}

// The first pixel is full cyan and magenta, which is blue like the key, so it is the one most
// likely to change if the rows were keyed after all.
TEST_F(ChromacityKey, CMYKARowsStayAsTheyAre) {
  auto source = onePixelEach({{255, 255, 0, 0, 255}, {10, 20, 30, 40, 50}, {0, 0, 0, 0, 0}}, true);
  auto out = action_fixtures::runAction(keyData(Color::calibratedRGB(0, 0, 1, 1), 5, 10), source);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->bytes(), source->bytes());
}

// A layer of one colour per column, for picking.
std::shared_ptr<OBitmap> columns(const std::vector<RGBAPixel>& colours, int high) {
  const int w = int(colours.size());
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, w, high, 8, 4, true, false, NSDeviceRGBColorSpace);
  for (int y = 0; y < high; ++y) b->putRGBAPixel(colours.data(), 0, y, w);
  return b;
}

// The chroma angle of a colour, degrees.
double angleOf(int r, int g, int b) {
  // Lies between -180 and 180, and greys give 0. A difference of two such angles has to be wrapped
  // before use.
  const auto [v, u] = Reference::chroma(r, g, b);
  return std::atan2(double(v), double(u)) * 180 / M_PI;
}

// Two colours of nearly the same chroma length, `half` degrees either side
// of `centre` in the chroma plane (searched over the RGB cube).
std::pair<RGBAPixel, RGBAPixel> pairAround(double centre, double half) {
  // Index 0 holds the colour at centre - half, index 1 the one at centre + half. Both aim at the
  // same length so that their mean points close to the centre.
  RGBAPixel best[2] = {};
  double error[2] = {1e9, 1e9};
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 3)
      for (int b = 0; b < 256; b += 3) {
        const auto [v, u] = Reference::chroma(r, g, b);
        const double length = std::hypot(double(v), double(u));
        // Rounding to whole units blurs the angle of short chroma vectors; at length 600 one unit
        // is already about 0.1 degree.
        if (length < 600) continue;
        for (int s = 0; s < 2; ++s) {
          double d = angleOf(r, g, b) - (centre + (s ? half : -half));
          // Wraps the difference into -180 to 180, so 350 counts as -10.
          d = std::remainder(d, 360.0);
          // One degree off costs as much as 50 units away from the length of 900, so the angle
          // decides first.
          const double e = std::fabs(d) * 50 + std::fabs(length - 900);
          if (e < error[s]) error[s] = e, best[s] = {uint8_t(r), uint8_t(g), uint8_t(b), 255};
        }
      }
  return {best[0], best[1]};
}

class ChromacityKeyJob : public actionjob::ActionJobTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Keying"));
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
  }
  void TearDown() override {
    // The engine is given plain pointers to the view and the document, so no job may still be
    // running when the document closes.
    ASSERT_TRUE(jobtest::MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    // The panel tests set up no document.
    if (doc) doc->close();
  }
  NSPoint pointAt(double x, double y) const {
    const QPointF p = at(x, y);
    return NSPoint{float(p.x()), float(p.y())};
  }
  // The data's engine as a job of the document, from the view.
  bool runAsJob(const std::shared_ptr<ActionData>& data) {
    // The tests read the layer as soon as this returns, so they count on run having finished the
    // job.
    auto engine = data->engineForLevel(1);
    if (!engine) return false;
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    run(engine);
    return true;
  }
  // The panel of new data, on screen.
  std::shared_ptr<Interface> panelFor(const std::shared_ptr<ActionData>& data) {
    auto panel = data->interface();
    // ASSERT works only in functions returning void, so a missing panel is reported here and still
    // handed to the caller.
    EXPECT_TRUE(panel && panel->inspectorView());
    return panel;
  }
};

TEST_F(ChromacityKeyJob, PickingByDragSetsTheKeyAndWidensTheTolerance) {
  const RGBAPixel orange{230, 120, 20, 255}, grey{90, 90, 90, 255};
  // The pair lies 120 degrees away from orange, well outside a wedge some 30 degrees wide, and
  // grey has no chroma; both must survive the keying.
  const auto [left, right] = pairAround(angleOf(orange.r, orange.g, orange.b) - 120, 10);
  const double spread = std::remainder(angleOf(right.r, right.g, right.b) - angleOf(left.r, left.g, left.b), 360.0);
  ASSERT_NEAR(spread, 20, 1.0) << "the search found its pair";
  // The widest angle from the mean's direction, as the definition measures it.
  const Reference meanDirection((left.r + right.r + 1) / 2, (left.g + right.g + 1) / 2, (left.b + right.b + 1) / 2, 5, 10);
  double widest = 0;
  for (const RGBAPixel& p : {left, right}) {
    const auto [v, u] = Reference::chroma(p.r, p.g, p.b);
    // Turns each colour by the mean's direction with the same shifts as operator() and takes its
    // angle from the axis, in radians.
    widest = std::max(widest, std::fabs(std::atan2(double(shr(v * meanDirection.cosP - u * meanDirection.sinP, 12)),
                                                   double(shr(u * meanDirection.cosP + v * meanDirection.sinP, 12)))));
  }
  setUpDocument("K", columns({orange, left, right, grey}, 3));

  auto data = ActionData::engineDataForRootName("ChromacityKey");
  data->interface()->modifyDataToReflectDefaults(*data);
  auto panel = panelFor(data);
  auto* field = panel->inspectorView()->findChild<QLineEdit*>("field0");
  auto* slider = panel->inspectorView()->findChild<QSlider*>("slider0");
  auto* well = panel->inspectorView()->findChild<HVColorWell*>("keyColor");
  ASSERT_TRUE(field && slider && well);
  EXPECT_EQ(field->text(), "5.0");

  // The press over one colour: the well takes it, the tolerance is nearly 0.
  Interface::privateCustomMessage(Interface::CustomHook::MouseDown, pointAt(0.5, 1.5),
                                  layer.get(), doc.get());
  const Color picked = well->color().usingColorSpace(Color::Space::CalibratedRGB);
  EXPECT_NEAR(picked.redComponent() * 255, 230, 0.01);
  EXPECT_NEAR(picked.greenComponent() * 255, 120, 0.01);
  EXPECT_NEAR(picked.blueComponent() * 255, 20, 0.01);
  EXPECT_LT(field->text().toDouble(), 0.6);

  // A new press, then a drag onto the other colour of the pair: their mean,
  // and twice the half-angle between them, 1 % more.
  Interface::privateCustomMessage(Interface::CustomHook::MouseDown, pointAt(1.5, 0.5),
                                  layer.get(), doc.get());
  // The drag adds its colour to the one from the last press. Orange belongs to the earlier pick
  // and must not enter the mean.
  Interface::privateCustomMessage(Interface::CustomHook::MouseDragged, pointAt(2.5, 0.5),
                                  layer.get(), doc.get());
  // Off the layers: nothing picked, nothing changes.
  Interface::privateCustomMessage(Interface::CustomHook::MouseDragged, NSPoint{500, 500}, nullptr, doc.get());
  const Color mean = well->color().usingColorSpace(Color::Space::CalibratedRGB);
  // The well keeps the mean unrounded: 101 and 104 give 102.5.
  EXPECT_NEAR(mean.redComponent() * 255, (left.r + right.r) / 2.0, 0.01);
  EXPECT_NEAR(mean.blueComponent() * 255, (left.b + right.b) / 2.0, 0.01);
  // 2.02 is twice the half-angle plus 1 %. The field shows one decimal, so it may be off by 0.05.
  EXPECT_NEAR(field->text().toDouble(), 2.02 * widest * 180 / M_PI, 0.051);
  // Does not depend on widest, so a mistake in that calculation cannot hide a wrong field.
  EXPECT_NEAR(field->text().toDouble(), 20.2, 1.5);
  // The slider counts tenths of a degree: 20.2 is 202.
  EXPECT_EQ(slider->value(), int(std::lround(field->text().toDouble() * 10)));

  // The data follows when the settings are asked for; both picked colours
  // are then keyed fully, orange and grey stay.
  panel->modifyDataToReflectSettings(*data);
  EXPECT_NEAR(data->doubleForKey("ToleranceAngle"), field->text().toDouble(), 1e-9);
  // Pixel (x, y) is at y * 4 + x in these lists, as the layer has four columns.
  const actionjob::Image before = actionjob::pixels(*layer->bitmap());
  ASSERT_TRUE(runAsJob(data));
  const actionjob::Image after = actionjob::pixels(*layer->bitmap());
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(after[size_t(y * 4 + 0)], before[size_t(y * 4 + 0)]) << "orange stays";
    EXPECT_EQ(after[size_t(y * 4 + 1)].a, 0) << "picked";
    EXPECT_EQ(after[size_t(y * 4 + 2)].a, 0) << "picked";
    EXPECT_EQ(after[size_t(y * 4 + 3)], before[size_t(y * 4 + 3)]) << "grey stays";
  }
  ASSERT_TRUE(doc->canUndo());
  doc->undo();
  EXPECT_EQ(actionjob::pixels(*layer->bitmap()), before) << "one undo gives the pixels back";
}

TEST_F(ChromacityKeyJob, DefaultDataKeysBlueAsOneUndoStep) {
  setUpDocument("D", columns({{0, 0, 255, 255}, {0, 0, 128, 255}, {200, 30, 40, 255}}, 2));
  auto data = ActionData::engineDataForRootName("ChromacityKey");
  data->interface()->modifyDataToReflectDefaults(*data);
  data->setTitle("ChromacityKey");
  const actionjob::Image before = actionjob::pixels(*layer->bitmap());
  ASSERT_TRUE(runAsJob(data));
  // The title given to the data must come back as the name of the newest undo level.
  ASSERT_EQ(doc->undoHistory().undoLevels().back()->title(), "ChromacityKey");
  std::vector<RGBAPixel> row(3);
  layer->bitmap()->getRGBAPixel(row.data(), 0, 0, 3);
  EXPECT_EQ(row[0].a, 0);
  EXPECT_EQ(row[1].a, 61);
  EXPECT_EQ(row[2].a, 255);
  EXPECT_EQ(row[2].r, 200);
  doc->undo();
  EXPECT_EQ(actionjob::pixels(*layer->bitmap()), before);
}

TEST_F(ChromacityKeyJob, PanelShowsAndStoresItsSettings) {
  auto data = keyData(Color::calibratedRGB(0, 1, 0, 1), 12.5, 30);
  auto panel = panelFor(data);
  QWidget* window = panel->inspectorView()->window();
  window->show();
  // Sizes and positions are read below, and the layout has settled only once the window is on
  // screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* tolerance = panel->inspectorView()->findChild<QLineEdit*>("field0");
  auto* fade = panel->inspectorView()->findChild<QLineEdit*>("field1");
  auto* fadeSlider = panel->inspectorView()->findChild<QSlider*>("slider1");
  auto* well = panel->inspectorView()->findChild<HVColorWell*>("keyColor");
  ASSERT_TRUE(tolerance && fade && fadeSlider && well);
  EXPECT_EQ(tolerance->text(), "12.5");
  EXPECT_EQ(fade->text(), "30.0");
  EXPECT_TRUE(well->color() == Color::calibratedRGB(0, 1, 0, 1));
  // Laid out: every control visible, none overlapping another.
  for (QWidget* w : std::initializer_list<QWidget*>{tolerance, fade, fadeSlider, well}) {
    EXPECT_TRUE(w->isVisible());
    EXPECT_GT(w->width(), 20);
  }
  EXPECT_FALSE(well->geometry().intersects(fade->geometry()));
  testsupport::expectControlsInsideWithoutOverlap(panel->inspectorView());
  EXPECT_GE(tolerance->geometry().bottom(), 0);
  EXPECT_LT(tolerance->geometry().bottom(), fade->geometry().top());

  // Typing moves the slider; the settings take the typed values.
  fade->selectAll();
  // Sends one key at a time and no Return, so the slider has to follow the text while it is typed.
  // The selection made before lets the typing replace 30.0.
  QTest::keyClicks(fade, "42.5");
  EXPECT_EQ(fadeSlider->value(), 425);
  panel->modifyDataToReflectSettings(*data);
  EXPECT_DOUBLE_EQ(data->doubleForKey("FadeAngle"), 42.5);
  EXPECT_DOUBLE_EQ(data->doubleForKey("ToleranceAngle"), 12.5);
  EXPECT_TRUE(data->colorForKey("KeyColor") == Color::calibratedRGB(0, 1, 0, 1));
  window->close();
}

// Not a check: shows the panel for a while, to be looked at:
//   shot out.png 4 -- build/tests/test_keying --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Show*'
TEST_F(ChromacityKeyJob, DISABLED_ShowPanel) {
  auto data = ActionData::engineDataForRootName("ChromacityKey");
  data->interface()->modifyDataToReflectDefaults(*data);
  auto panel = data->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  panel->inspectorView()->window()->move(60, 60);
  panel->inspectorView()->window()->show();
  // Keeps the event loop running, which a plain sleep would not, so the panel is drawn.
  QTest::qWait(5000);
}

}  // namespace
