// A brightness channel map over a 4000 x 4000 RGB bitmap through the action
// pipeline (compositeRow per row, Copy, All, full intensity, the plain full
// mask), which maps the stored samples in place; beside it memcpy of the
// same bytes, and the general row pipeline for the same map (brush mode
// takes it). The "pixels" counter is pixels per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "document/masks/Mask.h"
#include "engine/core/ActionData.h"
#include "engine/core/ChannelMapAction.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"

namespace {

constexpr int kSide = 4000;
constexpr double kPixels = double(kSide) * kSide;

class Brightness : public ChannelMapAction {
 public:
  void getTransferFunction(double values[8], double x) override {
    for (int k = 0; k < 8; ++k) values[k] = x + 0.2;
    values[3] = x;
  }
};

std::shared_ptr<OBitmap> bigBitmap() {
  static std::shared_ptr<OBitmap> b = [] {
    auto bitmap = OBitmap::initWithBitmapDataPlanes(nullptr, kSide, kSide, 8, 3, false, false, NSDeviceRGBColorSpace);
    std::mt19937 rng(5);
    const size_t n = static_cast<size_t>(bitmap->bytesPerRow()) * kSide;
    for (size_t i = 0; i < n; ++i) bitmap->bitmapData()[i] = static_cast<unsigned char>(rng());
    return bitmap;
  }();
  return b;
}

void pixelsPerSecond(benchmark::State& state) {
  state.counters["pixels"] = benchmark::Counter(kPixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

// One whole run as the engine drives it, on this thread.
void runAction(bool brushMode) {
  std::shared_ptr<OBitmap> b = bigBitmap();
  Brightness action;
  action.initWithEngineData(ActionData::engineDataForRootName("Brightness"));
  action.setSource(b);
  action.setDestination(b);
  action.setMask(std::make_shared<Mask>(0, 0, kSide, kSide));
  action.setBrushMode(brushMode);
  action.preLaunchMainThread();
  action.preLaunchExecThread();
  for (int y = 0; y < kSide; ++y) action.compositeRow(y);
  action.postEndExecThread();
  action.postEndMainThread();
}

void BM_ChannelMapInPlace(benchmark::State& state) {
  bigBitmap();
  for (auto _ : state) {
    runAction(false);
    benchmark::ClobberMemory();
  }
  pixelsPerSecond(state);
}

void BM_ChannelMapGeneralPipeline(benchmark::State& state) {
  bigBitmap();
  for (auto _ : state) {
    runAction(true);
    benchmark::ClobberMemory();
  }
  pixelsPerSecond(state);
}

void BM_MemcpySameBytes(benchmark::State& state) {
  std::shared_ptr<OBitmap> b = bigBitmap();
  const size_t n = static_cast<size_t>(b->bytesPerRow()) * kSide;
  std::vector<unsigned char> copy(n, 1);
  for (auto _ : state) {
    std::memcpy(copy.data(), b->bitmapData(), n);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  pixelsPerSecond(state);
}

BENCHMARK(BM_ChannelMapInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelMapGeneralPipeline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
