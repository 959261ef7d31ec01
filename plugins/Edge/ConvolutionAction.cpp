/*
 * Convolves pixel rows with a 9 × 9 integer kernel. Weights are read from the data first; the
 * launch step then wraps the source in row caches, allocates the windows, finds the weight box and
 * builds the plan from it, in that order. Each pixel call goes through convolve, which fetches the
 * source rows it lacks into a nine-row ring and hands them to the chosen kernel. Windows, tags and
 * scratch are shared by the calls of one instance, so two calls on it must not overlap.
 */
#include "ConvolutionAction.h"

#include "ConvolutionParameters.h"
#include "SeparableConvolution.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "kit/SimdDispatch.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

OV_REGISTER_CLASS(ConvolutionAction, Action)
OV_REGISTER_PARAMETERS(convolution::parameters)

using namespace convolution;

namespace {

// A bias far outside any pixel range is as good as the largest int.
int32_t biasFrom(double fraction) {
  // Casting a NaN or out-of-range double to an integer is undefined, hence both checks before the
  // cast. A fraction of 0.2 gives 51.
  const double b = HVRound(255.0 * fraction);
  if (!std::isfinite(b)) return 0;
  constexpr double kLimit = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(b, -kLimit, kLimit));
}

template <int P>
void fetch(PixelSource& source, uint8_t* row, int x, int y, int count) {
  if constexpr (P == 5)
    source.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), x, y, count);
  else if constexpr (P == 4)
    source.getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), x, y, count);
  else
    source.getRGB8Pixel(reinterpret_cast<RGB8Pixel*>(row), x, y, count);
}

}  // namespace

void ConvolutionAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  // Data rows count downwards but v counts upwards, so the row is flipped: row 0, column 2 lands
  // in matrix[2][8].
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) matrix[c][kSize - 1 - r] = data ? data->intForKey(matrixKey(r, c)) : 0;
  // At least 1, which setDenominator requires and the division needs.
  d = data ? std::max(1, data->intForKey(denominatorKey)) : 1;
  bias = data ? biasFrom(data->doubleForKey(biasKey)) : 0;
  chroma = data && data->boolForKey(chromaKey);
  alpha = data && data->boolForKey(alphaKey);
  wantsRow = true;
}

void ConvolutionAction::computeBoundingBox() {
  // The box starts inverted, so it stays inverted if no weight is found.
  umin = 8, umax = 0, vmin = 8, vmax = 0;
  for (int u = 0; u < kSize; ++u)
    for (int v = 0; v < kSize; ++v)
      if (matrix[u][v] != 0) {
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
      }
  // An all-zero matrix collapses to the centre: one tap and no plan rows, leaving just the bias as
  // the result.
  if (umax < umin) umin = umax = kCentre;
  if (vmax < vmin) vmin = vmax = kCentre;
}

void ConvolutionAction::makePlan() {
  plan_ = std::make_unique<Plan>();
  Plan& p = *plan_;
  p.taps = umax - umin + 1;
  // The bias is scaled by d because the whole sum is divided later: d = 9 and bias 51 start each
  // sum at 459.
  p.base64 = int64_t(d) * bias;
  // The largest magnitude any sum can reach decides the form.
  int64_t reach = std::llabs(p.base64);
  bool narrowWeights = true;
  for (int v = vmin; v <= vmax; ++v) {
    bool any = false;
    for (int k = 0; k < p.taps; ++k) {
      const int32_t w = matrix[umin + k][v];
      any = any || w != 0;
      // Adding magnitudes bounds partial sums too, whatever the signs. Nine weights of 1 without
      // bias reach 2295, which fits 16 bits.
      reach += 255 * std::llabs(int64_t(w));
      narrowWeights = narrowWeights && w >= INT16_MIN && w <= INT16_MAX;
    }
    if (!any) continue;  // a row without weights adds nothing
    for (int k = 0; k < p.taps; ++k) {
      p.weights32[p.rows][k] = matrix[umin + k][v];
      // This copy may truncate; narrowWeights records whether it is faithful.
      p.weights16[p.rows][k] = static_cast<int16_t>(matrix[umin + k][v]);
    }
    rowOffsets_[p.rows] = v;
    ++p.rows;
  }
  const bool narrow = narrowWeights && reach <= std::numeric_limits<int32_t>::max();
  const bool shortSums = reach <= std::numeric_limits<int16_t>::max();
  // Truncates only when reach exceeds 32 bits as well, and then narrow and sums32 are both false.
  p.base32 = static_cast<int32_t>(p.base64);
  setDenominator(p, d, reach);
  // Byte 3 of an RGBA pixel is alpha, byte 4 of a CMYKA one. A kept lane retains what the output
  // buffer already holds.
  for (int j = 0; j < kStrip * 4; ++j) p.keepRGBA[j] = (j % 4 == 3) ? !alpha : !chroma;
  for (int j = 0; j < kStrip * 5; ++j) p.keepCMYKA[j] = (j % 5 == 4) ? !alpha : !chroma;
  // Two passes wherever they are exact and cheaper; for weights past 16 bits
  // whose sums fit 32 bits they also spare the 64-bit kernel.
  const bool sums32 = reach <= std::numeric_limits<int32_t>::max();
  p.separable = sums32 && planSeparable(p) && (!narrow || separatingPays(p, shortSums));
  const SimdLevel level = simdLevel();
  rgbaKernel_ = kernelFor<4>(p, narrow, shortSums, level);
  cmykaKernel_ = kernelFor<5>(p, narrow, shortSums, level);
  rgb8Kernel_ = kernelFor<3>(p, narrow, shortSums, level);
}

bool ConvolutionAction::acceptsRGB8Layout(RGB8Layout layout) {
  return chroma && (layout == RGB8Layout::Meshed || !alpha);
}

void ConvolutionAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  // Without a source plan_ stays null, and the pixel calls return at once.
  if (!source) return;
  if (chosenRGB8Layout() != RGB8Layout::None) {
    // Must wrap the source before it is replaced below, or this cache would read through the other
    // one.
    rgb8Source_ = std::make_shared<PixelCache>(source);
    rgb8Source_->setServesRGB8(true);
    rgb8Source_->hintCacheSize(9);
  }
  auto cache = std::make_shared<PixelCache>(source);
  cache->hintCacheSize(9);
  source = cache;
  // A fetch covers the row plus up to 8 extra taps, at most width + 8 pixels.
  windowWidth_ = std::max(0, cache->width()) + 9;
  const size_t pixels = static_cast<size_t>(windowWidth_) * 9;
  rgba = std::make_unique<uint8_t[]>(pixels * 4);
  cmyka = std::make_unique<uint8_t[]>(pixels * 5);
  if (rgb8Source_) rgb8 = std::make_unique<uint8_t[]>(pixels * 3);
  scratch_ = std::make_unique<Scratch>();
  // A count of 0 matches no request, so each slot is fetched on first use and nothing from an
  // earlier run is reused.
  for (auto& tags : windowTags_)
    for (WindowTag& tag : tags) tag = {std::numeric_limits<int>::min(), 0, 0};
  computeBoundingBox();
  makePlan();
  // The farthest weighted row from the centre: vmin 3 and vmax 6 give 2.
  reach_ = cache->wrapMode() == PixelCache::kWrapTile ? -1 : std::max(kCentre - vmin, vmax - kCentre);
}

template <int P>
void ConvolutionAction::convolve(PixelSource& from, uint8_t* pixels, uint8_t* window, int x, int y, int count) {
  const Plan& p = *plan_;
  const ConvolveFn kernel = P == 4 ? rgbaKernel_ : P == 5 ? cmykaKernel_ : rgb8Kernel_;
  // A request never exceeds a row; longer ones go in row-sized pieces.
  const int piece = windowWidth_ - 9;
  const uint8_t* rows[9];
  for (int done = 0; done < count; done += piece) {
    const int n = std::min(piece, count - done);
    // The source column under the first tap: x = 100 with umin = 3 starts at 99.
    const int left = x + done - kCentre + umin;
    const int wide = n + p.taps - 1;
    for (int r = 0; r < p.rows; ++r) {
      const int sourceY = y - kCentre + rowOffsets_[r];
      // The second modulo keeps rows above the image valid: -1 goes to slot 8. Nine consecutive
      // rows have distinct slots, so rows of one call never overwrite each other.
      const int slot = ((sourceY % 9) + 9) % 9;
      uint8_t* row = window + static_cast<size_t>(slot) * windowWidth_ * P;
      WindowTag& tag = windowTags_[P - 3][slot];
      if (tag.y != sourceY || tag.x != left || tag.count != wide) {
        fetch<P>(from, row, left, sourceY, wide);
        tag = {sourceY, left, wide};
      }
      rows[r] = row;
    }
    kernel(p, rows, pixels + static_cast<size_t>(done) * P, n, *scratch_);
  }
}

void ConvolutionAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  // A window of 9 means a source of zero width: the piece length would be 0 and the loop in
  // convolve would never advance.
  if (!plan_ || !rgba || count <= 0 || !(chroma || alpha) || windowWidth_ <= 9) return;
  convolve<4>(*source, reinterpret_cast<uint8_t*>(pixels), rgba.get(), x, y, count);
}

void ConvolutionAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (!plan_ || !cmyka || count <= 0 || !(chroma || alpha) || windowWidth_ <= 9) return;
  convolve<5>(*source, reinterpret_cast<uint8_t*>(pixels), cmyka.get(), x, y, count);
}

void ConvolutionAction::getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) {
  // No channel test is needed, as acceptsRGB8Layout refuses when chroma is off.
  if (!plan_ || !rgb8 || !rgb8Source_ || count <= 0 || windowWidth_ <= 9) return;
  convolve<3>(*rgb8Source_, reinterpret_cast<uint8_t*>(pixels), rgb8.get(), x, y, count);
}

// Clearing plan_ also turns later pixel calls into no-ops until the next launch.
void ConvolutionAction::postEndMainThread() {
  Action::postEndMainThread();
  rgba.reset();
  cmyka.reset();
  rgb8.reset();
  rgb8Source_.reset();
  scratch_.reset();
  plan_.reset();
}
