// The action row pipeline over a 2000 × 2000 OBitmap layer: an action that
// inverts in place, blended through a selection of soft edges (every weight
// 0..255 across a row) at intensity 1.0 and 0.5, for a few operators and
// filters. One iteration composites every row once.
#include "document/masks/Mask.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSize = 2000;

class RampMask : public Mask {
 public:
  RampMask() : Mask(0, 0, kSize, kSize) {}
  void getSpan(unsigned char* buffer, int x, int, int count) const override {
    for (int i = 0; i < count; ++i) buffer[i] = static_cast<unsigned char>((x + i) & 255);
  }
};

class Invert : public Action {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override {
    Action::initWithEngineData(data);
    wantsRow = true;
  }
  void getRGBAPixel(RGBAPixel* p, int, int, int count) override {
    for (int i = 0; i < count; ++i) p[i] = {uint8_t(255 - p[i].r), uint8_t(255 - p[i].g), uint8_t(255 - p[i].b), p[i].a};
  }
};

void BM_CompositeRows(benchmark::State& state) {
  const int compositing = int(state.range(0)), filtering = int(state.range(1));
  const double intensity = double(state.range(2)) / 100.0;
  auto bitmap = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSize, kSize, 8, 4, true, false,
                                                            NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(kSize);
  for (int x = 0; x < kSize; ++x) row[size_t(x)] = {uint8_t(x), uint8_t(x * 3), uint8_t(x * 7), uint8_t(x % 3 ? 255 : 128)};
  for (int y = 0; y < kSize; ++y) bitmap->putRGBAPixel(row.data(), 0, y, kSize);
  auto data = ActionData::engineDataForRootName("Bench");
  data->setCompositing(ActionData::compositingNameForTag(compositing));
  data->setFiltering(ActionData::filteringNameForTag(filtering));
  data->setIntensity(intensity);
  Invert action;
  action.initWithEngineData(data);
  action.setSource(bitmap);
  action.setDestination(bitmap);
  action.setMask(std::make_shared<RampMask>());
  action.preLaunchMainThread();
  action.preLaunchExecThread();
  for (auto _ : state)
    for (int y = 0; y < kSize; ++y) action.compositeRow(y);
  action.postEndExecThread();
  state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

}  // namespace

// compositing tag, filtering tag, intensity in percent
BENCHMARK(BM_CompositeRows)
    ->Args({6, 11, 100})
    ->Args({6, 11, 50})
    ->Args({7, 11, 100})
    ->Args({2, 11, 100})
    ->Args({6, 10, 100})
    ->Unit(benchmark::kMillisecond);
