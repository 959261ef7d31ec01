/*
 * Settles the vector level once per process, as the lower of what the processor offers and what
 * the environment text allows.
 */
#include "kit/SimdDispatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

SimdLevel processorLevel() {
#if OV_SIMD_X86
  // All three features must be there, because the AVX-512 target attribute enables all three.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vbmi"))
    return SimdLevel::AVX512VBMI;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::AVX2;
#if defined(__SSE2__)
  return SimdLevel::SSE2;
#endif
#endif
  return SimdLevel::Scalar;
}

}  // namespace

SimdLevel simdCapFromText(const char* text) {
  if (text) {
    if (std::strcmp(text, "scalar") == 0) return SimdLevel::Scalar;
    if (std::strcmp(text, "sse2") == 0) return SimdLevel::SSE2;
    if (std::strcmp(text, "avx2") == 0) return SimdLevel::AVX2;
  }
  return SimdLevel::AVX512VBMI;
}

SimdLevel simdLevel() {
  // The enum's order makes this work: AVX512VBMI (3) capped by "sse2" (1) gives SSE2.
  static const SimdLevel level = std::min(processorLevel(), simdCapFromText(std::getenv("ORVELLA_SIMD")));
  return level;
}
