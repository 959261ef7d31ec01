// Reading spans of a combined mask: two 4000 × 4000 intensity maps, the
// second intersected with the first, one whole-width span per row. One
// iteration reads all 4000 rows. A counting global operator new checks that
// the span calls allocate nothing: "allocations" counts every allocation
// made inside the timed loop and must be 0.
#include "document/masks/BitmapMask.h"
#include "document/masks/IntensityMap.h"
#include "document/masks/MaskGroup.h"
#include "document/masks/MutableIntensityMap.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "support/CountingNew.h"

namespace {

constexpr int kSize = 4000;

// A soft disc over a noisy ramp: long runs of 0 and 255 with ragged edges
// between them, as a rendered and smoothed selection gives.
std::shared_ptr<IntensityMap> makeMap(int cx, int cy, int radius, unsigned seed) {
  auto map = MutableIntensityMap::initWithSize(kSize, kSize);
  std::mt19937 rng(seed);
  std::vector<unsigned char> row(kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const long dx = x - cx, dy = y - cy;
      const long d2 = dx * dx + dy * dy, r2 = long(radius) * radius;
      const int edge = int((r2 - d2) / (2 * radius));  // signed distance to the rim, roughly
      int v = edge > 32 ? 255 : edge < -32 ? 0 : 128 + edge * 4;
      if (v > 0 && v < 255) v = std::clamp(v + int(rng() % 17) - 8, 0, 255);
      row[size_t(x)] = static_cast<unsigned char>(v);
    }
    map->compositeMax(row.data(), 0, y, kSize, 1);
  }
  return map;
}

// mapIntensity 1.0 merges straight from the map rows; below it every
// weight goes through the intensity table first.
void combinedSpans(benchmark::State& state, double mapIntensity) {
  auto first = std::make_shared<BitmapMask>(0, 0, makeMap(1800, 2000, 1700, 1));
  auto second = std::make_shared<BitmapMask>(0, 0, makeMap(2300, 2100, 1600, 2));
  first->setMarqueeType(0);
  second->setMarqueeType(2);
  first->setIntensity(mapIntensity);
  second->setIntensity(mapIntensity);
  auto group = std::make_shared<MaskGroup>();
  group->addMask(first);
  group->addMask(second);
  std::shared_ptr<Mask> mask = group->collapse();
  mask->setUpMask();
  std::vector<unsigned char> span(kSize);

  allocations = 0;
  counting = true;
  for (auto _ : state) {
    for (int y = 0; y < kSize; ++y) {
      mask->getSpan(span.data(), 0, y, kSize);
      benchmark::DoNotOptimize(span.data());
    }
    benchmark::ClobberMemory();
  }
  counting = false;

  const double spans = double(state.iterations()) * kSize;
  state.counters["spans"] = benchmark::Counter(spans, benchmark::Counter::kIsRate);
  state.counters["pixels"] = benchmark::Counter(spans * kSize, benchmark::Counter::kIsRate);
  state.counters["allocations"] = benchmark::Counter(double(allocations.load()));
  if (allocations.load() != 0) state.SkipWithError("span calls allocated memory");
}

}  // namespace

BENCHMARK_CAPTURE(combinedSpans, intersect_full_intensity, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(combinedSpans, intersect_half_intensity, 0.5)->Unit(benchmark::kMillisecond);
