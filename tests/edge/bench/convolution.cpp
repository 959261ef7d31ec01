// The Edge module's 9 x 9 integer convolution over a 4000 x 4000 RGB image
// through the whole action pipeline (row cache, action, compositing at
// intensity 1.0 through compositeRow, no mask, one thread), with a full
// 9 x 9 kernel and a 3 x 3 kernel; beside libvips (`vips conv`, integer
// precision) and ImageMagick (`convert -morphology Convolve`) on the same
// TIFF file with the same kernels, everything on one thread.
//
// The in-memory cases time the pipeline alone, the bitmaps in memory. The
// file-to-file cases read the TIFF, convolve and write the TIFF in the
// process: the peers' work, which each peer entry sets against its whole
// process beside its start-up cost (support/PeerRuns.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Edge/ConvolutionParameters.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "support/ModuleTestSupport.h"
#include "support/ActionRun.h"
#include "support/BenchImages.h"
#include "support/PeerRuns.h"

extern char** environ;

namespace {

using peers::workDir;
using peers::writeFile;

using benchimages::kSide;

// A kernel as the panel shows it: rows from the top, with its denominator.
struct Kernel {
  const char* name;
  int size;  // 9 or 3, centred in the 9 x 9 grid
  std::vector<int> weights;  // size × size, row by row
  int denominator;
};

// 9 x 9: the pyramid (5 − |r − 4|)(5 − |c − 4|), every weight non-zero,
// summing to 625. 3 x 3: the binomial blur, summing to 16.
const Kernel& kernel9() {
  static const Kernel k = [] {
    Kernel kk{"9x9", 9, {}, 625};
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) kk.weights.push_back((5 - std::abs(r - 4)) * (5 - std::abs(c - 4)));
    return kk;
  }();
  return k;
}

const Kernel& kernel3() {
  static const Kernel k{"3x3", 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16};
  return k;
}

using benchimages::rgbBitmap;
using benchimages::sourceBitmap;

bool edgeLoaded() { return testsupport::loadBuiltModule("Edge"); }

std::shared_ptr<ActionData> dataFor(const Kernel& k) {
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  convolution::writeDefaults(*data);
  data->setInt(0, convolution::matrixKey(convolution::kCentre, convolution::kCentre));
  const int first = convolution::kCentre - k.size / 2;
  for (int r = 0; r < k.size; ++r)
    for (int c = 0; c < k.size; ++c)
      data->setInt(k.weights[static_cast<size_t>(r * k.size + c)], convolution::matrixKey(first + r, first + c));
  data->setInt(k.denominator, convolution::denominatorKey);
  return data;
}

void runAction(const std::shared_ptr<ActionData>& data, const std::shared_ptr<OBitmap>& source,
               const std::shared_ptr<OBitmap>& out) {
  benchactions::runAction("ConvolutionAction", data, source, out);
}

void ours(benchmark::State& state, const Kernel& k) {
  if (!edgeLoaded()) {
    state.SkipWithError("Edge.ovmodule did not load");
    return;
  }
  std::shared_ptr<OBitmap> src = sourceBitmap();
  std::shared_ptr<OBitmap> out = rgbBitmap();
  const auto data = dataFor(k);
  for (auto _ : state) {
    runAction(data, src, out);
    benchmark::DoNotOptimize(out->planes()[0]);
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Convolution9x9(benchmark::State& state) { ours(state, kernel9()); }
void BM_Convolution3x3(benchmark::State& state) { ours(state, kernel3()); }

const std::string& inputTIFF();

std::string taskName(const Kernel& k) { return std::string("convolution-") + k.name; }

// Read the TIFF, convolve into a fresh bitmap, write the TIFF.
void oursFileToFile(benchmark::State& state, const Kernel& k) {
  if (!edgeLoaded()) {
    state.SkipWithError("Edge.ovmodule did not load");
    return;
  }
  if (inputTIFF().empty()) {
    state.SkipWithError("could not write the input TIFF");
    return;
  }
  const auto data = dataFor(k);
  const std::string outPath = workDir() + "/ours.tif";
  peers::ours(state, taskName(k), [&] {
    std::shared_ptr<OBitmap> src = peers::readTIFF(inputTIFF());
    if (!src) return false;
    std::shared_ptr<OBitmap> out = rgbBitmap();
    runAction(data, src, out);
    return peers::writeTIFF(*out, outPath);
  });
}

void BM_Convolution9x9FileToFile(benchmark::State& state) { oursFileToFile(state, kernel9()); }
void BM_Convolution3x3FileToFile(benchmark::State& state) { oursFileToFile(state, kernel3()); }

// ---- the peers ----

// The input TIFF (RGB, uncompressed), written once.
const std::string& inputTIFF() {
  static std::string path = [] {
    std::string p = workDir() + "/input.tif";
    if (workDir().empty() ||
        !writeFile(p, sourceBitmap()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0)))
      p.clear();
    return p;
  }();
  return path;
}

// A vips matrix file: "width height scale offset", then the rows.
std::string vipsMatrix(const Kernel& k) {
  const std::string path = workDir() + "/" + k.name + ".mat";
  std::string text = std::to_string(k.size) + " " + std::to_string(k.size) + " " + std::to_string(k.denominator) + " 0\n";
  for (int r = 0; r < k.size; ++r) {
    for (int c = 0; c < k.size; ++c) text += std::to_string(k.weights[static_cast<size_t>(r * k.size + c)]) + " ";
    text += "\n";
  }
  return writeFile(path, text) ? path : "";
}

// ImageMagick's kernel text; "convolve:scale=!" divides by the weights' sum.
std::string magickKernel(const Kernel& k) {
  std::string text = std::to_string(k.size) + "x" + std::to_string(k.size) + ":";
  for (size_t i = 0; i < k.weights.size(); ++i) text += (i ? "," : "") + std::to_string(k.weights[i]);
  return text;
}

void peer(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const Kernel& k) {
  peers::run(state, program, args, env, inputTIFF(), taskName(k));
}

const std::string vips = "/usr/bin/vips";
// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
const std::string convert = "/usr/bin/convert";
const std::vector<std::string> vipsEnv{"VIPS_CONCURRENCY=1"};
const std::vector<std::string> magickEnv{"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};

void vipsConv(benchmark::State& state, const Kernel& k) {
  const std::string matrix = vipsMatrix(k);
  peer(state, vips,
       {vips, "conv", inputTIFF(), workDir() + "/vips.tif", matrix, "--precision", "integer", "--vips-concurrency=1"},
       vipsEnv, k);
}

void magickConv(benchmark::State& state, const Kernel& k) {
  peer(state, convert,
       {convert, inputTIFF(), "-limit", "thread", "1", "-define", "convolve:scale=!", "-morphology", "Convolve",
        magickKernel(k), workDir() + "/magick.tif"},
       magickEnv, k);
}

void BM_VipsConv9x9(benchmark::State& state) { vipsConv(state, kernel9()); }
void BM_VipsConv3x3(benchmark::State& state) { vipsConv(state, kernel3()); }
void BM_ImageMagickConvolve9x9(benchmark::State& state) { magickConv(state, kernel9()); }
void BM_ImageMagickConvolve3x3(benchmark::State& state) { magickConv(state, kernel3()); }

}  // namespace

BENCHMARK(BM_Convolution9x9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Convolution3x3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// Ours file to file first: the peers' entries set their times against it.
BENCHMARK(BM_Convolution9x9FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Convolution3x3FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsConv9x9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsConv3x3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickConvolve9x9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickConvolve3x3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
