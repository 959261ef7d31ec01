// The neighbourhood filters users feel most, over a 4000 x 4000 RGB image
// through the whole action pipeline (row cache, action, compositing at
// intensity 1.0 through compositeRow, no mask, one thread), each beside
// libvips and ImageMagick doing the same on the same TIFF file in the same
// run, every program on one thread:
//   Gaussian blur σ = 3 px   vips gaussblur 3        -blur 0x3, -gaussian-blur 0x3
//   box blur 9 x 9           vips conv (9 x 9 ones)  -morphology Convolve Square:4
//   median 5 x 5             vips rank 5 5 12        -statistic median 5x5
//   dilation 3 x 3           vips morph (3 x 3)      -morphology Dilate Square:1
//   sharpen (defaults)       vips sharpen            -unsharp 0x1
// The in-memory cases time the pipeline alone. The file-to-file cases read
// the TIFF, filter and write the TIFF in the process: the peers' work,
// which each peer entry sets against its whole process beside its start-up
// cost (support/PeerRuns.h).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "support/ActionRun.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

extern char** environ;

namespace {

constexpr int kSide = 4000;

std::shared_ptr<OBitmap> blankRGB() {
  return HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 3, false, false, NSDeviceRGBColorSpace);
}

// Smooth ramps with noise and edges: every filter has work everywhere.
const std::shared_ptr<OBitmap>& image() {
  static const std::shared_ptr<OBitmap> b = [] {
    auto bm = blankRGB();
    std::vector<RGBAPixel> row(kSide);
    uint32_t seed = 99;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int jitter = int(seed >> 27);
        row[size_t(x)] = {uint8_t((x / 16 + jitter) & 255), uint8_t(((x + y) / 40) * 37 & 255),
                          uint8_t((y * 255 / kSide) ^ (jitter << 2)), 255};
      }
      bm->putRGBAPixel(row.data(), 0, y, kSide);
    }
    return bm;
  }();
  return b;
}

bool modulesLoaded() { return testsupport::loadBuiltModule("Smooth") && testsupport::loadBuiltModule("Edge"); }

using Settings = std::map<std::string, PlistValue>;

const std::string& inputTIFF();

void runOnce(const std::string& root, const std::shared_ptr<ActionData>& data, const std::shared_ptr<OBitmap>& src,
             const std::shared_ptr<OBitmap>& out) {
  benchactions::runAction(root + "Action", data, src, out);
}

// In memory, or file to file (`files`) under the root's name for the peers.
void ours(benchmark::State& state, const std::string& root, const Settings& settings, bool files = false) {
  if (!modulesLoaded()) {
    state.SkipWithError("the Smooth and Edge modules did not load");
    return;
  }
  auto data = ActionData::engineDataForRootName(root);
  for (const auto& [key, value] : settings) data->setObject(value, key);
  if (files) {
    if (inputTIFF().empty()) return state.SkipWithError("could not write the input TIFF");
    const std::string outPath = peers::workDir() + "/ours.tif";
    peers::ours(state, root, [&] {
      std::shared_ptr<OBitmap> src = peers::readTIFF(inputTIFF());
      if (!src) return false;
      auto out = blankRGB();
      runOnce(root, data, src, out);
      return peers::writeTIFF(*out, outPath);
    });
  } else {
    const std::shared_ptr<OBitmap>& src = image();
    auto out = blankRGB();
    for (auto _ : state) {
      runOnce(root, data, src, out);
      benchmark::DoNotOptimize(out->planes()[0]);
    }
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

PlistValue text(const char* s) { return PlistValue(std::string(s)); }

void BM_GaussianBlur3(benchmark::State& s) { ours(s, "GaussianBlur", {{"StandardDeviation", text("3.0")}}); }
void BM_BoxBlur9x9(benchmark::State& s) { ours(s, "BoxBlur", {{"Width", text("9 pixels")}, {"Height", text("9 pixels")}}); }
void BM_Median5x5(benchmark::State& s) { ours(s, "Median", {{"Width", text("5 pixels")}, {"Height", text("5 pixels")}}); }
void BM_Dilation3x3(benchmark::State& s) {
  ours(s, "Dilation", {{"Width", text("3 pixels")}, {"Height", text("3 pixels")}, {"ShapeType", text("0")}});
}
void BM_Sharpen(benchmark::State& s) { ours(s, "Sharp", {}); }
void BM_GaussianBlur3FileToFile(benchmark::State& s) {
  ours(s, "GaussianBlur", {{"StandardDeviation", text("3.0")}}, true);
}
void BM_BoxBlur9x9FileToFile(benchmark::State& s) {
  ours(s, "BoxBlur", {{"Width", text("9 pixels")}, {"Height", text("9 pixels")}}, true);
}
void BM_Median5x5FileToFile(benchmark::State& s) {
  ours(s, "Median", {{"Width", text("5 pixels")}, {"Height", text("5 pixels")}}, true);
}
void BM_Dilation3x3FileToFile(benchmark::State& s) {
  ours(s, "Dilation", {{"Width", text("3 pixels")}, {"Height", text("3 pixels")}, {"ShapeType", text("0")}}, true);
}
void BM_SharpenFileToFile(benchmark::State& s) { ours(s, "Sharp", {}, true); }

// ---- the peers ----

const std::string& inputTIFF() {
  static const std::string path = [] {
    std::string p = peers::workDir() + "/input.tif";
    if (peers::workDir().empty() ||
        !peers::writeFile(p, image()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0)))
      p.clear();
    return p;
  }();
  return path;
}

std::string matrixFile(const std::string& name, int side, int value, int scale) {
  std::string t = std::to_string(side) + " " + std::to_string(side) + " " + std::to_string(scale) + " 0\n";
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) t += std::to_string(value) + " ";
    t += "\n";
  }
  const std::string path = peers::workDir() + "/" + name + ".mat";
  return peers::writeFile(path, t) ? path : "";
}

const std::string vips = "/usr/bin/vips";
const std::string convert = "/usr/bin/convert";
const std::vector<std::string> vipsEnv{"VIPS_CONCURRENCY=1"};
const std::vector<std::string> magickEnv{"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};

// `task`: the root of our operation doing the same.
void peer(benchmark::State& state, const std::string& program, std::vector<std::string> args,
          const std::string& task) {
  peers::run(state, program, args, program == vips ? vipsEnv : magickEnv, inputTIFF(), task);
}

std::string out(const char* name) { return peers::workDir() + "/" + name + ".tif"; }

void vipsRun(benchmark::State& s, const std::string& task, std::vector<std::string> op) {
  std::vector<std::string> args{vips, op[0], inputTIFF(), out("vips")};
  args.insert(args.end(), op.begin() + 1, op.end());
  args.push_back("--vips-concurrency=1");
  peer(s, vips, args, task);
}

void magickRun(benchmark::State& s, const std::string& task, std::vector<std::string> op) {
  std::vector<std::string> args{convert, inputTIFF(), "-limit", "thread", "1"};
  args.insert(args.end(), op.begin(), op.end());
  args.push_back(out("magick"));
  peer(s, convert, args, task);
}

void BM_VipsGaussblur3(benchmark::State& s) { vipsRun(s, "GaussianBlur", {"gaussblur", "3"}); }
void BM_VipsConvBox9x9(benchmark::State& s) {
  vipsRun(s, "BoxBlur", {"conv", matrixFile("box9", 9, 1, 81), "--precision", "integer"});
}
void BM_VipsRank5x5(benchmark::State& s) { vipsRun(s, "Median", {"rank", "5", "5", "12"}); }
void BM_VipsMorphDilate3x3(benchmark::State& s) {
  vipsRun(s, "Dilation", {"morph", matrixFile("square3", 3, 255, 1), "dilate"});
}
void BM_VipsSharpen(benchmark::State& s) { vipsRun(s, "Sharp", {"sharpen"}); }

void BM_ImageMagickBlur3(benchmark::State& s) { magickRun(s, "GaussianBlur", {"-blur", "0x3"}); }
void BM_ImageMagickGaussianBlur3(benchmark::State& s) { magickRun(s, "GaussianBlur", {"-gaussian-blur", "0x3"}); }
void BM_ImageMagickBox9x9(benchmark::State& s) {
  magickRun(s, "BoxBlur", {"-define", "convolve:scale=!", "-morphology", "Convolve", "Square:4"});
}
void BM_ImageMagickMedian5x5(benchmark::State& s) { magickRun(s, "Median", {"-statistic", "median", "5x5"}); }
void BM_ImageMagickDilate3x3(benchmark::State& s) { magickRun(s, "Dilation", {"-morphology", "Dilate", "Square:1"}); }
void BM_ImageMagickUnsharp(benchmark::State& s) { magickRun(s, "Sharp", {"-unsharp", "0x1"}); }

}  // namespace

#define OURS(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
#define PEER(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
OURS(BM_GaussianBlur3);
OURS(BM_BoxBlur9x9);
OURS(BM_Median5x5);
OURS(BM_Dilation3x3);
OURS(BM_Sharpen);
// Ours file to file first: the peers' entries set their times against it.
OURS(BM_GaussianBlur3FileToFile);
OURS(BM_BoxBlur9x9FileToFile);
OURS(BM_Median5x5FileToFile);
OURS(BM_Dilation3x3FileToFile);
OURS(BM_SharpenFileToFile);
PEER(BM_VipsGaussblur3);
PEER(BM_VipsConvBox9x9);
PEER(BM_VipsRank5x5);
PEER(BM_VipsMorphDilate3x3);
PEER(BM_VipsSharpen);
PEER(BM_ImageMagickBlur3);
PEER(BM_ImageMagickGaussianBlur3);
PEER(BM_ImageMagickBox9x9);
PEER(BM_ImageMagickMedian5x5);
PEER(BM_ImageMagickDilate3x3);
PEER(BM_ImageMagickUnsharp);
