// Shrinking a 1000 x 750 RGBA layer to almost nothing through the Geometry
// actions, as the engine runs them on one thread: the scale action by 0.01
// and 0.001 and a three-point map that shrinks by 0.01, each with the box
// filter (the preference's default) and Lanczos 3, with transparent and
// with clamped edges, and the scale with tiled edges (where every result
// pixel has content). The cost should follow the result's area and the
// source, not the filter's window widened by 1 / factor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ActionData.h"
#include "platform/Color.h"
#include "platform/UserDefaults.h"
#include "raster/OBitmap.h"
#include "support/ActionRun.h"
#include "support/ModuleTestSupport.h"

namespace {

constexpr int kW = 1000, kH = 750;

std::shared_ptr<OBitmap> layer() {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kW, kH, 8, 4, true, false, NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(kW);
  uint32_t noise = 1;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      noise = noise * 1664525u + 1013904223u;
      row[size_t(x)] = {uint8_t(x * 255 / kW), uint8_t(y * 255 / kH), uint8_t(noise >> 24), 255};
    }
    b->putRGBAPixel(row.data(), 0, y, kW);
  }
  return b;
}

std::shared_ptr<ActionData> scaleData(double factor) {
  auto data = ActionData::engineDataForRootName("Scale");
  data->setDouble(factor, "ScaleX");
  data->setDouble(factor, "ScaleY");
  data->setBoundsType("Layer");
  return data;
}

// Source points (0, 0), (100, 0), (0, 100) land on a triangle `factor` times
// their size about the layer's middle.
std::shared_ptr<ActionData> threePointData(double factor) {
  auto data = ActionData::engineDataForRootName("ThreePointMapping");
  const double cx = kW / 2.0, cy = kH / 2.0;
  const double pts[3][2] = {{0, 0}, {100, 0}, {0, 100}};
  for (int i = 0; i < 3; ++i) {
    data->setDouble(pts[i][0], "PointX" + std::to_string(i));
    data->setDouble(pts[i][1], "PointY" + std::to_string(i));
    data->setDouble(cx + factor * pts[i][0], "PointU" + std::to_string(i));
    data->setDouble(cy + factor * pts[i][1], "PointV" + std::to_string(i));
  }
  return data;
}

void shrink(benchmark::State& state, const std::string& actionClass, const std::shared_ptr<ActionData>& data,
            int resampling, int wrap) {
  if (!testsupport::loadBuiltModule("Geometry")) return state.SkipWithError("Geometry.ovmodule did not load");
  UserDefaults& d = UserDefaults::standardUserDefaults();
  d.setInteger(resampling, "resampling");
  d.setInteger(wrap, "bWrap");
  auto src = layer();
  auto out = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kW, kH, 8, 4, true, false, NSDeviceRGBColorSpace);
  for (auto _ : state) {
    benchactions::runAction(actionClass, data, src, out);
    benchmark::DoNotOptimize(out->planes()[0]);
  }
  d.setInteger(0, "resampling");
  d.setInteger(0, "bWrap");
}

void BM_Scale(benchmark::State& state) {
  shrink(state, "ScaleAction", scaleData(1.0 / double(state.range(0))), int(state.range(1)), int(state.range(2)));
}
void BM_ThreePoint(benchmark::State& state) {
  shrink(state, "ThreePointMappingAction", threePointData(1.0 / double(state.range(0))), int(state.range(1)),
         int(state.range(2)));
}

}  // namespace

// Arguments: 1 / factor, the filter ("resampling"), the edge mode ("bWrap").
BENCHMARK(BM_Scale)
    ->ArgNames({"divisor", "filter", "wrap"})
    ->Args({100, 0, 0})
    ->Args({1000, 0, 0})
    ->Args({100, 6, 0})
    ->Args({1000, 6, 0})
    ->Args({100, 0, 1})
    ->Args({1000, 6, 1})
    ->Args({100, 0, 2})
    ->Args({1000, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ThreePoint)
    ->ArgNames({"divisor", "filter", "wrap"})
    ->Args({100, 0, 0})
    ->Args({100, 6, 0})
    ->Args({100, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
