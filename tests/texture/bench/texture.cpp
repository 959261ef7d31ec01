// The Texture module's linear gradient and Mandelbrot set (250 iterations)
// filling a 4000 x 4000 RGBA bitmap through the whole action pipeline (the
// generator, compositing at intensity 1.0 through compositeRow, no mask,
// one thread); beside libvips (`vips grey --uchar`, a horizontal ramp) and
// ImageMagick (`convert gradient:`) generating a gradient of the same size,
// everything on one thread.
//
// Our figures exclude file I/O; the peers run as child processes, so their
// wall-clock time includes starting up and writing an uncompressed TIFF.
// peer_cpu_s is the child's own processor time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "support/ActionRun.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

extern char** environ;

namespace {

constexpr int kSide = 4000;

std::shared_ptr<OBitmap> rgbaBitmap() {
  return HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 4, true, false, NSDeviceRGBColorSpace);
}

std::shared_ptr<ActionData> dataFor(const std::string& root) {
  auto data = ActionData::engineDataForRootName(root);
  data->setBoundsType("Layer");
  return data;
}

void fill(benchmark::State& state, const std::string& root) {
  if (!testsupport::loadBuiltModule("Texture")) {
    state.SkipWithError("Texture.ovmodule did not load");
    return;
  }
  std::shared_ptr<OBitmap> out = rgbaBitmap();
  const auto data = dataFor(root);
  for (auto _ : state) {
    benchactions::runAction(root + "Action", data, out, out);
    benchmark::DoNotOptimize(out->planes()[0]);
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_LinearGradient(benchmark::State& state) { fill(state, "LinearGradient"); }
void BM_Mandelbrot250(benchmark::State& state) { fill(state, "Mandelbrot"); }

const std::string vips = "/usr/bin/vips";
// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
const std::string convert = "/usr/bin/convert";
const std::string side = std::to_string(kSide);

void peer(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env) {
  const double mean = peers::run(state, program, args, env, peers::workDir());
  if (mean > 0) state.counters["Mpixel/s"] = double(kSide) * kSide / 1e6 / (mean / 1000);
}

void BM_VipsGreyRamp(benchmark::State& state) {
  peer(state, vips, {vips, "grey", peers::workDir() + "/vips.tif", side, side, "--uchar", "--vips-concurrency=1"},
       {"VIPS_CONCURRENCY=1"});
}

void BM_ImageMagickGradient(benchmark::State& state) {
  peer(state, convert,
       {convert, "-limit", "thread", "1", "-size", side + "x" + side, "-define", "gradient:angle=90",
        "gradient:black-white", "-compress", "none", peers::workDir() + "/magick.tif"},
       {"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"});
}

}  // namespace

BENCHMARK(BM_LinearGradient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Mandelbrot250)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsGreyRamp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickGradient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
