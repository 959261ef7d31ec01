/*
 * Converts the source row by row into a bitmap of another colour model and depth. The stored code
 * picks the model, the main thread creates the bitmap and the error buffer, and the run reads each
 * row as RGBA or CMYKA, converts it if the two sides differ, dithers it if wanted and writes it.
 * Rows must be dithered in order from the top, because each leaves errors for the two below.
 */
#include "ColorspaceEngine.h"

#include "PrintingModel.h"
#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/OBitmap.h"

#include <algorithm>

OV_REGISTER_CLASS(ColorspaceEngine, Engine)

using namespace resample::colorspace;

namespace {

// Three rows of five columns, the offsets −2 … +2 along the direction of
// travel; row 0 is the current row, of which only +1 and +2 are used.
using Kernel = int[3][5];
// Weights are in 256ths and each kernel adds up to 256, here 112 + 48 + 80 + 16, so the whole
// error is passed on, apart from rounding. A changed weight must keep that sum, or the picture
// drifts lighter or darker.
constexpr Kernel floydSteinberg = {{0, 0, 0, 112, 0}, {0, 48, 80, 16, 0}, {0, 0, 0, 0, 0}};
constexpr Kernel stucki = {{0, 0, 0, 49, 24}, {12, 24, 49, 24, 12}, {7, 12, 24, 12, 7}};
constexpr Kernel jarvisJudiceNinke = {{0, 0, 0, 37, 27}, {16, 27, 37, 27, 16}, {5, 16, 27, 16, 5}};

constexpr int kSlots = 6, kMargin = 6, kErrors = 5;

// Rounds to the nearest byte and clamps what the model returns outside 0 … 1: 0.5 gives int(128.0)
// = 128, and 1.2 gives 255.
uint8_t toByte(double v) { return uint8_t(std::clamp(int(v * 255 + 0.5), 0, 255)); }

}  // namespace

bool ColorspaceEngine::initWithEngineData(const EngineData& data) {
  if (!LayerModifierEngine::initWithEngineData(data)) return false;
  const int code = data.intForKey(colorspaceKey);
  dithering_ = data.intForKey(ditheringKey);
  depth_ = data.intForKey(depthKey);
  alpha_ = (code & 1) != 0;
  // Bit 0 of the code is alpha and the rest is the model: 0 and 1 are RGB, 2 and 3 CMYK, 4 and
  // above grey. Code 3 thus makes five channels.
  if (code < 2) {
    channels_ = 3 + alpha_;
    space_ = NSCalibratedRGBColorSpace;
  } else if (code < 4) {
    channels_ = 4 + alpha_;
    space_ = NSDeviceCMYKColorSpace;
  } else {
    channels_ = 1 + alpha_;
    space_ = NSCalibratedWhiteColorSpace;
  }
  return true;
}

void ColorspaceEngine::preLaunchMainThread() {
  LayerModifierEngine::preLaunchMainThread();
  if (!source_) return;
  undo_ = std::make_shared<FullBitmapUndoEntry>(layer_);
  // A depth the model cannot have is refused here, before anything is made.
  bitmap_ = newBitmap(source_->pixelsWide(), source_->pixelsHigh(), depth_, channels_, alpha_, false, space_);
  if (!bitmap_) return;
  bitmap_->setDpi(source_->dpi());
  // Zeroed, since the first rows read errors that no earlier row has spread. The width must equal
  // the count given to ditherRow, which computes its slots from it.
  dither_.assign(size_t(kSlots) * size_t(source_->pixelsWide() + 2 * kMargin) * kErrors, 0);
}

void ColorspaceEngine::convertRGBA(const RGBAPixel* from, CMYKAPixel* to, int count) {
  for (int i = 0; i < count; ++i) {
    double c, m, y, k;
    printingmodel::rgb2cmyk(from[i].r / 255.0, from[i].g / 255.0, from[i].b / 255.0, &c, &m, &y, &k);
    to[i] = {toByte(c), toByte(m), toByte(y), toByte(k), from[i].a};
  }
}

void ColorspaceEngine::convertCMYKA(const CMYKAPixel* from, RGBAPixel* to, int count) {
  for (int i = 0; i < count; ++i) {
    double r, g, b;
    printingmodel::cmyk2rgb(from[i].c / 255.0, from[i].m / 255.0, from[i].y / 255.0, from[i].k / 255.0, &r, &g, &b);
    to[i] = {toByte(r), toByte(g), toByte(b), from[i].a};
  }
}

void ColorspaceEngine::ditherRow(uint8_t* samples, int channels, int row, int count) {
  const Kernel& kernel = dithering_ == 2 ? stucki : dithering_ == 3 ? jarvisJudiceNinke : floydSteinberg;
  const int bps = bitmap_->bitsPerSample();
  const size_t slotSize = size_t(count + 2 * kMargin) * kErrors;
  int* rows[3];
  // The slots form a ring: row 7 uses slots 1, 2 and 3 for itself and the two rows below.
  for (int r = 0; r < 3; ++r) rows[r] = dither_.data() + size_t((row + r) % kSlots) * slotSize;
  // The margins of the row after next still hold what its slot's earlier
  // use spread there; nobody reads them, but they must not grow without end.
  std::fill(rows[2], rows[2] + kMargin * kErrors, 0);
  std::fill(rows[2] + slotSize - kMargin * kErrors, rows[2] + slotSize, 0);
  // Odd rows run left to right and even rows right to left. Multiplying the kernel offsets by dir
  // mirrors them, so that "ahead" stays on the side not yet visited.
  const int dir = (row & 1) ? 1 : -1;
  const int keep = (0xFF << (8 - bps)) & 0xFF;
  for (int i = 0; i < count; ++i) {
    const int x = dir > 0 ? i : count - 1 - i;
    uint8_t* pixel = samples + size_t(x) * channels;
    for (int c = 0; c < channels; ++c) {
      int* own = rows[0] + kErrors * (x + kMargin) + c;
      // Errors are kept in 256ths of a level, hence the scaled sample. The slot entry is cleared
      // once read, so it is zero when the ring comes round again.
      const int v = pixel[c] * 256 + *own;
      int q = std::clamp(v >> 8, 0, 255) & keep;
      // Repeats the kept top bits downwards so that the levels span 0 … 255. At 2 bits a sample of
      // 100 keeps 64, which becomes 80 and then 85; the error is 25600 − 21760 = 3840, of which
      // Floyd-Steinberg passes 3840 · 112 / 256 = 1680 to the next pixel.
      for (int s = bps; s < 8; s += bps) q |= q >> s;
      pixel[c] = uint8_t(q);
      const int e = v - 256 * q;
      *own = 0;
      for (int off = 1; off <= 2; ++off) own[kErrors * off * dir] += (e * kernel[0][off + 2]) >> 8;
      for (int r = 1; r < 3; ++r) {
        int* at = rows[r] + kErrors * (x + kMargin) + c;
        for (int off = -2; off <= 2; ++off) at[kErrors * off * dir] += (e * kernel[r][off + 2]) >> 8;
      }
    }
  }
}

void ColorspaceEngine::runEngine() {
  if (!bitmap_) return;
  OBitmap& src = *source_;
  OBitmap& dst = *bitmap_;
  const int w = src.pixelsWide(), h = src.pixelsHigh();
  const bool fromCMYK = src.isCMYKA(), toCMYK = dst.isCMYKA();
  const bool dither = dithering_ > 0 && dst.bitsPerSample() < src.bitsPerSample();
  std::vector<CMYKAPixel> cmyka(static_cast<size_t>(w));
  std::vector<RGBAPixel> rgba(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    if (fromCMYK)
      src.getCMYKAPixel(cmyka.data(), 0, y, w);
    else
      src.getRGBAPixel(rgba.data(), 0, y, w);
    // When both sides are CMYK neither conversion runs, so K is not recomputed. Grey results take
    // the RGBA path.
    if (!fromCMYK && toCMYK) convertRGBA(rgba.data(), cmyka.data(), w);
    if (fromCMYK && !toCMYK) convertCMYKA(cmyka.data(), rgba.data(), w);
    if (toCMYK) {
      if (dither) ditherRow(&cmyka[0].c, 5, y, w);
      dst.putCMYKAPixel(cmyka.data(), 0, y, w);
    } else {
      if (dither) ditherRow(&rgba[0].r, 4, y, w);
      dst.putRGBAPixel(rgba.data(), 0, y, w);
    }
    if (!rowDone(y + 1, h)) return;
  }
  progress_ = 1.0;
}
