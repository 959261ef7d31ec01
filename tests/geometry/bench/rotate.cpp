// The Geometry module's rotation by 30 degrees of a 4000 x 4000 RGB image
// through the whole action pipeline (interpolator, action, compositing at
// intensity 1.0 through compositeRow, no mask, one thread), with the tent
// (bilinear) kernel and the best one (Lanczos 3); beside libvips (`vips
// rotate 30`, bilinear, and `vips affine` with bicubic) and ImageMagick
// (`convert -rotate 30 +repage`, and `-distort SRT 30` with the Lanczos
// filter; +repage drops the offset page that TIFF cannot store) on
// the same TIFF file, everything on one thread.
//
// The in-memory cases time the pipeline alone. The file-to-file cases read
// the TIFF, rotate and write the TIFF in the process: the peers' work,
// which each peer entry sets against its whole process beside its start-up
// cost (support/PeerRuns.h); the peers' output also grows to the turned
// image's bounding box.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/UserDefaults.h"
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

using benchimages::rgbBitmap;
using benchimages::sourceBitmap;

const std::string& inputTIFF();

std::string taskName(int resampling) { return "rotate30-" + std::to_string(resampling); }

// Rotates `src` into `out` by 30 degrees through the action, as the engine runs it.
void rotateOnce(const std::shared_ptr<ActionData>& data, const std::shared_ptr<OBitmap>& src,
                const std::shared_ptr<OBitmap>& out) {
  benchactions::runAction("RotateAction", data, src, out);
}

void rotate(int resampling, benchmark::State& state, bool files) {
  if (!testsupport::loadBuiltModule("Geometry")) {
    state.SkipWithError("Geometry.ovmodule did not load");
    return;
  }
  // The kernel comes from the document preferences.
  UserDefaults::standardUserDefaults().setInteger(resampling, "resampling");
  auto data = ActionData::engineDataForRootName("Rotate");
  data->setDouble(30.0, "Angle");
  data->setBoundsType("Layer");
  if (files) {
    if (inputTIFF().empty()) return state.SkipWithError("could not write the input TIFF");
    const std::string outPath = workDir() + "/ours.tif";
    peers::ours(state, taskName(resampling), [&] {
      std::shared_ptr<OBitmap> src = peers::readTIFF(inputTIFF());
      if (!src) return false;
      std::shared_ptr<OBitmap> out = rgbBitmap();
      rotateOnce(data, src, out);
      return peers::writeTIFF(*out, outPath);
    });
  } else {
    std::shared_ptr<OBitmap> src = sourceBitmap();
    std::shared_ptr<OBitmap> out = rgbBitmap();
    for (auto _ : state) {
      rotateOnce(data, src, out);
      benchmark::DoNotOptimize(out->planes()[0]);
    }
  }
  UserDefaults::standardUserDefaults().setInteger(0, "resampling");
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_RotateTent(benchmark::State& state) { rotate(1, state, false); }
void BM_RotateLanczos3(benchmark::State& state) { rotate(6, state, false); }
void BM_RotateTentFileToFile(benchmark::State& state) { rotate(1, state, true); }
void BM_RotateLanczos3FileToFile(benchmark::State& state) { rotate(6, state, true); }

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

void peer(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, int resampling) {
  peers::run(state, program, args, env, inputTIFF(), taskName(resampling));
}

const std::string vips = "/usr/bin/vips";
// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
const std::string convert = "/usr/bin/convert";
const std::vector<std::string> vipsEnv{"VIPS_CONCURRENCY=1"};
const std::vector<std::string> magickEnv{"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};

void BM_VipsRotate30(benchmark::State& state) {
  peer(state, vips, {vips, "rotate", inputTIFF(), workDir() + "/vips-rotate.tif", "30", "--vips-concurrency=1"},
       vipsEnv, 1);
}
void BM_VipsAffine30Bicubic(benchmark::State& state) {
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const std::string matrix = std::to_string(c) + " " + std::to_string(-s) + " " + std::to_string(s) + " " +
                             std::to_string(c);
  peer(state, vips,
       {vips, "affine", inputTIFF(), workDir() + "/vips-affine.tif", matrix, "--interpolate", "bicubic",
        "--vips-concurrency=1"},
       vipsEnv, 6);
}
void BM_ImageMagickRotate30(benchmark::State& state) {
  peer(state, convert,
       {convert, inputTIFF(), "-limit", "thread", "1", "-rotate", "30", "+repage",
        workDir() + "/magick-rotate.tif"}, magickEnv, 1);
}
void BM_ImageMagickDistort30Lanczos(benchmark::State& state) {
  peer(state, convert,
       {convert, inputTIFF(), "-limit", "thread", "1", "-filter", "Lanczos", "-distort", "SRT", "30",
        "+repage", workDir() + "/magick-distort.tif"},
       magickEnv, 6);
}

}  // namespace

BENCHMARK(BM_RotateTent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RotateLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// Ours file to file first: the peers' entries set their times against it.
BENCHMARK(BM_RotateTentFileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RotateLanczos3FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsRotate30)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsAffine30Bicubic)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickRotate30)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickDistort30Lanczos)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
