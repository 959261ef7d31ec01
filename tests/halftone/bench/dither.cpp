// The Halftone module's ordered dither (16 x 16 matrix, two levels) and one
// halftone screen (discs, 50 lpi at 72 dpi) of a 4000 x 4000 RGB image
// through the whole action pipeline (action, compositing at intensity 1.0
// through compositeRow, no mask, one thread), beside ImageMagick's
// `-ordered-dither o8x8` on the same TIFF file, on one thread.
//
// Our figures exclude file I/O: the bitmaps are in memory before timing
// starts. The peer runs as a child process, so its wall-clock time includes
// starting up, reading and writing the TIFF; it also runs a plain copy of
// the file, and peer_minus_copy_ms is the dither less the copy's mean: an
// estimate of the peer's dithering alone. peer_cpu_s is the child's own
// processor time.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/UserDefaults.h"
#include "raster/OBitmap.h"
#include "support/ActionRun.h"
#include "support/ModuleTestSupport.h"
#include "support/BenchImages.h"
#include "support/PeerRuns.h"

extern char** environ;

namespace {

using peers::workDir;
using peers::writeFile;

using benchimages::kSide;

using benchimages::rgbBitmap;
using benchimages::sourceBitmap;

void dither(const std::string& root, benchmark::State& state) {
  if (!testsupport::loadBuiltModule("Halftone")) {
    state.SkipWithError("Halftone.ovmodule did not load");
    return;
  }
  auto data = ActionData::engineDataForRootName(root);
  data->interface()->modifyDataToReflectDefaults(*data);
  data->setBoundsType("Layer");
  std::shared_ptr<OBitmap> src = sourceBitmap();
  std::shared_ptr<OBitmap> out = rgbBitmap();
  for (auto _ : state) {
    benchactions::runAction(root + "Action", data, src, out);
    benchmark::DoNotOptimize(out->planes()[0]);
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_RegularDither(benchmark::State& state) { dither("RegularDither", state); }
void BM_DiscHalftone(benchmark::State& state) { dither("DiscHalftone", state); }

// ---- the peers ----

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

std::map<std::string, double>& copyMeans() {
  static std::map<std::string, double> means;
  return means;
}

void peer(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, bool lessCopy = true) {
  const double mean = peers::run(state, program, args, env, inputTIFF());
  if (mean < 0) return;
  if (!lessCopy) {
    copyMeans()[program] = mean;
  } else if (auto it = copyMeans().find(program); it != copyMeans().end()) {
    state.counters["peer_minus_copy_ms"] = mean - it->second;
  }
}

// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
const std::string convert = "/usr/bin/convert";
const std::vector<std::string> magickEnv{"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};

void BM_ImageMagickCopy(benchmark::State& state) {
  peer(state, convert, {convert, inputTIFF(), "-limit", "thread", "1", workDir() + "/magick-copy.tif"}, magickEnv,
       false);
}
void BM_ImageMagickOrderedDither8x8(benchmark::State& state) {
  peer(state, convert,
       {convert, inputTIFF(), "-limit", "thread", "1", "-ordered-dither", "o8x8", workDir() + "/magick-dither.tif"},
       magickEnv);
}

}  // namespace

BENCHMARK(BM_RegularDither)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DiscHalftone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The copy first: the dither subtracts its mean.
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickOrderedDither8x8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
