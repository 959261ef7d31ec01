/*
 * Random draws and seeding on a state word the caller owns; the one shared value is the atomic
 * counter HVInitSeed uses. HVRandom is the step that advances a state, and the seeding functions
 * end in HVSetSeed, whose discarded draws mix the seed before first use.
 */
#include "kit/HVRandom.h"

#include <unistd.h>

#include <atomic>
#include <ctime>

namespace {

// Seconds from 1970 to the platform's reference date, 1 January 2001 UTC.
constexpr int64_t kReferenceDateOffset = 978307200;

// Incremented by every HVInitSeed; its value only needs to differ between
// calls.
std::atomic<uint32_t> seedingCounter{17};

// Signed 32-bit arithmetic that wraps instead of overflowing.
int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

void stir(uint32_t* word) {
  HVRandom(word);
  HVRandom(word);
}

}  // namespace

int HVRandom(uint32_t* state) {
  uint32_t s = *state;
  const uint32_t a = ((s >> 3) ^ s) & 0xFFFFu;
  s = (s >> 16) | (a << 15);
  const uint32_t b = ((s >> 3) ^ s) & 0xFFFFu;
  s = (s >> 16) | (b << 15);
  *state = s;
  // a and b have 16 bits each, so b fills bits 15 to 30 and the result stays below 2^31, never
  // negative as an int.
  return static_cast<int>((b << 15) ^ a);
}

double HVFRandom(uint32_t* state) {
  const int r1 = HVRandom(state) % 49999;
  const int r2 = HVRandom(state) % 49999;
  // r1 / 49999 is below 1 and r2 is at most 49998, so the sum stays below 49999 and the result
  // below 1.
  return (r1 / 49999.0 + r2) / 49999.0;
}

void HVSetSeed(uint32_t* state, uint32_t seed) {
  *state = seed ? seed : HVReplacementSeed;
  for (int i = 0; i < 4; ++i) HVRandom(state);
}

void HVSetSeedPoint(uint32_t* state, int x, int y) {
  uint32_t p, q;
  HVSetSeed(&p, static_cast<uint32_t>(wrapMul(x, 44444) % 49999 + 1));
  HVSetSeed(&q, static_cast<uint32_t>(wrapMul(y, 33333) % 49999 + 1));
  int32_t acc = 0;
  for (int i = 0; i < 3; ++i) {
    // Draws from x and y alternate in a base-31 accumulator, so both coordinates shape the final
    // seed.
    acc = wrapAdd(wrapMul(acc, 31), HVRandom(&p) % 31);
    acc = wrapAdd(wrapMul(acc, 31), HVRandom(&q) % 31);
  }
  HVSetSeed(state, static_cast<uint32_t>(acc));
}

void HVInitSeed(uint32_t* state) {
  uint32_t t = static_cast<uint32_t>(static_cast<int32_t>(int64_t(std::time(nullptr)) - kReferenceDateOffset));
  uint32_t p = static_cast<uint32_t>(::getpid());
  stir(&p);
  uint32_t c = seedingCounter.fetch_add(1, std::memory_order_relaxed);
  stir(&c);
  stir(&t);
  HVSetSeed(state, p ^ c ^ t);
}
