// The resize modifier on a 4000 x 4000 RGB layer, one thread, through the
// modifier's own hooks: to 50 % with Lanczos 3 and to 173 % with the cubic
// filter; beside libvips (`vips resize`, Lanczos 3 and its cubic) and
// ImageMagick (`convert -resize`, Lanczos and Catrom) on the same TIFF.
// The peers are child processes; the file-to-file cases of ours do the
// same reading and writing in the process, and each peer entry reports its
// start-up cost and our time against its own (support/PeerRuns.h).
#include <benchmark/benchmark.h>

#include "Resample/ResampleParameters.h"
#include "platform/UserDefaults.h"
#include "raster/ResamplingKernel.h"
#include "support/ModifierBench.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

extern char** environ;

namespace {

using namespace modifierbench;

const std::string& inputTIFF() {
  static std::string path = [] {
    std::string p = peers::workDir() + "/resize-input.tif";
    if (!peers::writeFile(p, photo()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0))) p.clear();
    return p;
  }();
  return path;
}

std::shared_ptr<EngineData> scaleData(double scale) {
  auto data = EngineData::engineDataForRootName(resample::resize::rootName);
  data->setBool(true, resample::resize::relativeKey);
  data->setBool(true, resample::resize::proportionalKey);
  data->setDouble(scale, resample::resize::scaleXKey);
  data->setDouble(scale, resample::resize::scaleYKey);
  return data;
}

// The task's name for the peers' ratios.
std::string taskName(double scale, int filter) {
  return "resize-" + std::to_string(scale) + "-" + std::to_string(filter);
}

void resize(benchmark::State& state, double scale, int filter, bool files) {
  if (!testsupport::loadBuiltModule("Resample")) {
    state.SkipWithError("Resample.ovmodule did not load");
    return;
  }
  UserDefaults::standardUserDefaults().setInteger(filter, "resampling");
  const auto data = scaleData(scale);
  const std::string out = peers::workDir() + "/ours.tif";
  // Read, resize, write: false when a step failed.
  auto once = [&] {
    std::shared_ptr<OBitmap> source = files ? peers::readTIFF(inputTIFF()) : photo();
    if (!source) return false;
    Bench bench(source);
    bool written = true;
    const bool ran = bench.run(*data, [&](OBitmap& result) {
      if (files) written = peers::writeTIFF(result, out);
    });
    return ran && written;
  };
  if (files) {
    peers::ours(state, taskName(scale, filter), once);
  } else {
    for (auto _ : state) {
      if (!once()) {
        state.SkipWithError("the resize did not run");
        return;
      }
    }
  }
  state.counters["Mpixel_in/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ResizeHalfLanczos3(benchmark::State& state) { resize(state, 0.5, ResamplingKernel::kLanczos3, false); }
void BM_ResizeUp173Cubic(benchmark::State& state) { resize(state, 1.73, ResamplingKernel::kCubic, false); }
void BM_ResizeHalfLanczos3FileToFile(benchmark::State& state) { resize(state, 0.5, ResamplingKernel::kLanczos3, true); }
void BM_ResizeUp173CubicFileToFile(benchmark::State& state) { resize(state, 1.73, ResamplingKernel::kCubic, true); }

const std::string vips = "/usr/bin/vips";
// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
const std::string convert = "/usr/bin/convert";
const std::vector<std::string> oneThread = {"VIPS_CONCURRENCY=1", "MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};

void BM_VipsResizeHalfLanczos3(benchmark::State& state) {
  peers::run(state, vips, {vips, "resize", inputTIFF(), peers::workDir() + "/vips.tif", "0.5", "--kernel", "lanczos3"},
             oneThread, inputTIFF(), taskName(0.5, ResamplingKernel::kLanczos3));
}
void BM_VipsResizeUp173Cubic(benchmark::State& state) {
  peers::run(state, vips, {vips, "resize", inputTIFF(), peers::workDir() + "/vips.tif", "1.73", "--kernel", "cubic"},
             oneThread, inputTIFF(), taskName(1.73, ResamplingKernel::kCubic));
}
void BM_ImageMagickResizeHalfLanczos(benchmark::State& state) {
  peers::run(state, convert,
             {convert, inputTIFF(), "-filter", "Lanczos", "-resize", "50%", peers::workDir() + "/magick.tif"},
             oneThread, inputTIFF(), taskName(0.5, ResamplingKernel::kLanczos3));
}
void BM_ImageMagickResizeUp173Catrom(benchmark::State& state) {
  peers::run(state, convert,
             {convert, inputTIFF(), "-filter", "Catrom", "-resize", "173%", peers::workDir() + "/magick.tif"},
             oneThread, inputTIFF(), taskName(1.73, ResamplingKernel::kCubic));
}

}  // namespace

BENCHMARK(BM_ResizeHalfLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ResizeHalfLanczos3FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsResizeHalfLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickResizeHalfLanczos)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ResizeUp173Cubic)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ResizeUp173CubicFileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsResizeUp173Cubic)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickResizeUp173Catrom)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
