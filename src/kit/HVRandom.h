#pragma once
// A small random-number generator whose state the caller holds (one
// unsigned 32-bit word, changed by every draw), so sequences are
// reproducible from a seed and cost no lock.
#include <cstdint>

// The seed HVSetSeed stores in place of 0 (a zero state would stay zero).
constexpr uint32_t HVReplacementSeed = 0x12345678u;

// One draw, 0 to 2^31 - 1.
int HVRandom(uint32_t* state);
// A double from two draws, 0 <= result < 1.
double HVFRandom(uint32_t* state);
// Stores the seed (HVReplacementSeed for 0) and discards four draws.
void HVSetSeed(uint32_t* state, uint32_t seed);
// Seeds from a point: the same point always gives the same sequence.
void HVSetSeedPoint(uint32_t* state, int x, int y);
// Seeds from the process, a counter and the time: every call differs.
void HVInitSeed(uint32_t* state);
