/*
 * Samples a colour spread into a table of byte pixels. fill() makes an empty-dictionary spread if
 * none was set, and refills only the table of the requested pixel kind.
 */
#include "TexturePalette.h"

#include "engine/numerics/HVConstantSpline.h"
#include "kit/HVMaths.h"
#include "platform/PropertyList.h"

void TexturePalette::setSpreadDictionary(const PlistValue& dictionary) {
  spread = HVColorSpread::colorSpreadFromParameterDictionary(dictionary);
}

namespace {

uint8_t byteOf(double c) {
  // Clamped before the cast, since a spline value outside 0 to 1 would not fit a byte: 1.02 gives
  // 260 and becomes 255.
  const double v = HVRound(255.0 * c);
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

void TexturePalette::fill(int n, bool cmyka) {
  n_ = n < 1 ? 1 : n;
  if (!spread) spread = HVColorSpread::colorSpreadFromParameterDictionary(PlistValue());
  const auto spline = cmyka ? spread->cmykaSpline() : spread->rgbaSpline();
  const int components = cmyka ? 5 : 4;
  if (cmyka)
    cmykaPalette.assign(size_t(n_), CMYKAPixel{});
  else
    rgbaPalette.assign(size_t(n_), RGBAPixel{});
  for (int i = 0; i < n_; ++i) {
    // v[0] is the location, the components come back from v[1] on. Five entries sample 0, 0.25,
    // 0.5, 0.75 and 1; a single entry avoids dividing by zero.
    double v[6] = {n_ > 1 ? double(i) / (n_ - 1) : 0.0, 0, 0, 0, 0, 0};
    spline->getVector(v);
    uint8_t* out = cmyka ? &cmykaPalette[size_t(i)].c : &rgbaPalette[size_t(i)].r;
    for (int c = 0; c < components; ++c) out[c] = byteOf(v[1 + c]);
  }
}
