// The Correction module's operations over a 4000 x 4000 RGB image on one
// thread: brightness and contrast, a curve, levels, equalization, hue shift
// and saturation, each in memory (the action over a bitmap in place, as the
// engine runs it, beside memcpy of the same bytes) and file to file (an
// uncompressed TIFF read, corrected and written), beside libvips (`linear`,
// `maplut`, `hist_equal`, and hue and saturation through its HSV space) and
// ImageMagick (`-brightness-contrast`, `-clut`, `-level`, `-equalize`,
// `-modulate`) on the same TIFF in the same run.
//
// The peers run as child processes, so their times include starting up and
// the file I/O; each also runs a plain copy of the file (Copy entries), and
// peer_minus_copy_ms estimates the operation alone. peer_cpu_s is the
// child's own processor time. "pixels" is pixels per second; "bytes" of the
// memcpy entry is bytes per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Correction/CorrectionParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/HVLinearSpline.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/PropertyList.h"
#include "raster/OBitmap.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

extern char** environ;

namespace {

using peers::workDir;
using peers::writeFile;

constexpr int kSide = 4000;
constexpr double kPixels = double(kSide) * kSide;

bool moduleLoaded() {
  static const bool loaded = testsupport::loadBuiltModule("Correction");
  return loaded;
}

// Gradients and noise, opaque RGB, with room at both ends for levels.
std::shared_ptr<OBitmap> makeSource() {
  auto bm = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 3, false, false, NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(kSide);
  uint32_t noise = 777;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = int(noise >> 27);
      row[size_t(x)] = {uint8_t(20 + x * 200 / kSide + n), uint8_t(30 + y * 180 / kSide + n),
                        uint8_t(40 + ((x ^ y) & 127) + n), 255};
    }
    bm->putRGBAPixel(row.data(), 0, y, kSide);
  }
  return bm;
}

const std::shared_ptr<OBitmap>& source() {
  static const std::shared_ptr<OBitmap> b = makeSource();
  return b;
}

PlistValue bendCurve() {
  HVLinearSpline s(2);
  const double points[3][2] = {{0, 0}, {0.5, 0.75}, {1, 1}};
  for (const double* p : points) s.addSample(p);
  return s.parameterDictionary();
}

// The operations, with settings close to the peers' below.
std::shared_ptr<ActionData> dataFor(const std::string& op) {
  if (op == "Brightness") {
    auto d = ActionData::engineDataForRootName(brightness::rootName);
    d->setDouble(0.1, brightness::brightnessKey);
    d->setDouble(0.3, brightness::contrastKey);
    return d;
  }
  if (op == "Curve") {
    auto d = ActionData::engineDataForRootName(curves::curveRootName);
    d->setObject(bendCurve(), curves::curveKey);
    return d;
  }
  if (op == "Levels") return ActionData::engineDataForRootName(histogram::rootName);
  if (op == "Equalize") return ActionData::engineDataForRootName(equalization::rootName);
  if (op == "HueShift") {
    auto d = ActionData::engineDataForRootName(hueshift::rootName);
    d->setDouble(120, hueshift::hueShiftKey);
    return d;
  }
  auto d = ActionData::engineDataForRootName(saturation::rootName);
  d->setDouble(0.25, saturation::saturationKey);  // factor 1.5625
  return d;
}

// One run over the bitmap in place, on this thread.
void correct(const std::shared_ptr<ActionData>& data, const std::shared_ptr<OBitmap>& bitmap) {
  auto action = ClassRegistry::shared().create<Action>(data->module().value_or("") + "Action");
  action->initWithEngineData(data);
  // The layer, as the engine gives it: levels and equalization count its bitmap.
  action->setLayer(Layer::initWithBitmap(bitmap, nullptr));
  action->setSource(bitmap);
  action->setDestination(bitmap);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = 0; y < kSide; ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
}

void pixelsPerSecond(benchmark::State& state) {
  state.counters["pixels"] = benchmark::Counter(kPixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state) {
  const size_t n = size_t(source()->bytesPerRow()) * kSide;
  std::vector<unsigned char> to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), source()->bitmapData(), n);
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
  pixelsPerSecond(state);
}

void inMemory(benchmark::State& state, const std::string& op) {
  if (!moduleLoaded()) return state.SkipWithError("the Correction module did not load");
  auto data = dataFor(op);
  auto bitmap = std::make_shared<OBitmap>(*source());
  for (auto _ : state) {
    correct(data, bitmap);
    benchmark::ClobberMemory();
  }
  pixelsPerSecond(state);
}

// ---- file to file ----

const std::string& inputTIFF() {
  static std::string path = [] {
    std::string p = workDir() + "/input.tif";
    if (workDir().empty() || !writeFile(p, source()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0)))
      p.clear();
    return p;
  }();
  return path;
}

void fileToFile(benchmark::State& state, const std::string& op) {
  if (!moduleLoaded()) return state.SkipWithError("the Correction module did not load");
  if (inputTIFF().empty()) return state.SkipWithError("could not write the input TIFF");
  auto data = dataFor(op);
  const std::string out = workDir() + "/ours.tif";
  for (auto _ : state) {
    auto bitmap = OBitmap::imageRepWithContentsOfFile(inputTIFF());
    if (!bitmap) return state.SkipWithError("could not read the input TIFF");
    correct(data, bitmap);
    if (!writeFile(out, bitmap->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0)))
      return state.SkipWithError("could not write the result");
  }
  pixelsPerSecond(state);
}

// ---- the peers ----

const std::string vips = "/usr/bin/vips";
// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
const std::string convert = "/usr/bin/convert";
const std::vector<std::string> vipsEnv{"VIPS_CONCURRENCY=1"};
const std::vector<std::string> magickEnv{"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};

std::map<std::string, double>& copyMeans() {
  static std::map<std::string, double> means;
  return means;
}

void noteMean(benchmark::State& state, const std::string& program, double mean, bool lessCopy) {
  if (mean < 0) return;
  if (!lessCopy)
    copyMeans()[program] = mean;
  else if (auto it = copyMeans().find(program); it != copyMeans().end())
    state.counters["peer_minus_copy_ms"] = mean - it->second;
}

void peer(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, bool lessCopy = true) {
  noteMean(state, program, peers::run(state, program, args, env, inputTIFF()), lessCopy);
}

// Several commands an iteration (vips runs one operation a process).
void peerChain(benchmark::State& state, const std::vector<std::vector<std::string>>& commands) {
  if (access(vips.c_str(), X_OK) != 0 || inputTIFF().empty()) return state.SkipWithError("vips or the input is missing");
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& c : commands)
      if (peers::runChild(c, vipsEnv, &cpu) != 0) return state.SkipWithError("vips failed");
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double n = double(state.iterations());
  state.counters["peer_cpu_s"] = cpu / n;
  noteMean(state, vips, wall / n, true);
}

// The curve as a 256-entry lookup table image for vips and ImageMagick.
const std::string& curveLUT() {
  static const std::string path = [] {
    std::string p = workDir() + "/curve.pgm";
    std::string bytes = "P5 256 1 255\n";
    for (int i = 0; i < 256; ++i) {
      const double x = i / 255.0, y = x <= 0.5 ? 1.5 * x : 0.75 + 0.5 * (x - 0.5);
      bytes += char(int(y * 255 + 0.5));
    }
    return writeFile(p, bytes) ? p : std::string();
  }();
  return path;
}

std::string scratch(const char* name) { return workDir() + "/" + name; }

void BM_VipsCopy(benchmark::State& s) {
  peer(s, vips, {vips, "copy", inputTIFF(), scratch("vips-copy.tif"), "--vips-concurrency=1"}, vipsEnv, false);
}
void BM_VipsLinear(benchmark::State& s) {
  // "--" ends the options, so the negative offset is an argument.
  peer(s, vips, {vips, "linear", "--uchar", "--vips-concurrency=1", "--", inputTIFF(), scratch("vips.tif"), "1.43", "-51"},
       vipsEnv);
}
void BM_VipsMaplut(benchmark::State& s) {
  peer(s, vips, {vips, "maplut", inputTIFF(), scratch("vips.tif"), curveLUT(), "--vips-concurrency=1"}, vipsEnv);
}
void BM_VipsHistEqual(benchmark::State& s) {
  peer(s, vips, {vips, "hist_equal", inputTIFF(), scratch("vips.tif"), "--vips-concurrency=1"}, vipsEnv);
}
// Into HSV, one band scaled or offset, and back: hue turns by a third.
void vipsHSV(benchmark::State& s, const char* a, const char* b) {
  const std::string hsv = scratch("hsv.v"), moved = scratch("moved.v");
  peerChain(s, {{vips, "sRGB2HSV", inputTIFF(), hsv, "--vips-concurrency=1"},
                {vips, "linear", hsv, moved, a, b, "--uchar", "--vips-concurrency=1"},
                {vips, "HSV2sRGB", moved, scratch("vips.tif"), "--vips-concurrency=1"}});
}
void BM_VipsHueShift(benchmark::State& s) { vipsHSV(s, "1 1 1", "85 0 0"); }
void BM_VipsSaturation(benchmark::State& s) { vipsHSV(s, "1 1.5625 1", "0 0 0"); }

void magick(benchmark::State& s, std::vector<std::string> operation, bool lessCopy = true) {
  std::vector<std::string> args{convert, inputTIFF(), "-limit", "thread", "1"};
  args.insert(args.end(), operation.begin(), operation.end());
  args.push_back(scratch("magick.tif"));
  peer(s, convert, args, magickEnv, lessCopy);
}
void BM_ImageMagickCopy(benchmark::State& s) { magick(s, {}, false); }
void BM_ImageMagickBrightnessContrast(benchmark::State& s) { magick(s, {"-brightness-contrast", "10x30"}); }
void BM_ImageMagickClut(benchmark::State& s) { magick(s, {curveLUT(), "-clut"}); }
void BM_ImageMagickLevel(benchmark::State& s) { magick(s, {"-level", "10%,90%"}); }
void BM_ImageMagickEqualize(benchmark::State& s) { magick(s, {"-equalize"}); }
void BM_ImageMagickModulateHue(benchmark::State& s) { magick(s, {"-modulate", "100,100,166.667"}); }
void BM_ImageMagickModulateSaturation(benchmark::State& s) { magick(s, {"-modulate", "100,156"}); }

}  // namespace

#define OUR(op)                                                                                          \
  BENCHMARK_CAPTURE(inMemory, op, #op)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);     \
  BENCHMARK_CAPTURE(fileToFile, op, #op)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
#define PEER(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
OUR(Brightness)
OUR(Curve)
OUR(Levels)
OUR(Equalize)
OUR(HueShift)
OUR(Saturation)
PEER(BM_VipsCopy)
PEER(BM_VipsLinear)
PEER(BM_VipsMaplut)
PEER(BM_VipsHistEqual)
PEER(BM_VipsHueShift)
PEER(BM_VipsSaturation)
PEER(BM_ImageMagickCopy)
PEER(BM_ImageMagickBrightnessContrast)
PEER(BM_ImageMagickClut)
PEER(BM_ImageMagickLevel)
PEER(BM_ImageMagickEqualize)
PEER(BM_ImageMagickModulateHue)
PEER(BM_ImageMagickModulateSaturation)
