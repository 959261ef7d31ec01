/*
 * Rebuilds the rows of one parity from their neighbours and leaves the other rows untouched. The
 * launch step sizes two-row buffers from the source's width and puts a row cache in front of it;
 * each request for a chosen row then reads the rows at y - 1 and y + 1 through that cache and
 * writes their mean over the pixels.
 */
#include "DeinterlaceAction.h"

#include "SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

#include <algorithm>

OV_REGISTER_CLASS(DeinterlaceAction, Action)
OV_REGISTER_PARAMETERS(smooth::deinterlace::parameters)

void DeinterlaceAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  // Without data the even rows are replaced, although the member starts out true.
  oddLines = data && data->boolForKey(smooth::deinterlace::oddLinesKey);
  wantsRow = true;
}

void DeinterlaceAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (!source) return;
  // At least 1, since the loop in replace advances by this width.
  width_ = std::max(1, source->width());
  rgbArray.assign(size_t(width_) * 2 * 4, 0);
  cmykArray.assign(size_t(width_) * 2 * 5, 0);
  auto cache = std::make_shared<PixelCache>(source);
  cache->hintCacheSize(3);
  source = cache;
}

void DeinterlaceAction::postEndMainThread() {
  Action::postEndMainThread();
  // Swapping with an empty vector releases the memory, which clear() need not do; the row calls
  // then see empty buffers and return.
  std::vector<uint8_t>().swap(rgbArray);
  std::vector<uint8_t>().swap(cmykArray);
}

template <int P>
void DeinterlaceAction::replace(uint8_t* pixels, uint8_t* rows, int x, int y, int count) {
  const bool odd = (y & 1) != 0;
  if (odd != oddLines) return;  // the row keeps the source pixels it holds
  for (int done = 0; done < count; done += width_) {
    const int n = std::min(width_, count - done);
    uint8_t* below = rows;
    uint8_t* above = rows + size_t(width_) * P;
    if constexpr (P == 5) {
      source->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(below), x + done, y - 1, n);
      source->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(above), x + done, y + 1, n);
    } else {
      source->getRGBAPixel(reinterpret_cast<RGBAPixel*>(below), x + done, y - 1, n);
      source->getRGBAPixel(reinterpret_cast<RGBAPixel*>(above), x + done, y + 1, n);
    }
    uint8_t* out = pixels + size_t(done) * P;
    // The sum is an int, so it cannot overflow a byte, and the shift rounds down: 255 and 254 give
    // 254. Alpha is averaged like the colours and does not weight them.
    for (size_t b = 0; b < size_t(n) * P; ++b) out[b] = uint8_t((below[b] + above[b]) >> 1);
  }
}

void DeinterlaceAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source || rgbArray.empty()) return;
  replace<4>(reinterpret_cast<uint8_t*>(pixels), rgbArray.data(), x, y, count);
}

void DeinterlaceAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count <= 0 || !source || cmykArray.empty()) return;
  replace<5>(reinterpret_cast<uint8_t*>(pixels), cmykArray.data(), x, y, count);
}
