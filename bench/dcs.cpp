// Decoding a synthetic Kodak DCS 465 raw file (smooth gradients with some
// noise over the mosaic) at full and half resolution, both orientations.
// Bytes processed are the file's 6,367,232 bytes per decode.
#include "raster/BitmapImageRep+HVKIFFDecoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const std::vector<uint8_t>& rawFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> f(HVKIFFDecoder::kFileLength, 0);
    std::memcpy(f.data() + 16, "KODAK           DCS465A         FILE VERSION 3  ", 48);
    std::mt19937 rng(5);
    for (int r = 0; r < 2042; ++r)
      for (int c = 0; c < 3072; ++c)
        f[size_t(94208 + r * 3072 + c)] = uint8_t((r / 12 + c / 16 + (c & 1) * 40 + int(rng() % 9)) & 0xFF);
    return f;
  }();
  return file;
}

void BM_Decode(benchmark::State& state) {
  const std::vector<uint8_t>& f = rawFile();
  const bool interpolated = state.range(0) != 0;
  const int orientation = int(state.range(1));
  HVKIFFDecoder::initWithKIFFData(f.data(), f.size(), orientation, interpolated);  // tables built once
  for (auto _ : state) {
    auto rep = HVKIFFDecoder::initWithKIFFData(f.data(), f.size(), orientation, interpolated);
    benchmark::DoNotOptimize(rep->bitmapData());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.size()));
  state.SetLabel(std::string(interpolated ? "full" : "half") + (orientation == 1 ? " landscape" : " turned"));
}

}  // namespace

BENCHMARK(BM_Decode)->ArgsProduct({{1, 0}, {1, 0}})->ArgNames({"full", "orientation"})->Unit(benchmark::kMillisecond);
