// Rendering a soft-edged ellipse selection into the mask of a 4000 × 4000
// layer, and reading the combined mask of three selections over the layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "document/masks/Mask.h"
#include "document/selections/BezierMarquee.h"
#include "document/selections/MarqueeGroup.h"

namespace {

constexpr int kSide = 4000;

LayerPlacement layer() {
  LayerPlacement l;
  l.pixelsWide = l.pixelsHigh = kSide;
  return l;
}

// Changes the marquee it is given and hands the same pointer back, so creation and placement fit
// in one expression.
std::shared_ptr<BezierMarquee> shape(std::shared_ptr<BezierMarquee> m, double cx, double cy, double sx, double sy) {
  HVAffineTransform t = HVAffineTransform::translationTransform(cx, cy);
  t.appendScaleBy(sx, sy);
  m->setTransform(t);
  return m;
}

// Each iteration asks for a mask and sets it up, so both steps are timed; the marquee itself is
// built once outside.
void BM_RenderSoftEllipse(benchmark::State& state) {
  auto m = shape(BezierMarquee::initEllipticMarqueeWithAnchor({0, 0}), 2000, 2000, 1500, 1200);
  m->setSmoothstep(10);  // 10 pixels at 72 dpi
  const LayerPlacement l = layer();
  for (auto _ : state) {
    auto mask = m->maskForLayer(l);
    mask->setUpMask();  // the map and its smoothing
    benchmark::DoNotOptimize(mask);
  }
}
BENCHMARK(BM_RenderSoftEllipse)->Unit(benchmark::kMillisecond);

// Building the group and setting up its mask happen before the loop, leaving only the span reads
// in the timing.
void BM_ReadCombinedMask(benchmark::State& state) {
  auto root = std::make_shared<MarqueeGroup>();
  auto a = shape(BezierMarquee::initEllipticMarqueeWithAnchor({0, 0}), 2000, 2000, 1500, 1200);
  a->setSmoothstep(10);
  auto b = shape(BezierMarquee::initRectangularMarqueeWithAnchor({0, 0}), 2000, 2000, 600, 600);
  // The first shape keeps its default type, while this one and the star get types 1 and 2, so the
  // group combines three different settings.
  b->setMarqueeType(1);
  auto c = shape(BezierMarquee::initStarMarqueeWithAnchor({0, 0}, 0.5, 10), 2000, 2000, 1900, 1900);
  c->setMarqueeType(2);
  root->addLayer(a);
  root->addLayer(b);
  root->addLayer(c);
  auto mask = root->maskForLayer(layer());
  mask->setUpMask();
  std::vector<unsigned char> row(kSide);
  for (auto _ : state) {
    // One buffer takes every row in turn, so the loop adds no allocation of its own. A pass reads
    // 16 million mask values, the item count reported below.
    for (int y = 0; y < kSide; ++y) mask->getSpan(row.data(), 0, y, kSide);
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_ReadCombinedMask)->Unit(benchmark::kMillisecond);

}  // namespace
