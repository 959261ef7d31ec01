#include "MosaicAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SampleParameters.h"
#include "engine/ActionData.h"
#include "kit/HVMaths.h"
#include "kit/HVMeasurementUnit.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

OV_REGISTER_CLASS(MosaicAction, Action)

void MosaicAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  const PlistValue size = data ? data->objectForKey(mosaic::sizeKey) : PlistValue();
  sizeText_ = size.isString() ? size.asString() : "";
}

int MosaicAction::sideFor(const std::string& sizeText, double dpi, int layerWidth, int layerHeight) {
  const double pixels = HVRound(HVMeasurementUnit(sizeText).valueInUnit(HVMeasurementUnit::pixel, dpi));
  // A cell as large as the layer already holds all of it; larger ones would
  // only read more of what lies outside.
  const double most = std::max({layerWidth, layerHeight, 1});
  if (!(pixels >= 1)) return 1;
  return int(std::min(pixels, most));
}

void MosaicAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  if (!source) return;
  side_ = sideFor(sizeText_, dpi(), source->width(), source->height());
  auto cache = std::make_shared<PixelCache>(source);
  cache->hintCacheSize(side_);
  source = cache;
  oldU_ = oldV_ = oldW_ = -1;
}

void MosaicAction::postEndExecThread() {
  Action::postEndExecThread();
  std::vector<uint8_t>().swap(colours_);
  std::vector<uint8_t>().swap(row_);
  std::vector<uint64_t>().swap(sums_);
}

// The cell colours of the band of `side` rows from oy, w pixels from ox:
// colours weighted by alpha (64-bit sums), alpha the cell's mean; a fully
// transparent cell is transparent black.
template <int P>
void MosaicAction::cellColours(int ox, int oy, int w) {
  const int side = side_, cells = w / side;
  sums_.assign(size_t(cells) * P, 0);
  row_.resize(size_t(w) * P);
  for (int r = 0; r < side; ++r) {
    if constexpr (P == 4)
      source->getRGBAPixel(reinterpret_cast<RGBAPixel*>(row_.data()), ox, oy + r, w);
    else
      source->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row_.data()), ox, oy + r, w);
    const uint8_t* p = row_.data();
    for (int c = 0; c < cells; ++c) {
      uint64_t* s = sums_.data() + size_t(c) * P;
      for (int k = 0; k < side; ++k, p += P) {
        const uint64_t a = p[P - 1];
        for (int ch = 0; ch < P - 1; ++ch) s[ch] += uint64_t(p[ch]) * a;
        s[P - 1] += a;
      }
    }
  }
  colours_.resize(size_t(cells) * P);
  const uint64_t area = uint64_t(side) * uint64_t(side);
  for (int c = 0; c < cells; ++c) {
    const uint64_t* s = sums_.data() + size_t(c) * P;
    uint8_t* out = colours_.data() + size_t(c) * P;
    const uint64_t alpha = s[P - 1];
    for (int ch = 0; ch < P - 1; ++ch) out[ch] = alpha ? uint8_t(s[ch] / alpha) : 0;
    out[P - 1] = uint8_t(alpha / area);
  }
  oldU_ = ox, oldV_ = oy, oldW_ = w, oldP_ = P;
}

template <int P, class Pixel>
void MosaicAction::serve(Pixel* pixels, int x, int y, int count) {
  if (count <= 0) return;
  const int side = side_;
  // Cells from the bottom-left pixel; floor division also for negative x, y.
  const int mx = ((x % side) + side) % side, my = ((y % side) + side) % side;
  const int ox = x - mx, oy = y - my;
  const int w = (mx + count + side - 1) / side * side;
  if (ox != oldU_ || oy != oldV_ || w != oldW_ || P != oldP_) cellColours<P>(ox, oy, w);
  uint8_t* out = reinterpret_cast<uint8_t*>(pixels);
  for (int i = 0; i < count; ++i, out += P) std::memcpy(out, colours_.data() + size_t((mx + i) / side) * P, P);
}

void MosaicAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { serve<4>(pixels, x, y, count); }

void MosaicAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { serve<5>(pixels, x, y, count); }
