#include "MosaicAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SampleParameters.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionResolution.h"
#include "kit/HVMaths.h"
#include "kit/HVMeasurementUnit.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

OV_REGISTER_CLASS(MosaicAction, Action)

namespace {
// Keeps every cell position, and a band of two cells, inside 64 bits with
// room to spare.
constexpr double kMostSide = 1 << 30;

int64_t floorMod(int64_t a, int64_t n) { return ((a % n) + n) % n; }
}  // namespace

void MosaicAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  const PlistValue size = data ? data->objectForKey(mosaic::sizeKey) : PlistValue();
  sizeText_ = size.isString() ? size.asString() : "";
}

int MosaicAction::sideFor(const std::string& sizeText, double dpi) {
  const double pixels = HVRound(HVMeasurementUnit(sizeText).valueInUnit(HVMeasurementUnit::pixel, dpi));
  if (!(pixels >= 1)) return 1;
  return int(std::min(pixels, kMostSide));
}

void MosaicAction::footprint(int64_t start, int64_t side, int n, int wrapMode, Footprint& out) {
  out.clear();
  if (n <= 0 || side <= 0) return;
  const int64_t end = start + side;
  if (wrapMode == PixelCache::kWrapTile) {
    if (side >= n) {
      // Every position side / n times, the first side mod n from start once more.
      const uint64_t times = uint64_t(side / n);
      const int64_t extra = side % n, first = floorMod(start, n);
      for (int i = 0; i < n; ++i) out.emplace_back(i, times + (floorMod(i - first, n) < extra ? 1 : 0));
    } else {
      for (int64_t p = start; p < end; ++p) out.emplace_back(int(floorMod(p, n)), 1);
    }
    return;
  }
  const int64_t lo = std::max<int64_t>(start, 0), hi = std::min<int64_t>(end, n);
  for (int64_t p = lo; p < hi; ++p) out.emplace_back(int(p), 1);
  if (wrapMode != PixelCache::kWrapClamp) return;  // outside reads nothing
  if (start < 0) out.emplace_back(0, uint64_t(std::min<int64_t>(end, 0) - start));
  if (end > n) out.emplace_back(n - 1, uint64_t(end - std::max<int64_t>(start, n)));
}

void MosaicAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  if (!source) return;
  side_ = sideFor(sizeText_, actionResolution(*this));
  auto cache = std::make_shared<PixelCache>(source);
  // The rows come from inside the layer only; a large cell reads each once.
  cache->hintCacheSize(std::min(side_, std::max(source->height(), 1)));
  wrapMode_ = cache->wrapMode();
  source = cache;
  oldU_ = oldV_ = oldW_ = -1;
}

void MosaicAction::postEndExecThread() {
  Action::postEndExecThread();
  std::vector<uint8_t>().swap(colours_);
  std::vector<uint8_t>().swap(row_);
  std::vector<unsigned __int128>().swap(sums_);
  Footprint().swap(rows_);
  Footprint().swap(columns_);
  std::vector<size_t>().swap(cellStart_);
}

// The cell colours of the band of `side` rows from oy, w positions from ox:
// colours weighted by alpha, alpha the mean over the whole cell; a fully
// transparent cell is transparent black. The sums run over the layer's
// pixels, each weighted by how often the cell reads it.
template <int P>
void MosaicAction::cellColours(int64_t ox, int64_t oy, int64_t w) {
  const int64_t side = side_;
  const int cells = int(w / side), width = source->width(), height = source->height();
  footprint(oy, side, height, wrapMode_, rows_);
  columns_.clear();
  cellStart_.assign(size_t(cells) + 1, 0);
  int lo = width, hi = -1;
  Footprint one;
  for (int c = 0; c < cells; ++c) {
    cellStart_[size_t(c)] = columns_.size();
    footprint(ox + c * side, side, width, wrapMode_, one);
    for (const auto& [i, times] : one) lo = std::min(lo, i), hi = std::max(hi, i);
    columns_.insert(columns_.end(), one.begin(), one.end());
  }
  cellStart_[size_t(cells)] = columns_.size();
  sums_.assign(size_t(cells) * P, 0);
  if (hi >= lo) {
    row_.resize(size_t(hi - lo + 1) * P);
    for (const auto& [j, rowTimes] : rows_) {
      if constexpr (P == 4)
        source->getRGBAPixel(reinterpret_cast<RGBAPixel*>(row_.data()), lo, j, hi - lo + 1);
      else
        source->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row_.data()), lo, j, hi - lo + 1);
      for (int c = 0; c < cells; ++c) {
        // One row's share: at most side × 255 × 255, well inside 64 bits.
        uint64_t part[P] = {};
        for (size_t e = cellStart_[size_t(c)]; e < cellStart_[size_t(c) + 1]; ++e) {
          const uint8_t* p = row_.data() + size_t(columns_[e].first - lo) * P;
          const uint64_t weighted = uint64_t(p[P - 1]) * columns_[e].second;
          for (int ch = 0; ch < P - 1; ++ch) part[ch] += p[ch] * weighted;
          part[P - 1] += weighted;
        }
        unsigned __int128* s = sums_.data() + size_t(c) * P;
        for (int ch = 0; ch < P; ++ch) s[ch] += (unsigned __int128)part[ch] * rowTimes;
      }
    }
  }
  colours_.resize(size_t(cells) * P);
  const unsigned __int128 area = (unsigned __int128)side * uint64_t(side);
  for (int c = 0; c < cells; ++c) {
    const unsigned __int128* s = sums_.data() + size_t(c) * P;
    uint8_t* out = colours_.data() + size_t(c) * P;
    const unsigned __int128 alpha = s[P - 1];
    for (int ch = 0; ch < P - 1; ++ch) out[ch] = alpha ? uint8_t(s[ch] / alpha) : 0;
    out[P - 1] = uint8_t(alpha / area);
  }
  oldU_ = ox, oldV_ = oy, oldW_ = w, oldP_ = P;
}

template <int P, class Pixel>
void MosaicAction::serve(Pixel* pixels, int x, int y, int count) {
  if (count <= 0) return;
  const int64_t side = side_;
  // Cells from the bottom-left pixel; floor division also for negative x, y.
  const int64_t mx = floorMod(x, side), my = floorMod(y, side);
  const int64_t ox = x - mx, oy = y - my;
  const int64_t w = (mx + count + side - 1) / side * side;
  if (ox != oldU_ || oy != oldV_ || w != oldW_ || P != oldP_) cellColours<P>(ox, oy, w);
  uint8_t* out = reinterpret_cast<uint8_t*>(pixels);
  for (int i = 0; i < count; ++i, out += P) std::memcpy(out, colours_.data() + size_t((mx + i) / side) * P, P);
}

void MosaicAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { serve<4>(pixels, x, y, count); }

void MosaicAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { serve<5>(pixels, x, y, count); }
