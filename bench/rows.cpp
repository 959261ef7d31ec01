// Row access beside memcpy of the same row bytes, runs of 4096 pixels.
// Bytes processed are the stored bytes of the run. "Mixed" rows have random
// alpha (the division on every pixel); "Opaque" rows alpha 255 throughout.
#include "platform/Color.h"
#include "raster/PixelRow.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kPixels = 4096;

// One arena for the stored row and the pixels, the two placed apart by an
// odd number of cache lines so that neither memcpy nor the row functions
// pay for 4 KiB aliasing between their loads and stores.
struct Buffers {
  // The two pointers point into arena, so a copied Buffers would still refer to the original's
  // storage.
  std::vector<unsigned char> arena;
  unsigned char* row;
  unsigned char* pixels;
  // The slack covers the worst case: up to 63 bytes to align row, 4095 to round its length up and
  // 320 of offset come to 4478, below the 4672 spare bytes. Pixels get room for five bytes each,
  // the widest layout used here.
  explicit Buffers(size_t rowBytes) : arena(rowBytes + kPixels * 5 + 4096 + 64 * 9) {
    auto base = reinterpret_cast<uintptr_t>(arena.data());
    // The outer remainder turns a skip of 64 into 0 when the arena already starts on a cache line.
    row = arena.data() + ((64 - base % 64) % 64);
    // Rounds the row length up to a multiple of 4096, then adds five cache lines. An RGB row of
    // 12288 bytes puts pixels at row + 12608, so the two addresses differ by 320 modulo 4096.
    pixels = row + ((rowBytes + 4095) / 4096) * 4096 + 64 * 5;
  }
};

// Premultiplied samples: every colour sample at most its alpha.
void fillRow(unsigned char* row, int spp, int colours, bool opaque, bool hasAlpha, bool planar) {
  // The fixed seed gives the same bytes on every run, so timings compare like with like.
  std::mt19937 rng(7);
  for (int i = 0; i < kPixels; ++i) {
    const unsigned a = hasAlpha && !opaque ? rng() % 256 : 255;
    for (int s = 0; s < spp; ++s) {
      // Taking the remainder by a + 1 keeps a colour in 0..a: alpha 100 allows 0 to 100, and alpha
      // 0 forces 0. Samples from index colours onwards hold the alpha itself.
      const unsigned v = s < colours ? rng() % (a + 1) : a;
      // Sample 2 of pixel 10 lands at 2 * 4096 + 10 = 8202 when planar, and at 10 * 4 + 2 = 42 in
      // an interleaved row of four samples.
      row[planar ? static_cast<size_t>(s) * kPixels + i : static_cast<size_t>(i) * spp + s] =
          static_cast<unsigned char>(v);
    }
  }
}

// Unlike fillRow, colours here are independent of alpha and may exceed it. Alpha is the last byte
// of each pixel, and opaque overwrites just that byte.
void fillPixels(unsigned char* px, int size, bool opaque) {
  std::mt19937 rng(11);
  for (int i = 0; i < kPixels * size; ++i) px[i] = static_cast<unsigned char>(rng());
  if (opaque)
    for (int i = 0; i < kPixels; ++i) px[i * size + size - 1] = 255;
}

// The colour space is held by reference, so the string it is bound to must outlive the case.
struct Case {
  int spp;
  bool planar;
  bool hasAlpha;
  const std::string& space;
};

// Counts stored bytes, not unpacked ones: an RGB run is 12288 bytes even though its pixels take
// 16384. That keeps the rates comparable with memcpy.
void bytes(benchmark::State& state, const Case& c) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * c.spp);
}

// Times unpacking a stored row into pixels. The row is filled once, before the loop, and the same
// run is read on every iteration.
void get(benchmark::State& state, const Case& c, bool opaque) {
  const bool cmyk = c.space == NSDeviceCMYKColorSpace;
  Buffers b(static_cast<size_t>(kPixels) * c.spp);
  fillRow(b.row, c.spp, cmyk ? 4 : 3, opaque, c.hasAlpha, c.planar);
  unsigned char* planes[5];
  // Planar planes start 4096 bytes apart; interleaved entries all point at the row start. Entries
  // at or beyond spp lie past the filled samples but still inside the arena.
  for (int i = 0; i < 5; ++i) planes[i] = b.row + (c.planar ? static_cast<size_t>(i) * kPixels : 0);
  const int bpr = c.planar ? kPixels : kPixels * c.spp;
  for (auto _ : state) {
    if (cmyk)
      HVGetRowCMYKA(planes, reinterpret_cast<CMYKAPixel*>(b.pixels), 0, 0, kPixels, bpr, 8, c.spp, c.space, c.planar,
                    c.hasAlpha);
    else
      HVGetRowRGBA(planes, reinterpret_cast<RGBAPixel*>(b.pixels), 0, 0, kPixels, bpr, 8, c.spp, c.space, c.planar,
                   c.hasAlpha);
    // Lets the buffer's address escape, so that the clobber after it forces the writes to count as
    // observed; otherwise the compiler could drop work whose result is unused.
    benchmark::DoNotOptimize(b.pixels);
    benchmark::ClobberMemory();
  }
  bytes(state, c);
}

// The reverse of get: pixels are the fixed input and the stored row is overwritten on each
// iteration.
void put(benchmark::State& state, const Case& c, bool opaque) {
  const bool cmyk = c.space == NSDeviceCMYKColorSpace;
  Buffers b(static_cast<size_t>(kPixels) * c.spp);
  fillPixels(b.pixels, cmyk ? 5 : 4, opaque);
  unsigned char* planes[5];
  for (int i = 0; i < 5; ++i) planes[i] = b.row + (c.planar ? static_cast<size_t>(i) * kPixels : 0);
  const int bpr = c.planar ? kPixels : kPixels * c.spp;
  for (auto _ : state) {
    // The CMYKA call takes no alpha flag, unlike the RGBA one.
    if (cmyk)
      HVPutRowCMYKA(planes, reinterpret_cast<const CMYKAPixel*>(b.pixels), 0, 0, kPixels, bpr, 8, c.spp, c.space,
                    c.planar);
    else
      HVPutRowRGBA(planes, reinterpret_cast<const RGBAPixel*>(b.pixels), 0, 0, kPixels, bpr, 8, c.spp, c.space,
                   c.planar, c.hasAlpha);
    benchmark::DoNotOptimize(b.row);
    benchmark::ClobberMemory();
  }
  bytes(state, c);
}

// Baseline for get and put. The pixel area doubles as the target, and the largest run, 5 * 4096
// bytes of CMYKA, just fills it.
void copy(benchmark::State& state, const Case& c) {
  const size_t n = static_cast<size_t>(kPixels) * c.spp;
  Buffers b(n);
  fillRow(b.row, c.spp, 3, false, c.hasAlpha, false);
  for (auto _ : state) {
    std::memcpy(b.pixels, b.row, n);
    benchmark::DoNotOptimize(b.pixels);
    benchmark::ClobberMemory();
  }
  bytes(state, c);
}

const Case kRGBA8{4, false, true, NSDeviceRGBColorSpace};
const Case kRGB8{3, false, false, NSDeviceRGBColorSpace};
const Case kPlanarRGBA8{4, true, true, NSDeviceRGBColorSpace};
const Case kPlanarRGB8{3, true, false, NSDeviceRGBColorSpace};
const Case kCMYKA8{5, false, true, NSDeviceCMYKColorSpace};

void BM_Memcpy_RGBA8(benchmark::State& s) { copy(s, kRGBA8); }
void BM_GetRowRGBA_RGBA8_Mixed(benchmark::State& s) { get(s, kRGBA8, false); }
void BM_GetRowRGBA_RGBA8_Opaque(benchmark::State& s) { get(s, kRGBA8, true); }
void BM_PutRowRGBA_RGBA8_Mixed(benchmark::State& s) { put(s, kRGBA8, false); }
void BM_PutRowRGBA_RGBA8_Opaque(benchmark::State& s) { put(s, kRGBA8, true); }
void BM_Memcpy_RGB8(benchmark::State& s) { copy(s, kRGB8); }
// With no stored alpha there is no mixed variant; fillRow would use 255 either way. For the put
// below, the flag still matters, as it sets the pixels' alpha to 255.
void BM_GetRowRGBA_RGB8(benchmark::State& s) { get(s, kRGB8, true); }
void BM_PutRowRGBA_RGB8(benchmark::State& s) { put(s, kRGB8, true); }
// Planar and CMYKA rows on their vector paths.
void BM_GetRowRGBA_PlanarRGBA8_Mixed(benchmark::State& s) { get(s, kPlanarRGBA8, false); }
void BM_PutRowRGBA_PlanarRGBA8_Mixed(benchmark::State& s) { put(s, kPlanarRGBA8, false); }
void BM_GetRowRGBA_PlanarRGBA8_Opaque(benchmark::State& s) { get(s, kPlanarRGBA8, true); }
void BM_PutRowRGBA_PlanarRGBA8_Opaque(benchmark::State& s) { put(s, kPlanarRGBA8, true); }
void BM_GetRowRGBA_PlanarRGB8(benchmark::State& s) { get(s, kPlanarRGB8, true); }
void BM_PutRowRGBA_PlanarRGB8(benchmark::State& s) { put(s, kPlanarRGB8, true); }
void BM_Memcpy_CMYKA8(benchmark::State& s) { copy(s, kCMYKA8); }
void BM_GetRowCMYKA_CMYKA8_Mixed(benchmark::State& s) { get(s, kCMYKA8, false); }
void BM_GetRowCMYKA_CMYKA8_Opaque(benchmark::State& s) { get(s, kCMYKA8, true); }
void BM_PutRowCMYKA_CMYKA8_Mixed(benchmark::State& s) { put(s, kCMYKA8, false); }
void BM_PutRowCMYKA_CMYKA8_Opaque(benchmark::State& s) { put(s, kCMYKA8, true); }

}  // namespace

// Planar rows have no memcpy entry of their own; they store as many bytes as the interleaved rows
// of equal sample count, so those baselines serve for both.
BENCHMARK(BM_Memcpy_RGBA8);
BENCHMARK(BM_GetRowRGBA_RGBA8_Mixed);
BENCHMARK(BM_GetRowRGBA_RGBA8_Opaque);
BENCHMARK(BM_PutRowRGBA_RGBA8_Mixed);
BENCHMARK(BM_PutRowRGBA_RGBA8_Opaque);
BENCHMARK(BM_Memcpy_RGB8);
BENCHMARK(BM_GetRowRGBA_RGB8);
BENCHMARK(BM_PutRowRGBA_RGB8);
BENCHMARK(BM_GetRowRGBA_PlanarRGBA8_Mixed);
BENCHMARK(BM_PutRowRGBA_PlanarRGBA8_Mixed);
BENCHMARK(BM_GetRowRGBA_PlanarRGBA8_Opaque);
BENCHMARK(BM_PutRowRGBA_PlanarRGBA8_Opaque);
BENCHMARK(BM_GetRowRGBA_PlanarRGB8);
BENCHMARK(BM_PutRowRGBA_PlanarRGB8);
BENCHMARK(BM_Memcpy_CMYKA8);
BENCHMARK(BM_GetRowCMYKA_CMYKA8_Mixed);
BENCHMARK(BM_GetRowCMYKA_CMYKA8_Opaque);
BENCHMARK(BM_PutRowCMYKA_CMYKA8_Mixed);
BENCHMARK(BM_PutRowCMYKA_CMYKA8_Opaque);
