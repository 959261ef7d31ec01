// Row access on the common layouts, beside memcpy of the same row bytes.
// Bytes processed are the stored bytes of the run (4096 pixels).
#include "platform/Color.h"
#include "raster/PixelRow.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kPixels = 4096;

// A premultiplied row: every colour sample at most its alpha. With
// opaque set, every alpha is 255.
std::vector<unsigned char> storedRow(int spp, bool opaque) {
  std::mt19937 rng(7);
  std::vector<unsigned char> row(static_cast<size_t>(kPixels) * spp);
  for (int i = 0; i < kPixels; ++i) {
    const unsigned a = spp == 4 && !opaque ? rng() % 256 : 255;
    for (int s = 0; s < 3; ++s) row[static_cast<size_t>(i) * spp + s] = static_cast<unsigned char>(rng() % (a + 1));
    if (spp == 4) row[static_cast<size_t>(i) * spp + 3] = static_cast<unsigned char>(a);
  }
  return row;
}

std::vector<RGBAPixel> workingRow(bool opaque) {
  std::mt19937 rng(11);
  std::vector<RGBAPixel> px(kPixels);
  for (auto& p : px) {
    const uint32_t v = rng();
    p = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
         static_cast<uint8_t>(opaque ? 255 : v >> 24)};
  }
  return px;
}

void get(benchmark::State& state, int spp, bool opaque) {
  auto row = storedRow(spp, opaque);
  std::vector<RGBAPixel> px(kPixels);
  unsigned char* planes[5] = {row.data()};
  for (auto _ : state) {
    HVGetRowRGBA(planes, px.data(), 0, 0, kPixels, kPixels * spp, 8, spp, NSDeviceRGBColorSpace, false, spp == 4);
    benchmark::DoNotOptimize(px.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * spp);
}

void put(benchmark::State& state, int spp, bool opaque) {
  std::vector<unsigned char> row(static_cast<size_t>(kPixels) * spp);
  auto px = workingRow(opaque);
  unsigned char* planes[5] = {row.data()};
  for (auto _ : state) {
    HVPutRowRGBA(planes, px.data(), 0, 0, kPixels, kPixels * spp, 8, spp, NSDeviceRGBColorSpace, false, spp == 4);
    benchmark::DoNotOptimize(row.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * spp);
}

void copy(benchmark::State& state, int spp) {
  std::vector<unsigned char> src = storedRow(spp, false), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * spp);
}

void BM_Memcpy_RGBA8(benchmark::State& s) { copy(s, 4); }
void BM_GetRowRGBA_RGBA8_Mixed(benchmark::State& s) { get(s, 4, false); }
void BM_GetRowRGBA_RGBA8_Opaque(benchmark::State& s) { get(s, 4, true); }
void BM_PutRowRGBA_RGBA8_Mixed(benchmark::State& s) { put(s, 4, false); }
void BM_PutRowRGBA_RGBA8_Opaque(benchmark::State& s) { put(s, 4, true); }
void BM_Memcpy_RGB8(benchmark::State& s) { copy(s, 3); }
void BM_GetRowRGBA_RGB8(benchmark::State& s) { get(s, 3, true); }
void BM_PutRowRGBA_RGB8(benchmark::State& s) { put(s, 3, true); }

}  // namespace

BENCHMARK(BM_Memcpy_RGBA8);
BENCHMARK(BM_GetRowRGBA_RGBA8_Mixed);
BENCHMARK(BM_GetRowRGBA_RGBA8_Opaque);
BENCHMARK(BM_PutRowRGBA_RGBA8_Mixed);
BENCHMARK(BM_PutRowRGBA_RGBA8_Opaque);
BENCHMARK(BM_Memcpy_RGB8);
BENCHMARK(BM_GetRowRGBA_RGB8);
BENCHMARK(BM_PutRowRGBA_RGB8);
