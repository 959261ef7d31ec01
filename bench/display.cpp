// Composing the screen: two 4000 × 4000 RGBA layers, one half-transparent
// and one turned by 30 degrees, into a 1920 × 1080 buffer cleared to the
// canvas pattern, one frame per iteration on one core. "fps" is frames a
// second. Zoom 0.5 shows the whole layer width across the window; zoom 1
// a window-sized part of it. BM_InterpolatedTurnedLayer is bilinear
// composition as the screen does it; ...Portable beside it, in the same run,
// is the portable span member over the full-size layer, which is how every
// zoom was composed before the vector members and the reduced copies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "platform/Color.h"
#include "raster/HVAffineTransform.h"
#include "raster/HVBitmap.h"
#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVDisplayBitmap.h"

namespace {

constexpr int kLayer = 4000, kWide = 1920, kHigh = 1080;

// Premultiplied random colours at the given alpha (random when negative).
std::shared_ptr<HVBitmap> layer(int alpha, unsigned seed) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, kLayer, kLayer, 8, 4, true, false, NSDeviceRGBColorSpace);
  std::mt19937 rng(seed);
  for (int y = 0; y < kLayer; ++y) {
    unsigned char* p = b->bitmapData() + static_cast<size_t>(y) * b->bytesPerRow();
    for (int x = 0; x < kLayer; ++x, p += 4) {
      const unsigned r = rng();
      const unsigned a = alpha < 0 ? r >> 24 : static_cast<unsigned>(alpha);
      p[0] = static_cast<unsigned char>((r & 255) * a / 255);
      p[1] = static_cast<unsigned char>(((r >> 8) & 255) * a / 255);
      p[2] = static_cast<unsigned char>(((r >> 16) & 255) * a / 255);
      p[3] = static_cast<unsigned char>(a);
    }
  }
  b->setupBitmap();
  return b;
}

struct Scene {
  std::shared_ptr<HVBitmap> half = layer(128, 1), opaque = layer(255, 2);
};

Scene& scene() {
  static Scene s;
  return s;
}

// The layer's centre at the window's centre, zoomed, turned by `angle`.
HVAffineTransform placement(double zoom, double angle) {
  HVAffineTransform t = HVAffineTransform::translationTransform(kWide / 2.0, kHigh / 2.0);
  t.appendRotateBy(angle);
  t.appendScaleBy(zoom);
  t.appendTranslateBy(-kLayer / 2.0, -kLayer / 2.0);
  return t;
}

void frame(benchmark::State& state, bool half, bool turned) {
  const double zoom = state.range(0) / 100.0;
  Scene& s = scene();
  HVDisplayBitmap screen(kWide, kHigh);
  const HVAffineTransform flat = placement(zoom, 0), turn = placement(zoom, M_PI / 6);
  for (auto _ : state) {
    screen.clear();
    if (half) screen.compositeOver(*s.half, flat);
    if (turned) screen.compositeOver(*s.opaque, turn);
    benchmark::DoNotOptimize(screen.bitmapData());
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * int64_t(kWide) * kHigh);
}

void BM_TwoLayerFrame(benchmark::State& state) { frame(state, true, true); }
void BM_HalfTransparentLayer(benchmark::State& state) { frame(state, true, false); }
void BM_TurnedLayer(benchmark::State& state) { frame(state, false, true); }
void BM_ClearOnly(benchmark::State& state) { frame(state, false, false); }

void interpolatedFrame(benchmark::State& state, bool portable) {
  const double zoom = state.range(0) / 100.0;
  HVDisplayBitmap screen(kWide, kHigh);
  const HVAffineTransform turn = placement(zoom, M_PI / 6);
  // The first frame at a zoom below 1 makes the reduced copy; the screen
  // keeps it from then on (BM_ReducedCopy times the making).
  if (!portable) screen.interpolateOver(*scene().opaque, turn);
  const int rebuilt = scene().opaque->reductions().rebuilds();
  for (auto _ : state) {
    screen.clear();
    if (portable)
      screen.layOverWith(*scene().opaque, turn, affineInterpolateRGBA32, true);
    else
      screen.interpolateOver(*scene().opaque, turn);
    benchmark::DoNotOptimize(screen.bitmapData());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Rows of the reduced copy rebuilt while timed: none, the layer did not change.
  state.counters["rebuilds"] = scene().opaque->reductions().rebuilds() - rebuilt;
}

// Making the half-size copy of the 4000 × 4000 layer from scratch.
void BM_ReducedCopy(benchmark::State& state) {
  HVBitmap& layer = *scene().opaque;
  for (auto _ : state) {
    layer.reductions().release();
    benchmark::DoNotOptimize(layer.reductions().reducedCopy(layer, 1));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kLayer) * kLayer);
}

void BM_InterpolatedTurnedLayer(benchmark::State& state) { interpolatedFrame(state, false); }
void BM_InterpolatedTurnedLayerPortable(benchmark::State& state) { interpolatedFrame(state, true); }

void BM_FramesAndHandles(benchmark::State& state) {
  HVDisplayBitmap screen(kWide, kHigh);
  const HVAffineTransform turn = placement(0.5, M_PI / 6);
  for (auto _ : state) {
    screen.drawFrame(true, true, *scene().opaque, turn);
    benchmark::DoNotOptimize(screen.bitmapData());
  }
}

}  // namespace

BENCHMARK(BM_TwoLayerFrame)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HalfTransparentLayer)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnedLayer)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClearOnly)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InterpolatedTurnedLayer)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InterpolatedTurnedLayerPortable)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReducedCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FramesAndHandles)->Unit(benchmark::kMicrosecond);
