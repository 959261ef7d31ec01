// Relief lighting loaded from the module, against the lit normal computed
// here per pixel from the Sobel gradient of the height.
#include <gtest/gtest.h>

#include <cmath>

#include "Altura/LightingAction.h"
#include "AlturaTestSupport.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "kit/MemoryManagement.h"
#include "raster/HVAffineTransform.h"
#include "support/Bitmaps.h"

using namespace alturatest;

namespace {

const double kPi = 4 * std::atan(1.0);

// Light terms are fractions and angles are degrees. The order of the fields matters: the per-pixel
// test fills this struct by position.
struct Light {
  double ambient = 0, diffuse = 1, steepness = 1, azimuth = 135, elevation = 45;
  std::string type = "Normal";
};

// Starts from the panel's defaults and overwrites the six keys a Light covers, so other keys keep
// their default values.
std::shared_ptr<ActionData> lightingData(const Light& l) {
  auto data = dataFor("Lighting");
  data->setDouble(l.ambient, "AmbientLight");
  data->setDouble(l.diffuse, "DiffuseLight");
  data->setDouble(l.steepness, "Steepness");
  data->setDouble(l.azimuth, "Azimuth");
  data->setDouble(l.elevation, "Elevation");
  data->setObject(PlistValue(l.type), "Type");
  return data;
}

// The expected pixel from the definition, with light terms already
// corrected as the action corrects them and reads outside clamped.
Px expected(Image& image, int x, int y, double ambient, double diffuse, double steepness, double az, double el,
            int type, double dpi) {
  const auto h = [&](int u, int v) {
    return heightAt(image, std::clamp(u, 0, image.width() - 1), std::clamp(v, 0, image.height() - 1));
  };
  // Sobel differences, left minus right and top minus bottom, so gx is positive where the height
  // falls to the right. The weights 1, 2, 1 on heights of 0 to 255 keep each within ±1020, the
  // divisor used for the normal below.
  const int gx = h(x - 1, y - 1) + 2 * h(x - 1, y) + h(x - 1, y + 1) - h(x + 1, y - 1) - 2 * h(x + 1, y) - h(x + 1, y + 1);
  const int gy = h(x - 1, y - 1) + 2 * h(x, y - 1) + h(x + 1, y - 1) - h(x - 1, y + 1) - 2 * h(x, y + 1) - h(x + 1, y + 1);
  const double a = az * kPi / 180, e = el * kPi / 180;
  // Unit vector of the light. At azimuth 135 and elevation 45 it is (0.5, -0.5, 0.707).
  const double lx = -std::cos(e) * std::cos(a), ly = -std::cos(e) * std::sin(a), lz = std::sin(e);
  const double scale = 2 * steepness * dpi / 72;
  // The brightness of level ground, sin 45° = 0.707 for the defaults. It is kept off 0 and 1
  // because the masks below divide by level and by 1 - level.
  const double level = std::clamp(diffuse * lz + ambient, 0.001, 0.999);
  double L = level;
  if (gx != 0 || gy != 0) {
    // The normal is (nx, ny, 2), left unnormalised until the division by its length. Its minus
    // signs cancel those of the light, so azimuth 0 brightens pixels with gx > 0. Where d is not
    // positive the surface gets the ambient term alone.
    const double nx = -scale * gx / 1020.0, ny = -scale * gy / 1020.0;
    const double d = diffuse * (nx * lx + ny * ly + 2 * lz);
    L = d > 0 ? ambient + d / std::sqrt(nx * nx + ny * ny + 4) : ambient;
  }
  const bool ink = image.isCMYKA();
  if (type == 0) {
    const int m = std::clamp(int(std::floor(255 * L + 0.5)), 0, 255);
    return ink ? Px{m, m, m, 0, 255} : Px{m, m, m, 255};
  }
  // Each mask measures the distance from the flat level on its own side, scaled so that the
  // extreme gives 1: L = 1 fills the light mask, L = 0 the shadow mask. The other side turns
  // negative and is cut to 0.
  double t = type == 1 ? (L - level) / (1 - level) : (level - L) / level;
  const int m = std::clamp(int(std::floor(255 * std::max(t, 0.0) + 0.5)), 0, 255);
  // The mask value goes into alpha and also shifts the colour from red to green, so an unmarked
  // RGBA pixel is {255, 0, 0, 0}, as the flat image test expects.
  return ink ? Px{m, 255 - m, 0, 0, m} : Px{255 - m, m, 0, m};
}

}  // namespace

TEST(Lighting, FlatImageShowsTheFlatLevel) {
  auto flat = std::make_shared<DpiImage>(6, 5, false, 72);
  // Grey 77 and alpha 0 must leave no trace in the result: without a gradient only the light terms
  // count.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) flat->set(x, y, {77, 77, 77, 0});
  // Defaults: sin 45° of light, grey 180 and opaque; both masks clear.
  const struct {
    // An unknown type name such as "Whatever" is treated as Normal.
    const char* type;
    Px pixel;
  } cases[] = {{"Normal", {180, 180, 180, 255}}, {"Whatever", {180, 180, 180, 255}},
               {"LightMask", {255, 0, 0, 0}}, {"ShadowMask", {255, 0, 0, 0}}};
  for (const auto& c : cases) {
    Light l;
    l.type = c.type;
    auto out = action_fixtures::runAction(lightingData(l), flat);
    ASSERT_TRUE(out);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(out->pixel(x, y), c.pixel) << c.type;
  }
}

TEST(Lighting, LightTermsAreCorrected) {
  // The modules must be loaded before the registry is asked for the action; lightingData would
  // load them too, but only after the create call.
  testsupport::sharedManagerWithBuiltModules();
  const struct {
    double ambient, diffuse, usedAmbient, usedDiffuse;
  } cases[] = {{0.3, 0.9, 0.1, 0.9}, {2, 3, 0, 1}, {0.2, 0.5, 0.2, 0.5}, {-0.5, 0.4, -0.5, 0.4}};
  // Diffuse is limited to 1 first, then ambient to what is left: 0.3 with 0.9 becomes 0.1, and 2
  // with 3 becomes 0 and 1. Negative terms pass unchanged.
  for (const auto& c : cases) {
    Light l;
    l.ambient = c.ambient, l.diffuse = c.diffuse;
    auto action = std::static_pointer_cast<LightingAction>(ClassRegistry::shared().create<Action>("LightingAction"));
    ASSERT_TRUE(action);
    action->initWithEngineData(lightingData(l));
    EXPECT_NEAR(action->ambientLight(), c.usedAmbient, 1e-12) << c.ambient << " " << c.diffuse;
    EXPECT_NEAR(action->diffuseLight(), c.usedDiffuse, 1e-12);
  }
}

// Random images, both kinds, every type, a few lights and resolutions
// (negative terms too, clamped at 0), against the definition.
TEST(Lighting, EveryPixelFollowsTheLitNormal) {
  // No pair here adds up to more than 1, so the action leaves the terms as they are and they can
  // go straight into expected(), which takes corrected ones.
  const struct {
    double ambient, diffuse, steepness, azimuth, elevation, dpi;
  } lights[] = {{0, 1, 1, 135, 45, 72}, {0.2, 0.6, 3, 30, 20, 150}, {-0.3, 0.8, 0.5, 250, 70, 72},
                {0.1, -0.4, 1, 0, 0, 300}};
  for (bool cmyka : {false, true})
    for (const auto& l : lights)
      for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(std::to_string(l.azimuth) + (cmyka ? " CMYKA " : " RGBA ") + std::to_string(type));
        auto source = randomImage(23, 17, cmyka, 7, l.dpi);
        Light set{l.ambient, l.diffuse, l.steepness, l.azimuth, l.elevation,
                  type == 0 ? "Normal" : type == 1 ? "LightMask" : "ShadowMask"};
        auto out = action_fixtures::runAction(lightingData(set), source);
        ASSERT_TRUE(out);
        int wrong = 0;
        for (int y = 0; y < 17; ++y)
          for (int x = 0; x < 23; ++x) {
            const Px e = expected(*source, x, y, l.ambient, l.diffuse, l.steepness, l.azimuth, l.elevation, type,
                                  l.dpi);
            const Px o = out->pixel(x, y);
            // A difference of 1 is allowed for rounding; anything larger counts, per channel.
            for (int c = 0; c < source->channels(); ++c) wrong += std::abs(o[size_t(c)] - e[size_t(c)]) > 1;
          }
        EXPECT_EQ(wrong, 0);
      }
}

TEST(Lighting, RotatedLayerTakesItsLightFromTheSameSideOfThePage) {
  // Turned by 90°, a light from 135° on the page comes from 45° in the
  // layer's pixels.
  testsupport::sharedManagerWithBuiltModules();
  auto document = allocWithDedicatedZone<Document>();
  // The layer is here for its transform; the pixels lit come from the separate random source,
  // which has the same 23 by 17 size.
  auto layer = Layer::initWithBitmap(testsupport::patternBitmap(NSDeviceRGBColorSpace, 8, true, 23, 17, 1),
                                     document.get(), QPointF(10, 8));
  ASSERT_TRUE(layer);
  layer->setTransform(HVAffineTransform::rotationTransform(kPi / 2));
  auto source = randomImage(23, 17, false, 3, 72);
  // Drives the action by hand so that a layer can be set. Source, layer and destination are in
  // place before the preLaunch calls, and the rows run between the exec thread's start and end
  // calls.
  const auto run = [&](double azimuth, bool withLayer) {
    Light l;
    l.azimuth = azimuth;
    auto action = ClassRegistry::shared().create<Action>("LightingAction");
    auto out = std::make_shared<Image>(23, 17, false);
    action->initWithEngineData(lightingData(l));
    action->setSource(source);
    if (withLayer) action->setLayer(layer);
    action->setDestination(out);
    action->preLaunchMainThread();
    action->preLaunchExecThread();
    for (int y = 0; y < 17; ++y) action->compositeRow(y);
    action->postEndExecThread();
    action->postEndMainThread();
    return out->bytes();
  };
  EXPECT_EQ(run(135, true), run(45, false));
  // Guards the check above: without the layer the two azimuths give different bytes, so the match
  // comes from the rotation.
  EXPECT_NE(run(135, false), run(45, false));
  // Doubling the resolution doubles the steepness per pixel.
  auto action = std::static_pointer_cast<LightingAction>(ClassRegistry::shared().create<Action>("LightingAction"));
  action->initWithEngineData(lightingData(Light{}));
  action->setSource(std::make_shared<DpiImage>(2, 2, false, 144));
  action->preLaunchMainThread();
  // 2 × steepness 1 × 144 / 72 = 4. The main thread's preparation is enough to get this value and
  // the flat level, so no destination is set and no row is run.
  EXPECT_DOUBLE_EQ(action->reliefScale(), 4.0);
  EXPECT_NEAR(action->flatLevel(), std::sin(kPi / 4), 1e-12);
}
