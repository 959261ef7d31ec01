// The Geometry module's rotation by 30 degrees of a 4000 x 4000 RGB image
// through the whole action pipeline (interpolator, action, compositing at
// intensity 1.0 through compositeRow, no mask, one thread), with the tent
// (bilinear) kernel and the best one (Lanczos 3); beside libvips (`vips
// rotate 30`, bilinear, and `vips affine` with bicubic) and ImageMagick
// (`convert -rotate 30 +repage`, and `-distort SRT 30` with the Lanczos
// filter; +repage drops the offset page that TIFF cannot store) on
// the same TIFF file, everything on one thread.
//
// Our figures exclude file I/O: the bitmaps are in memory before timing
// starts. The peers run as child processes, so their wall-clock time
// includes starting up, reading and writing the TIFF (their output also
// grows to the turned image's bounding box); each also runs a plain copy
// of the file, and peer_minus_copy_ms is the rotation less the copy's
// mean: an estimate of the peer's rotation alone. peer_cpu_s is the
// child's own processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/UserDefaults.h"
#include "raster/OBitmap.h"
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

void rotate(int resampling, benchmark::State& state) {
  if (!testsupport::loadBuiltModule("Geometry")) {
    state.SkipWithError("Geometry.ovmodule did not load");
    return;
  }
  // The kernel comes from the document preferences.
  UserDefaults::standardUserDefaults().setInteger(resampling, "resampling");
  auto data = ActionData::engineDataForRootName("Rotate");
  data->setDouble(30.0, "Angle");
  data->setBoundsType("Layer");
  std::shared_ptr<OBitmap> src = sourceBitmap();
  std::shared_ptr<OBitmap> out = rgbBitmap();
  for (auto _ : state) {
    std::shared_ptr<Action> action = ClassRegistry::shared().create<Action>("RotateAction");
    action->initWithEngineData(data);
    action->setSource(src);
    action->setDestination(out);
    action->preLaunchMainThread();
    action->preLaunchExecThread();
    for (int y = 0; y < kSide; ++y) action->compositeRow(y);
    action->postEndExecThread();
    action->postEndMainThread();
    benchmark::DoNotOptimize(out->planes()[0]);
  }
  UserDefaults::standardUserDefaults().setInteger(0, "resampling");
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_RotateTent(benchmark::State& state) { rotate(1, state); }
void BM_RotateLanczos3(benchmark::State& state) { rotate(6, state); }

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

const std::string vips = "/usr/bin/vips";
// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
const std::string convert = "/usr/bin/convert";
const std::vector<std::string> vipsEnv{"VIPS_CONCURRENCY=1"};
const std::vector<std::string> magickEnv{"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};

void BM_VipsCopy(benchmark::State& state) {
  peer(state, vips, {vips, "copy", inputTIFF(), workDir() + "/vips-copy.tif", "--vips-concurrency=1"}, vipsEnv,
       false);
}
void BM_VipsRotate30(benchmark::State& state) {
  peer(state, vips, {vips, "rotate", inputTIFF(), workDir() + "/vips-rotate.tif", "30", "--vips-concurrency=1"},
       vipsEnv);
}
void BM_VipsAffine30Bicubic(benchmark::State& state) {
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const std::string matrix = std::to_string(c) + " " + std::to_string(-s) + " " + std::to_string(s) + " " +
                             std::to_string(c);
  peer(state, vips,
       {vips, "affine", inputTIFF(), workDir() + "/vips-affine.tif", matrix, "--interpolate", "bicubic",
        "--vips-concurrency=1"},
       vipsEnv);
}
void BM_ImageMagickCopy(benchmark::State& state) {
  peer(state, convert, {convert, inputTIFF(), "-limit", "thread", "1", workDir() + "/magick-copy.tif"}, magickEnv,
       false);
}
void BM_ImageMagickRotate30(benchmark::State& state) {
  peer(state, convert,
       {convert, inputTIFF(), "-limit", "thread", "1", "-rotate", "30", "+repage",
        workDir() + "/magick-rotate.tif"}, magickEnv);
}
void BM_ImageMagickDistort30Lanczos(benchmark::State& state) {
  peer(state, convert,
       {convert, inputTIFF(), "-limit", "thread", "1", "-filter", "Lanczos", "-distort", "SRT", "30",
        "+repage", workDir() + "/magick-distort.tif"},
       magickEnv);
}

}  // namespace

BENCHMARK(BM_RotateTent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RotateLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The copies first: the rotations subtract their means.
BENCHMARK(BM_VipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsRotate30)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsAffine30Bicubic)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickRotate30)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickDistort30Lanczos)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
