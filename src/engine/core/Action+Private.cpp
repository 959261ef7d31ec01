// Action(Private): the per-row pipeline and the mask-mode row.
#include "document/masks/Mask.h"
#include "document/masks/MutableIntensityMap.h"
#include "engine/core/Action.h"

#include <algorithm>
#include <cstring>

namespace {

// One blend for both pixel kinds: N bytes a pixel, alpha last.
template <typename Pixel, bool FullIntensity>
void blendSpan(const Pixel* gp, Pixel* rp, const unsigned char* m, int intensity, int count) {
  constexpr int n = sizeof(Pixel);
  constexpr int a = n - 1;
  const auto* g = reinterpret_cast<const uint8_t*>(gp);
  auto* r = reinterpret_cast<uint8_t*>(rp);
  for (int i = 0; i < count; ++i, g += n, r += n) {
    // At intensity 256 the shift would give back m[i] exactly, so that build skips the
    // multiplication. At 128 a mask of 255 becomes 127; at 255 it becomes 254 and is still
    // blended.
    const int weight = FullIntensity ? m[i] : (m[i] * intensity) >> 8;
    // The weight is R's share: 255 keeps the result, 0 brings the ground back.
    if (weight >= 255) continue;
    if (weight <= 0) {
      std::memcpy(r, g, n);
      continue;
    }
    // Raises the upper half by one so that w and v add up to 256, matching the shifts by 8 below.
    const int w = weight > 127 ? weight + 1 : weight;
    const int v = 256 - w;
    // Both alphas are 255, so they cancel out of the weights, and R's alpha is already right.
    if (g[a] + r[a] == 510) {
      for (int c = 0; c < a; ++c) r[c] = static_cast<uint8_t>((r[c] * w + g[c] * v) >> 8);
      continue;
    }
    // The shares are weighted by alpha so a transparent pixel adds no colour. With w = 129, an
    // opaque R and a clear G, p is 32895 and q is 0: R's colour stays and alpha becomes 128.
    const int p = r[a] * w, q = g[a] * v;
    // Both shares are 0 when both pixels are transparent; dividing by 1 then gives 0 instead of
    // failing.
    const int s = p + q ? p + q : 1;
    for (int c = 0; c < a; ++c) r[c] = static_cast<uint8_t>((g[c] * q + r[c] * p) / s);
    r[a] = static_cast<uint8_t>((p + q) >> 8);
  }
}

}  // namespace

// compositeSpan uses these stored pointers and does not look at the tags, so this must run again
// after compositing or filtering changes.
void Action::chooseKernels() {
  rgbaCompositor_ = rgbaCompositorForTag(compositing);
  cmykaCompositor_ = cmykaCompositorForTag(compositing);
  rgbaFilter_ = rgbaFilterForTag(filtering);
  cmykaFilter_ = cmykaFilterForTag(filtering);
}

// Takes its weights from msk, which must already hold the same span as g and r.
void Action::blendRGBA(const RGBAPixel* g, RGBAPixel* r, int count) {
  if (intensity == 256)
    blendSpan<RGBAPixel, true>(g, r, msk, intensity, count);
  else
    blendSpan<RGBAPixel, false>(g, r, msk, intensity, count);
}

void Action::blendCMYKA(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  if (intensity == 256)
    blendSpan<CMYKAPixel, true>(g, r, msk, intensity, count);
  else
    blendSpan<CMYKAPixel, false>(g, r, msk, intensity, count);
}

// Answers whether the whole span is fully selected. Without a usable mask that is true, but msk is
// left unfilled; compositeSpan fills it in that case.
bool Action::readMask(int x, int y, int count) {
  if (ignoreMask || !mask) return true;
  mask->getSpan(msk, x, y, count);
  unsigned char all = 255;
  // The AND stays 255 only if every byte is 255.
  for (int i = 0; i < count; ++i) all &= msk[i];
  return all == 255;
}

template <class Pixel>
void Action::compositeSpan(Pixel* pixels, int x, int y, int count, bool selected) {
  constexpr bool kCMYKA = sizeof(Pixel) == sizeof(CMYKAPixel);
  Pixel* ground_ = kCMYKA ? reinterpret_cast<Pixel*>(srcCMYKA) : reinterpret_cast<Pixel*>(srcRGBA);
  const size_t bytes = sizeof(Pixel) * static_cast<size_t>(count);
  // A fully selected row in this mode is the action's own output: the ground is not read, and
  // compositor, blend and filter are skipped.
  if (keepsSelectedRows_ && selected) {
    if (wantsRow) readPixels(*source, pixels, x, y, count);
    readPixels(*this, pixels, x, y, count);
    return;
  }
  if (ignoreMask || !mask) std::memset(msk, 255, static_cast<size_t>(count));
  // Has to come before the copy below, which reuses the ground row when source and ground are the
  // same.
  readPixels(*ground, ground_, x, y, count);
  // With wantsRow the action finds the source pixels already in the buffer it is about to write.
  if (wantsRow) {
    if (source == ground)
      std::memcpy(pixels, ground_, bytes);
    else
      readPixels(*source, pixels, x, y, count);
  }
  readPixels(*this, pixels, x, y, count);
  // At full intensity a weight of 255 keeps the result: a selected row
  // needs no blend.
  const bool blends = !fastPathsAllowed_ || !selected || intensity < 256;
  // The order matters: the compositor sees the unmasked result, the mask then mixes that with the
  // ground, and the filter works on the mixture. Both kernels read ground_, so it must stay
  // unchanged throughout.
  if constexpr (kCMYKA) {
    if (cmykaCompositor_) (this->*cmykaCompositor_)(ground_, pixels, count);
    if (blends) blendCMYKA(ground_, pixels, count);
    if (cmykaFilter_) (this->*cmykaFilter_)(ground_, pixels, count);
  } else {
    if (rgbaCompositor_) (this->*rgbaCompositor_)(ground_, pixels, count);
    if (blends) blendRGBA(ground_, pixels, count);
    if (rgbaFilter_) (this->*rgbaFilter_)(ground_, pixels, count);
  }
}

void Action::getCompositeRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  // The mask is read as an argument, so msk is filled before compositeSpan starts. The count test
  // also keeps a negative count from turning into a huge size there.
  if (count > 0) compositeSpan(pixels, x, y, count, readMask(x, y, count));
}

void Action::getCompositeCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (count > 0) compositeSpan(pixels, x, y, count, readMask(x, y, count));
}

void Action::compositeRow(int y) {
  const int w = source->width();
  const int first = std::max(0, mask ? mask->processMinX() : 0);
  const int last = std::min(w - 1, mask ? mask->processMaxX() : w - 1);
  // The buffers hold pixelsWide pixels; never reach past them.
  const int count = std::min(last - first + 1, pixelsWide - first);
  if (count <= 0) return;
  const bool selected = readMask(first, y, count);
  // The three-byte path has no alpha and no blend, so it is taken just for rows that need no mask.
  // Its pixels share the rowData storage.
  if (rgb8Layout_ != RGB8Layout::None && selected) {
    auto* row = reinterpret_cast<RGB8Pixel*>(rowData.data());
    if (wantsRow) rgb8Source_->getRGB8Pixel(row, first, y, count);
    getRGB8Pixel(row, first, y, count);
    destination->putRGB8Pixel(row, first, y, count);
  } else if (isCMYKA_) {
    compositeSpan(rowCMYKA, first, y, count, selected);
    destination->putCMYKAPixel(rowCMYKA, first, y, count);
  } else {
    compositeSpan(rowRGBA, first, y, count, selected);
    destination->putRGBAPixel(rowRGBA, first, y, count);
  }
}

void Action::maskRow(int y, MutableIntensityMap& map) {
  const int w = source->width();
  int first = std::max(0, mask ? mask->processMinX() : 0);
  int last = std::min(w - 1, mask ? mask->processMaxX() : w - 1);
  // Limits the span to the row buffers, which msk and the pixel rows are indexed by below.
  last = std::min(last, pixelsWide - 1);
  if (last < first) return;
  const int spanCount = last - first + 1;
  if (mask)
    mask->getSpan(msk, first, y, spanCount);
  else
    std::memset(msk, 255, static_cast<size_t>(spanCount));
  // Cuts unselected pixels off both ends so the action does not compute them. With first = 10 and
  // a mask of 0, 0, 90, 255, 0, lead is 2 and end is 4, leaving x = 12 and count = 2.
  int lead = 0, end = spanCount;
  while (lead < end && msk[lead] == 0) ++lead;
  while (end > lead && msk[end - 1] == 0) --end;
  if (lead == end) return;
  const int x = first + lead, count = end - lead;
  // Moves the mask along with x, so m[i] belongs to pixel i of the rows read below.
  unsigned char* m = msk + lead;
  if (isCMYKA_) {
    source->getCMYKAPixel(srcCMYKA, x, y, count);
    if (wantsRow) std::memcpy(rowCMYKA, srcCMYKA, sizeof(CMYKAPixel) * static_cast<size_t>(count));
    getCMYKAPixel(rowCMYKA, x, y, count);
    for (int i = 0; i < count; ++i) {
      const int a = rowCMYKA[i].a;
      // The action's alpha scales the mask: 255 with an alpha of 128 becomes (255 * 129) >> 8 =
      // 128. Alpha 255 would change nothing and is skipped.
      if (a < 255) m[i] = static_cast<unsigned char>((m[i] * (a + (a >> 7))) >> 8);
    }
  } else {
    source->getRGBAPixel(srcRGBA, x, y, count);
    if (wantsRow) std::memcpy(rowRGBA, srcRGBA, sizeof(RGBAPixel) * static_cast<size_t>(count));
    getRGBAPixel(rowRGBA, x, y, count);
    for (int i = 0; i < count; ++i) {
      const int a = rowRGBA[i].a;
      if (a < 255) m[i] = static_cast<unsigned char>((m[i] * (a + (a >> 7))) >> 8);
    }
  }
  // The map gets the trimmed span, so m, x and count have to be passed as a set.
  map.compositeMax(m, x, y, count, 1);
}
