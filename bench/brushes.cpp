// Painting with a brush: one stroke of 500 stamps of a 64-point soft
// elliptic brush across a 3000 × 3000 layer at 72 dpi, each stamp followed
// by reading the spans of its rectangle through a selection template, as a
// brush step's action does. One iteration paints the whole stroke into a
// fresh coverage. Rendering footprints is measured on its own. A counting
// global operator new checks that stamping and reading allocate nothing:
// "allocations" counts every allocation inside the timed stroke and must be 0.
#include "document/masks/BrushMask.h"
#include "document/masks/EllipticBrushShape.h"
#include "document/masks/Mask.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "support/CountingNew.h"

namespace {

constexpr int kLayer = 3000;
constexpr int kStamps = 500;

EllipticBrushShape softBrush(double points) {
  EllipticBrushShape shape;
  shape.setWidth(points);
  shape.setHeight(points);
  shape.setSmoothstep(points / 4);
  return shape;
}

void stroke(benchmark::State& state, bool airbrush) {
  const EllipticBrushShape shape = softBrush(64);
  // A diagonal wave across the layer, stamps a few pixels apart.
  std::vector<std::pair<int, int>> points;
  for (int k = 0; k < kStamps; ++k)
    points.emplace_back(100 + k * 5, 1500 + int(800 * std::sin(k * 0.02)));
  auto selection = std::make_shared<Mask>(0, 0, kLayer, 2000);
  std::vector<unsigned char> span(kLayer);
  long pixels = 0;

  allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mask = std::make_unique<BrushMask>(0, 0, kLayer, kLayer);
    mask->setTemplate(selection);
    mask->setIsAirbrushMode(airbrush);
    shape.setBrushMask(*mask, 72.0);
    mask->setUpMask();
    state.ResumeTiming();
    counting = true;
    for (auto [x, y] : points) {
      mask->resetProcessArea();
      mask->compositeAt(x, y);
      const int x0 = std::max(0, mask->processMinX());
      const int x1 = std::min(kLayer - 1, mask->processMaxX());
      for (int row = std::max(0, mask->processMinY()); row <= std::min(kLayer - 1, mask->processMaxY()); ++row) {
        mask->getSpan(span.data(), x0, row, x1 - x0 + 1);
        benchmark::DoNotOptimize(span.data());
        pixels += x1 - x0 + 1;
      }
    }
    counting = false;
    benchmark::ClobberMemory();
  }

  state.counters["stamps"] = benchmark::Counter(double(state.iterations()) * kStamps, benchmark::Counter::kIsRate);
  state.counters["span_pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
  state.counters["allocations"] = benchmark::Counter(double(allocations.load()));
  if (allocations.load() != 0) state.SkipWithError("stamping or reading allocated memory");
}

void footprint(benchmark::State& state) {
  const EllipticBrushShape shape = softBrush(double(state.range(0)));
  BrushMask mask(0, 0, 1, 1);
  for (auto _ : state) {
    shape.setBrushMask(mask, 72.0);
    benchmark::DoNotOptimize(mask.brushData());
  }
  state.counters["pixels"] =
      benchmark::Counter(double(state.iterations()) * state.range(0) * state.range(0), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(stroke, maximum, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stroke, airbrush, true)->Unit(benchmark::kMillisecond);
BENCHMARK(footprint)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
