/*
 * Reduces the eight stored masks to one 256-entry map during initialization, then passes each
 * colour sample through it. The pixel methods never look at the masks, so a changed mask has no
 * effect until initialization runs again.
 */
#include "BitManipulatorAction.h"

#include "DebugParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(BitManipulatorAction, Action)

namespace {

// 1 where the index has an odd number of set bits.
const std::array<uint8_t, 256>& parity() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(__builtin_popcount(unsigned(i)) & 1);
    return t;
  }();
  return table;
}

}  // namespace

void BitManipulatorAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  // Without data the masks are 0, and every colour sample maps to 0.
  for (int k = 0; k < 8; ++k) masks_[size_t(k)] = data ? data->intForKey(bitmanipulator::maskKey(k)) : 0;
  // Eight lookups per sample value, once, instead of per pixel.
  for (int v = 0; v < 256; ++v) {
    int out = 0;
    // With mask 3, sample 5 leaves 1, one set bit, so output bit k is 1; sample 3 leaves 3, two
    // set bits, so it is 0. The 255 keeps the index inside the table whatever the mask holds.
    for (int k = 0; k < 8; ++k) out |= parity()[size_t(v & masks_[size_t(k)] & 255)] << k;
    map_[size_t(v)] = uint8_t(out);
  }
  wantsRow = true;
}

void BitManipulatorAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  for (int i = 0; i < count; ++i) {
    pixels[i].r = map_[pixels[i].r];
    pixels[i].g = map_[pixels[i].g];
    pixels[i].b = map_[pixels[i].b];
  }
}

void BitManipulatorAction::getCMYKAPixel(CMYKAPixel* pixels, int, int, int count) {
  for (int i = 0; i < count; ++i) {
    pixels[i].c = map_[pixels[i].c];
    pixels[i].m = map_[pixels[i].m];
    pixels[i].y = map_[pixels[i].y];
    pixels[i].k = map_[pixels[i].k];
  }
}
