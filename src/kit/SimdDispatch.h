#pragma once
// Which vector instructions the pixel code may use, asked in one place.
// The build targets plain x86-64 (SSE2 always there); wider paths are
// compiled with the target attributes below and chosen at run time from
// the processor's features. The environment variable ORVELLA_SIMD, read
// once, caps the level: "scalar" or "sse2" (also "avx2") force that path on
// any machine, so tests can run and compare every path.
//
// A path of level L runs only when simdLevel() >= L.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define OV_SIMD_X86 1
#define OV_TARGET_AVX2 __attribute__((target("avx2")))
#define OV_TARGET_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#else
#define OV_SIMD_X86 0
#define OV_TARGET_AVX2
#define OV_TARGET_AVX512VBMI
#endif

enum class SimdLevel { Scalar = 0, SSE2 = 1, AVX2 = 2, AVX512VBMI = 3 };

// The processor's level capped by ORVELLA_SIMD; the same answer for the
// life of the process.
SimdLevel simdLevel();

inline bool simdAllows(SimdLevel level) { return simdLevel() >= level; }

// The level of a cap as written in ORVELLA_SIMD ("scalar", "sse2", "avx2",
// "avx512vbmi"); nullptr, empty or unknown text caps nothing.
SimdLevel simdCapFromText(const char* text);
