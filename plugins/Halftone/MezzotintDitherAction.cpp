/*
 * Looks up no matrix: each pixel gets a threshold computed from its coordinates, and its bytes
 * then go through the inherited level tables.
 */
#include "MezzotintDitherAction.h"

#include <cstdint>

#include "kit/HVRandom.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(MezzotintDitherAction, Action)

int MezzotintDitherAction::thresholdAt(int x, int y) {
  // The state is local and seeded anew for each pixel, so neither earlier calls nor other threads
  // can change a threshold.
  uint32_t state = 0;
  HVSetSeedPoint(&state, x, y);
  return HVRandom(&state) & 0xff;
}

template <int P, class Pixel>
void MezzotintDitherAction::ditherRow(Pixel* pixels, int x, int y, int count) {
  uint8_t* p = reinterpret_cast<uint8_t*>(pixels);
  for (int i = 0; i < count; ++i, p += P) {
    const int t = thresholdAt(x + i, y);
    // P includes the alpha byte, so alpha is dithered along with the colour.
    for (int c = 0; c < P; ++c) p[c] = uint8_t(dither(p[c], t));
  }
}

void MezzotintDitherAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  ditherRow<4>(pixels, x, y, count);
}

void MezzotintDitherAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  ditherRow<5>(pixels, x, y, count);
}
