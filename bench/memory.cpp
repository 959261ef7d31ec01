// Peak memory of load, operate, save on a 4000 × 4000 RGB TIFF, as a
// multiple of the image's bytes (48 MB), for a copy, the 3 × 3 convolution
// and halving with Lanczos 3; each task runs in a fresh process of this
// program (re-started with --peak-child), as the application works: the
// file opened as a layer's bitmap of a document; the convolution run in
// place by its action engine (the bitmap its own source, the rows it
// changes saved to its undo entry, which the history keeps), in one pass
// and in 8 bands, and once with its undo entry kept in memory (no scratch
// file) for comparison; the resize run by its engine; the result saved as a
// TIFF. Counters:
//   peak_x      the child's own high-water mark (VmHWM) over the image's bytes
//   work_x      the same less its resident size before the work
//   base_MB     the child's resident size before the work (code and libraries)
// The peers (`vips copy`, `vips conv`, `vips resize`, `tiffcp`, one thread)
// on the same file give peak_x as their maximum resident size from
// getrusage. A child's figure carries its parent's peak when the parent
// exec's it, so the peers are started by a small intermediate process of
// this program (--peak-run) that answers their figure. The aim is at most
// 2 × the image's bytes (peak_x).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Edge/ConvolutionParameters.h"
#include "Resample/ResampleParameters.h"
#include "engine/core/ActionData.h"
#include "raster/BitmapUndoEntry.h"
#include "platform/UserDefaults.h"
#include "raster/ResamplingKernel.h"
#include "support/BenchImages.h"
#include "support/ModifierBench.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

namespace {

using benchimages::kSide;
constexpr double kImageBytes = double(kSide) * kSide * 3;

// ---- the child: one task, its own figures written to a report file ----

long statusKB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

void resetHighWater() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

std::shared_ptr<EngineData> taskData(const std::string& task) {
  if (task.rfind("convolution3x3", 0) == 0) {
    if (!testsupport::loadBuiltModule("Edge")) return nullptr;
    auto data = ActionData::engineDataForRootName(convolution::rootName);
    convolution::writeDefaults(*data);
    const int weights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        data->setInt(weights[r][c], convolution::matrixKey(convolution::kCentre - 1 + r, convolution::kCentre - 1 + c));
    data->setInt(16, convolution::denominatorKey);
    return data;
  }
  if (task == "halve-lanczos3") {
    if (!testsupport::loadBuiltModule("Resample")) return nullptr;
    UserDefaults::standardUserDefaults().setInteger(ResamplingKernel::kLanczos3, "resampling");
    auto data = EngineData::engineDataForRootName(resample::resize::rootName);
    data->setBool(true, resample::resize::relativeKey);
    data->setBool(true, resample::resize::proportionalKey);
    data->setDouble(0.5, resample::resize::scaleXKey);
    data->setDouble(0.5, resample::resize::scaleYKey);
    return data;
  }
  return nullptr;
}

// Answers the process exit status: 0 when the task ran and the report was written.
int child(const std::string& task, const std::string& in, const std::string& out, const std::string& report) {
  std::shared_ptr<EngineData> data;
  if (task != "copy" && !(data = taskData(task))) return 2;
  if (task == "convolution3x3-memory") BitmapUndoEntry::setSpillThreshold(INT64_MAX);
  const long base = statusKB("VmRSS:");
  resetHighWater();  // a fresh process's mark is its own already; this only drops the start-up
  bool ok = false;
  {
    std::shared_ptr<OBitmap> bitmap = peers::readTIFF(in);
    if (bitmap && !data) {
      ok = peers::writeTIFF(*bitmap, out);
    } else if (bitmap) {
      modifierbench::Bench bench(std::move(bitmap));
      bool written = false;
      const int bands = task == "convolution3x3-bands" ? 8 : 1;
      ok = bench.run(*data, [&](OBitmap& result) { written = peers::writeTIFF(result, out); }, bands) && written;
    }
  }
  const long high = statusKB("VmHWM:");
  std::ofstream(report) << base << " " << high << "\n";
  return ok ? 0 : 1;
}

// Runs the program, answers its exit status and writes its maximum resident kilobytes.
int intermediate(char** args, const std::string& report) {
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args, environ) != 0) return 127;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 127;
  std::ofstream(report) << usage.ru_maxrss << "\n";
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

// ---- the parent: one child per iteration ----

const std::string& inputTIFF() {
  static std::string path = [] {
    std::string p = peers::workDir() + "/memory-input.tif";
    if (peers::workDir().empty() ||
        !peers::writeFile(p, benchimages::sourceBitmap()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0)))
      p.clear();
    return p;
  }();
  return path;
}

// Runs the command once per iteration (through the intermediate when
// `measured`) and answers the first number of its report.
long reported(benchmark::State& state, std::vector<std::string> args, const std::vector<std::string>& env,
              const std::string& report, bool intermediate, long* second = nullptr) {
  if (inputTIFF().empty()) {
    state.SkipWithError("could not write the input TIFF");
    return -1;
  }
  if (intermediate) args.insert(args.begin(), {"/proc/self/exe", "--peak-run", report});
  long first = -1;
  for (auto _ : state) {
    std::filesystem::remove(report);
    if (peers::runChild(args, env, nullptr) != 0) {
      state.SkipWithError((args[intermediate ? 3 : 0] + " failed").c_str());
      return -1;
    }
    long a = -1, b = -1;
    std::ifstream(report) >> a >> b;
    if (a > first) {
      first = a;
      if (second) *second = b;
    }
  }
  return first;
}

void ours(benchmark::State& state, const std::string& task) {
  const std::string report = peers::workDir() + "/report-" + task;
  long high = -1;
  const long base = reported(state,
                             {"/proc/self/exe", "--peak-child", task, inputTIFF(),
                              peers::workDir() + "/memory-" + task + ".tif", report},
                             {}, report, false, &high);
  if (base < 0 || high < 0) return;
  state.counters["base_MB"] = double(base) / 1024;
  state.counters["peak_x"] = double(high) * 1024 / kImageBytes;
  state.counters["work_x"] = double(high - base) * 1024 / kImageBytes;
}

void peakOf(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const long peak = reported(state, args, env, peers::workDir() + "/report-peer", true);
  if (peak > 0) state.counters["peak_x"] = double(peak) * 1024 / kImageBytes;
}

std::string vipsMatrix() {
  const std::string path = peers::workDir() + "/memory-3x3.mat";
  return peers::writeFile(path, std::string("3 3 16 0\n1 2 1\n2 4 2\n1 2 1\n")) ? path : "";
}

const std::string vips = "/usr/bin/vips";
const std::vector<std::string> oneThread{"VIPS_CONCURRENCY=1"};

void BM_PeakCopy(benchmark::State& state) { ours(state, "copy"); }
void BM_PeakConvolution3x3(benchmark::State& state) { ours(state, "convolution3x3"); }
void BM_PeakConvolution3x3Bands(benchmark::State& state) { ours(state, "convolution3x3-bands"); }
void BM_PeakConvolution3x3InMemory(benchmark::State& state) { ours(state, "convolution3x3-memory"); }
void BM_PeakHalveLanczos3(benchmark::State& state) { ours(state, "halve-lanczos3"); }

void BM_PeakVipsCopy(benchmark::State& state) {
  peakOf(state, {vips, "copy", inputTIFF(), peers::workDir() + "/memory-vips.tif"}, oneThread);
}
void BM_PeakTiffcp(benchmark::State& state) {
  peakOf(state, {"/usr/bin/tiffcp", inputTIFF(), peers::workDir() + "/memory-tiffcp.tif"}, {});
}
void BM_PeakVipsConv3x3(benchmark::State& state) {
  peakOf(state,
         {vips, "conv", inputTIFF(), peers::workDir() + "/memory-vips.tif", vipsMatrix(), "--precision", "integer"},
         oneThread);
}
void BM_PeakVipsResizeHalfLanczos3(benchmark::State& state) {
  peakOf(state, {vips, "resize", inputTIFF(), peers::workDir() + "/memory-vips.tif", "0.5", "--kernel", "lanczos3"},
         oneThread);
}

}  // namespace

BENCHMARK(BM_PeakCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakVipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakTiffcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakConvolution3x3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakConvolution3x3Bands)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakConvolution3x3InMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakVipsConv3x3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakHalveLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakVipsResizeHalfLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--peak-child") == 0) return child(argv[2], argv[3], argv[4], argv[5]);
  if (argc >= 4 && std::strcmp(argv[1], "--peak-run") == 0) return intermediate(argv + 3, argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
