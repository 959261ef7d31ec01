// A 3 x 3 convolution (the binomial blur 1 2 1 / 2 4 2 / 1 2 1, a 16th)
// file to file over a 4000 x 4000 RGB TIFF on one thread, beside
// `vips conv` with the same integer mask on the same file in the same run.
// Our side reads the TIFF, runs Edge's convolution through the whole row
// pipeline (no mask, intensity 1, Copy: the rows are computed as the
// layer's own 8-bit RGB) and writes the TIFF; the vips entry reports its
// process time, its start-up cost on a 1 x 1 image and our time against it
// (support/PeerRuns.h). The in-memory entry times the action alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Edge/ConvolutionParameters.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"
#include "support/BenchImages.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

namespace {

const int kBinomial3[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
constexpr int kDenominator = 16;
const char* const kTask = "binomial3x3";

bool edgeLoaded() { return testsupport::loadBuiltModule("Edge"); }

std::shared_ptr<ActionData> binomialData() {
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  convolution::writeDefaults(*data);
  data->setInt(0, convolution::matrixKey(convolution::kCentre, convolution::kCentre));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      data->setInt(kBinomial3[r][c], convolution::matrixKey(convolution::kCentre - 1 + r, convolution::kCentre - 1 + c));
  data->setInt(kDenominator, convolution::denominatorKey);
  return data;
}

void runAction(const std::shared_ptr<ActionData>& data, const std::shared_ptr<OBitmap>& source,
               const std::shared_ptr<OBitmap>& out) {
  std::shared_ptr<Action> action = ClassRegistry::shared().create<Action>("ConvolutionAction");
  action->initWithEngineData(data);
  action->setSource(source);
  action->setDestination(out);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  const int h = source->height();
  for (int y = 0; y < h; ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
}

const std::string& inputTIFF() {
  static const std::string path = [] {
    std::string p = peers::workDir() + "/input.tif";
    if (peers::workDir().empty() || !peers::writeTIFF(*benchimages::sourceBitmap(), p)) p.clear();
    return p;
  }();
  return path;
}

void BM_Convolution3x3(benchmark::State& state) {
  if (!edgeLoaded()) {
    state.SkipWithError("Edge.ovmodule did not load");
    return;
  }
  const auto data = binomialData();
  auto src = benchimages::sourceBitmap();
  auto out = benchimages::rgbBitmap();
  for (auto _ : state) {
    runAction(data, src, out);
    benchmark::DoNotOptimize(out->planes()[0]);
  }
}

void BM_Convolution3x3FileToFile(benchmark::State& state) {
  if (!edgeLoaded()) {
    state.SkipWithError("Edge.ovmodule did not load");
    return;
  }
  if (inputTIFF().empty()) {
    state.SkipWithError("could not write the input TIFF");
    return;
  }
  const auto data = binomialData();
  const std::string outPath = peers::workDir() + "/ours.tif";
  peers::ours(state, kTask, [&] {
    std::shared_ptr<OBitmap> src = peers::readTIFF(inputTIFF());
    if (!src) return false;
    std::shared_ptr<OBitmap> out = benchimages::rgbBitmap();
    runAction(data, src, out);
    return peers::writeTIFF(*out, outPath);
  });
}

// The vips matrix "3 3 16 0" with the binomial rows.
std::string binomialMatrix() {
  std::string text = "3 3 " + std::to_string(kDenominator) + " 0\n";
  for (const auto& row : kBinomial3) text += std::to_string(row[0]) + " " + std::to_string(row[1]) + " " + std::to_string(row[2]) + "\n";
  const std::string path = peers::workDir() + "/binomial3.mat";
  return peers::writeFile(path, text) ? path : "";
}

void BM_VipsConv3x3(benchmark::State& state) {
  const std::string vips = "/usr/bin/vips";
  peers::run(state, vips,
             {vips, "conv", inputTIFF(), peers::workDir() + "/vips.tif", binomialMatrix(), "--precision", "integer",
              "--vips-concurrency=1"},
             {"VIPS_CONCURRENCY=1"}, inputTIFF(), kTask);
}

}  // namespace

BENCHMARK(BM_Convolution3x3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// Ours file to file first: the vips entry sets its ratio against it.
BENCHMARK(BM_Convolution3x3FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsConv3x3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
