// Outlines of bitmap selections and lasso strokes: tracing a 1000 × 1000
// map holding a disc and a field of blobs into a BezierTracer, a 4000-point
// lasso stroke with early collapse, and a 1000 × 1000 map through a 30°
// rotation (a turn-free reduction: two shear passes).
#include "document/masks/MutableIntensityMap.h"
#include "document/selections/BezierTracer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::shared_ptr<MutableIntensityMap> blobs(int n) {
  auto map = MutableIntensityMap::initWithSize(n, n);
  std::vector<unsigned char> row(static_cast<size_t>(n));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double d = std::hypot(x - n / 2.0, y - n / 2.0);
      const bool blob = ((x / 40 + y / 40) % 3 == 0) && (x % 40 > 8) && (y % 40 > 8);
      row[size_t(x)] = (d < n / 4.0 || blob) ? 255 : 0;
    }
    map->compositeMax(row.data(), 0, y, n, 1);
  }
  return map;
}

void BM_TraceMap(benchmark::State& state) {
  auto map = blobs(1000);
  for (auto _ : state) {
    BezierTracer tracer;
    map->traceLimit(20, tracer);
    benchmark::DoNotOptimize(tracer.userPath().pointCount());
  }
}
BENCHMARK(BM_TraceMap)->Unit(benchmark::kMillisecond);

void BM_LassoStroke(benchmark::State& state) {
  for (auto _ : state) {
    BezierTracer tracer;
    tracer.setEarlyCollapse(true);
    tracer.moveTo(QPointF(0, 0));
    for (int i = 1; i <= 4000; ++i) {
      const double a = i * 0.005;
      tracer.lineTo(QPointF(300 * std::sin(a) + 20 * std::sin(7 * a), 200 * std::sin(2 * a)));
    }
    tracer.endPath();
    benchmark::DoNotOptimize(tracer.userPath().pointCount());
  }
}
BENCHMARK(BM_LassoStroke)->Unit(benchmark::kMillisecond);

void BM_RotateMap(benchmark::State& state) {
  auto map = blobs(1000);
  const double a = 30 * std::atan(1.0) / 45;
  for (auto _ : state) {
    auto out = map->transformedMap(std::cos(a), -std::sin(a), std::sin(a), std::cos(a));
    benchmark::DoNotOptimize(out->width());
  }
}
BENCHMARK(BM_RotateMap)->Unit(benchmark::kMillisecond);

}  // namespace
