// Separable filters file to file over a 4000 x 4000 RGB TIFF, on one
// thread, beside libvips on the same file in the same run:
//   9 x 9 binomial (1 8 28 56 70 56 28 8 1 in both directions, one 65536th)
//     through Edge's free convolution, which runs it as two passes;
//     vips convsep with the same one-dimensional mask (a 256th per pass)
//   Gaussian blur σ = 3 px through Smooth's Gaussian blur; vips gaussblur 3
// Our side reads the TIFF, runs the action through the whole row pipeline
// and writes the TIFF; each peer entry reports its process time, its
// start-up cost on a 1 x 1 image and our time against it
// (support/PeerRuns.h). The in-memory entries time the action alone, with
// a 9 x 9 kernel that is no outer product beside them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Edge/ConvolutionParameters.h"
#include "Smooth/SmoothParameters.h"
#include "engine/core/ActionData.h"
#include "raster/OBitmap.h"
#include "support/ActionRun.h"
#include "support/BenchImages.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

namespace {

const std::vector<int> kBinomial9{1, 8, 28, 56, 70, 56, 28, 8, 1};

bool modulesLoaded() { return testsupport::loadBuiltModule("Edge") && testsupport::loadBuiltModule("Smooth"); }

std::shared_ptr<ActionData> binomialData() {
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  convolution::writeDefaults(*data);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c)
      data->setInt(kBinomial9[size_t(r)] * kBinomial9[size_t(c)], convolution::matrixKey(r, c));
  data->setInt(65536, convolution::denominatorKey);
  return data;
}

// The pyramid (5 − |r − 4|)(5 − |c − 4|) with the diagonal raised by one:
// no outer product, so the full 9 × 9 kernel, its 32-bit sums by pairs.
std::shared_ptr<ActionData> fullData() {
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  convolution::writeDefaults(*data);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c)
      data->setInt((5 - std::abs(r - 4)) * (5 - std::abs(c - 4)) + (r == c), convolution::matrixKey(r, c));
  data->setInt(634, convolution::denominatorKey);
  return data;
}

std::shared_ptr<ActionData> gaussianData() {
  auto data = ActionData::engineDataForRootName(smooth::gaussianblur::rootName);
  data->setDouble(3.0, smooth::gaussianblur::standardDeviationKey);
  return data;
}

struct Task {
  const char* name;
  const char* action;
  std::shared_ptr<ActionData> (*data)();
};

const Task kBinomial{"binomial9x9", "ConvolutionAction", binomialData};
const Task kGaussian{"gaussian3", "GaussianBlurAction", gaussianData};
const Task kFull{"full9x9", "ConvolutionAction", fullData};

const std::string& inputTIFF() {
  static const std::string path = [] {
    std::string p = peers::workDir() + "/input.tif";
    if (peers::workDir().empty() ||
        !peers::writeTIFF(*benchimages::sourceBitmap(), p))
      p.clear();
    return p;
  }();
  return path;
}

void inMemory(benchmark::State& state, const Task& task) {
  if (!modulesLoaded()) {
    state.SkipWithError("the Edge and Smooth modules did not load");
    return;
  }
  const auto data = task.data();
  auto src = benchimages::sourceBitmap();
  auto out = benchimages::rgbBitmap();
  for (auto _ : state) {
    benchactions::runAction(task.action, data, src, out);
    benchmark::DoNotOptimize(out->planes()[0]);
  }
}

void fileToFile(benchmark::State& state, const Task& task) {
  if (!modulesLoaded()) {
    state.SkipWithError("the Edge and Smooth modules did not load");
    return;
  }
  if (inputTIFF().empty()) {
    state.SkipWithError("could not write the input TIFF");
    return;
  }
  const auto data = task.data();
  const std::string outPath = peers::workDir() + "/ours.tif";
  peers::ours(state, task.name, [&] {
    std::shared_ptr<OBitmap> src = peers::readTIFF(inputTIFF());
    if (!src) return false;
    std::shared_ptr<OBitmap> out = benchimages::rgbBitmap();
    benchactions::runAction(task.action, data, src, out);
    return peers::writeTIFF(*out, outPath);
  });
}

const std::string vips = "/usr/bin/vips";
const std::vector<std::string> vipsEnv{"VIPS_CONCURRENCY=1"};

void vipsRun(benchmark::State& state, const Task& task, std::vector<std::string> op) {
  std::vector<std::string> args{vips, op[0], inputTIFF(), peers::workDir() + "/vips.tif"};
  args.insert(args.end(), op.begin() + 1, op.end());
  args.push_back("--vips-concurrency=1");
  peers::run(state, vips, args, vipsEnv, inputTIFF(), task.name);
}

// The one-dimensional mask "9 1 256 0" with the binomial row.
std::string binomialMask() {
  std::string text = "9 1 256 0\n";
  for (int w : kBinomial9) text += std::to_string(w) + " ";
  text += "\n";
  const std::string path = peers::workDir() + "/binomial9.mat";
  return peers::writeFile(path, text) ? path : "";
}

void BM_Binomial9x9(benchmark::State& s) { inMemory(s, kBinomial); }
void BM_Gaussian3(benchmark::State& s) { inMemory(s, kGaussian); }
void BM_Full9x9(benchmark::State& s) { inMemory(s, kFull); }
void BM_Binomial9x9FileToFile(benchmark::State& s) { fileToFile(s, kBinomial); }
void BM_Gaussian3FileToFile(benchmark::State& s) { fileToFile(s, kGaussian); }
void BM_VipsConvsep9(benchmark::State& s) {
  vipsRun(s, kBinomial, {"convsep", binomialMask(), "--precision", "integer"});
}
void BM_VipsGaussblur3(benchmark::State& s) { vipsRun(s, kGaussian, {"gaussblur", "3", "--precision", "integer"}); }

}  // namespace

BENCHMARK(BM_Binomial9x9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Gaussian3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Full9x9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// Ours file to file first: the peers' entries set their times against it.
BENCHMARK(BM_Binomial9x9FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Gaussian3FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsConvsep9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsGaussblur3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
