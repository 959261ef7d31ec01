/*
 * Turns a height field into a lit relief or a mask, one run of pixels at a time.
 * initWithEngineData reads the light settings, preLaunchMainThread derives the light vector, slope
 * scale and flat level from them, and light() then takes a gradient from three source rows and
 * passes it to brightness(). The launch step changes azimuth and scale in place, so each launch
 * needs a fresh initWithEngineData. The scratch buffers belong to the object, so two light() calls
 * on it must not overlap.
 */
#include "LightingAction.h"

#include <algorithm>
#include <cmath>

#include "AlturaParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionResolution.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

OV_REGISTER_CLASS(LightingAction, Action)

using namespace altura::lighting;

void LightingAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  const auto value = [&](const std::string& key) {
    const double v = data ? data->doubleForKey(key) : 0.0;
    return std::isfinite(v) ? v : 0.0;
  };
  // The two terms may add up to at most 1, and diffuse wins: ambient 0.5 with diffuse 0.8 becomes
  // ambient 0.2.
  ambient = std::min(value(ambientKey), 1.0);
  diffuse = std::min(value(diffuseKey), 1.0);
  if (ambient + diffuse > 1) ambient = 1 - diffuse;
  scale = value(steepnessKey);
  const double radians = 4 * std::atan(1.0) / 180;
  azimuth = value(azimuthKey) * radians;
  elevation = value(elevationKey) * radians;
  const PlistValue t = data ? data->objectForKey(typeKey) : PlistValue();
  const std::string name = t.isString() ? t.asString() : "";
  // A missing or unknown name falls back to 0, the shaded relief.
  type = name == typeNames[1] ? 1 : name == typeNames[2] ? 2 : 0;
}

void LightingAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (layer) {
    double m[6];
    layer->transform().getMatrix(m);
    azimuth -= std::atan2(m[3], m[0]);  // the light keeps its direction on the page
  }
  lx = -std::cos(elevation) * std::cos(azimuth);
  ly = -std::cos(elevation) * std::sin(azimuth);
  lz = std::sin(elevation);
  // Finer pixels have smaller height steps, so the factor grows with resolution: 2 × steepness at
  // 72, 4 × at 144.
  scale = 2 * scale / (72 / actionResolution(*this));
  // This is what brightness() would give for a flat normal. The clamp keeps the mask divisors
  // level and 1 - level above zero.
  level = std::clamp(diffuse * lz + ambient, 0.001, 0.999);
  if (!source) return;
  auto cache = std::make_shared<PixelCache>(source);
  // Each run reads the rows above, at and below its own.
  cache->hintCacheSize(3);
  source = cache;
}

void LightingAction::postEndMainThread() {
  Action::postEndMainThread();
  // Swapping with an empty vector releases the memory, which clear() need not do.
  std::vector<uint8_t>().swap(heights);
  std::vector<uint8_t>().swap(row);
}

// The surface normal is (nx, ny, 2), and a Sobel sum reaches at most 4 × 255, so nx and ny stay
// within ±scale. A surface turned away from the light keeps the ambient term alone.
double LightingAction::brightness(int gx, int gy) const {
  if (gx == 0 && gy == 0) return level;
  const double nx = -scale * gx / (4 * 255.0), ny = -scale * gy / (4 * 255.0);
  const double d = diffuse * (nx * lx + ny * ly + 2 * lz);
  return d > 0 ? ambient + d / std::sqrt(nx * nx + ny * ny + 4) : ambient;
}

template <class Pixel>
void LightingAction::light(Pixel* pixels, int x, int y, int count) {
  if (count <= 0) return;
  // One extra pixel on each side gives the end pixels their neighbours.
  const int span = count + 2;
  heights.resize(size_t(span) * 3);
  row.resize(size_t(span) * sizeof(Pixel));
  Pixel* in = reinterpret_cast<Pixel*>(row.data());
  for (int k = 0; k < 3; ++k) {
    if constexpr (sizeof(Pixel) == sizeof(RGBAPixel))
      source->getRGBAPixel(in, x - 1, y - 1 + k, span);
    else
      source->getCMYKAPixel(in, x - 1, y - 1 + k, span);
    uint8_t* hk = heights.data() + size_t(k) * size_t(span);
    for (int i = 0; i < span; ++i) hk[i] = uint8_t(altura::heightOf(in[i]));
  }
  const uint8_t *r0 = heights.data(), *r1 = r0 + span, *r2 = r1 + span;
  for (int i = 0; i < count; ++i) {
    // Left column minus right column, so gx is positive where the height falls to the right.
    const int gx = (r0[i] + 2 * r1[i] + r2[i]) - (r0[i + 2] + 2 * r1[i + 2] + r2[i + 2]);
    const int gy = (r0[i] + 2 * r0[i + 1] + r0[i + 2]) - (r2[i] + 2 * r2[i + 1] + r2[i + 2]);
    const double L = brightness(gx, gy);
    uint8_t* out = reinterpret_cast<uint8_t*>(pixels + i);
    constexpr bool ink = sizeof(Pixel) == sizeof(CMYKAPixel);
    // Negative light terms can give negative results: clamped at 0.
    if (type == 0) {
      const uint8_t m = uint8_t(std::clamp(HVRound(255 * L), 0.0, 255.0));
      out[0] = out[1] = out[2] = m;
      if constexpr (ink) out[3] = 0;
      out[sizeof(Pixel) - 1] = 255;
    } else {
      // Zero is the flat level and 1 the extreme: with level 0.6, L = 0.8 gives a half-strength
      // light mask and L = 0.3 a half-strength shadow mask. The opposite side is cut to 0.
      const double t = type == 1 ? (L - level) / (1 - level) : (level - L) / level;
      const int m = int(std::clamp(HVRound(255 * std::max(t, 0.0)), 0.0, 255.0));
      if constexpr (ink) {
        out[0] = uint8_t(m), out[1] = uint8_t(255 - m), out[2] = 0, out[3] = 0;
      } else {
        out[0] = uint8_t(255 - m), out[1] = uint8_t(m), out[2] = 0;
      }
      out[sizeof(Pixel) - 1] = uint8_t(m);
    }
  }
}

void LightingAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { light(pixels, x, y, count); }

void LightingAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { light(pixels, x, y, count); }
