/*
 * Draws the contour lines of the source's heights in two colours. initWithEngineData reads the
 * settings, preLaunchExecThread turns them into a window size and a disc map, and both pixel
 * getters go through contour, which compares height bands around each pixel. The map must be built
 * before pixels are asked for; postEndMainThread drops it.
 */
#include "ContourlineAction.h"

#include <algorithm>
#include <cmath>

#include "AlturaParameters.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionResolution.h"
#include "kit/HVMeasurementUnit.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"
#include "raster/PixelColor.h"

OV_REGISTER_CLASS(ContourlineAction, Action)

namespace {
// Above this many bands every height step is a boundary already; the cap
// keeps the band arithmetic inside int.
constexpr int kMostLines = 1 << 16;
}  // namespace

void ContourlineAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  using namespace altura::contourline;
  // The width stays text here, since turning it into pixels needs the resolution that
  // preLaunchExecThread looks up.
  const PlistValue size = data ? data->objectForKey(sizeKey) : PlistValue();
  sizeText = size.isString() ? size.asString() : "";
  // The lower limit of 1 also keeps the division by lines in preLaunchExecThread defined when
  // there is no data.
  lines = std::clamp(data ? data->intForKey(linesKey) : 0, 1, kMostLines);
  const Color line = (data ? data->colorForKey(lineColorKey) : std::nullopt).value_or(Color::blackColor());
  const Color background =
      (data ? data->colorForKey(backgroundColorKey) : std::nullopt).value_or(Color::whiteColor());
  HVRGBAPixelFromColor(line, &lineRGBA);
  HVCMYKAPixelFromColor(line, &lineCMYKA);
  HVRGBAPixelFromColor(background, &backgroundRGBA);
  HVCMYKAPixelFromColor(background, &backgroundCMYKA);
}

void ContourlineAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  if (!source) return;
  double w = HVMeasurementUnit(sizeText).valueInUnit(HVMeasurementUnit::pixel, actionResolution(*this));
  if (!(w >= 0)) w = 0;
  const double r1 = w / 2 - 0.0625, r2 = 2 * r1 + 0.25;
  outer = windowSide(w);
  // Half a band: with 5 lines shift is 25, so height 26 gives 255 >> 8 = 0 and height 27 gives 260
  // >> 8 = 1.
  shift = 128 / lines;
  auto cache = std::make_shared<PixelCache>(source);
  cache->hintCacheSize(outer);
  source = cache;
  const int s = outer, h = s / 2;
  map.assign(size_t(s) * size_t(s), 0);
  // For a width of 1 pixel r1 is 0.4375 and r2 is 1.125: the 3 by 3 map holds 2 at the centre, 1
  // at its four direct neighbours and 0 in the corners.
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) {
      const double q = double(j - h) * (j - h) + double(i - h) * (i - h);
      uint8_t& e = map[size_t(j * s + i)];
      if (q <= r2 * r2) e = 1;
      if (q <= r2 * r2 && q <= r1 * r1) e = 2;
    }
}

void ContourlineAction::postEndMainThread() {
  Action::postEndMainThread();
  // Swapping with an empty vector releases the memory, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(map);
  std::vector<uint8_t>().swap(heights);
  std::vector<uint8_t>().swap(row);
}

template <class Pixel>
void ContourlineAction::contour(Pixel* pixels, int x, int y, int count, const Pixel& line,
                                const Pixel& background) {
  if (count <= 0) return;
  // The window reaches h pixels past both ends of the row, so column i of heights is the left edge
  // of pixel i's window.
  const int s = outer, h = s / 2, span = count + s;
  heights.resize(size_t(span) * size_t(s));
  row.resize(size_t(span) * sizeof(Pixel));
  Pixel* in = reinterpret_cast<Pixel*>(row.data());
  for (int k = 0; k < s; ++k) {
    if constexpr (sizeof(Pixel) == sizeof(RGBAPixel))
      source->getRGBAPixel(in, x - h, y - h + k, span);
    else
      source->getCMYKAPixel(in, x - h, y - h + k, span);
    uint8_t* hk = heights.data() + size_t(k) * size_t(span);
    for (int i = 0; i < span; ++i) hk[i] = uint8_t(altura::heightOf(in[i]));
  }
  for (int i = 0; i < count; ++i) {
    int lo = 255, hi = 0;
    for (int j = 0; j < s; ++j) {
      const uint8_t* m = map.data() + size_t(j) * size_t(s);
      const uint8_t* hj = heights.data() + size_t(j) * size_t(span) + i;
      for (int c = 0; c < s; ++c) {
        if (!m[c]) continue;
        const int v = hj[c];
        lo = std::min(lo, v);
        if (m[c] == 2) hi = std::max(hi, v);
      }
    }
    // The centre cell is 2 at every width and counts in both lo and hi, so lo never exceeds hi.
    pixels[i] = band(lo) < band(hi) ? line : background;
  }
}

void ContourlineAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  contour(pixels, x, y, count, lineRGBA, backgroundRGBA);
}

void ContourlineAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  contour(pixels, x, y, count, lineCMYKA, backgroundCMYKA);
}
