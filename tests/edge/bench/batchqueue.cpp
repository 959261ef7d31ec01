// A batch of 32 files of 2000 x 2000 RGB, each given Edge's 3 x 3 binomial
// convolution and saved as TIFF with LZW: through queue documents, the
// document manager's save job and the scheduler's batch queue, one document
// at a time as the application runs a batch; beside libvips (one `vips
// conv` per file, VIPS_CONCURRENCY=1) and ImageMagick (one `mogrify` over
// all the files, one thread) on the same files and kernel. Every figure is
// wall-clock time with reading and writing the files; files_per_s is the
// one to compare.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Edge/ConvolutionParameters.h"
#include "app/documents/DocMgr.h"
#include "app/io/SaveParameters.h"
#include "document/documents/QueueDocument.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/Scheduler.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

// Times the same batch of files through the application's own queue and through two command-line
// tools. The source files are written once and shared; each iteration then empties an output
// folder with the clock stopped and processes all the files with it running. The queue benchmarks
// hand documents to the scheduler and keep the event loop turning until it is idle, while the
// other two wait for child processes. A missing tool, module or source file skips the benchmark
// with a message.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using peers::workDir;

constexpr int kFiles = 32;
constexpr int kSide = 2000;
// The weights add up to 16, the denominator, so flat areas keep their brightness.
const std::vector<int> kKernel{1, 2, 1, 2, 4, 2, 1, 2, 1};
constexpr int kDenominator = 16;

// QApplication keeps references to argc and argv, so both are static and outlive it. The platform
// is set before construction, when Qt reads it, and the 0 leaves a value already in the
// environment alone. The object is never deleted, which avoids tearing Qt down during static
// destruction.
QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_batchqueue";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Gradients, stripes and noise, opaque RGB, a little different per file.
std::shared_ptr<OBitmap> sourceBitmap(int seed) {
  auto bitmap = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 3, false, false,
                                                            NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(kSide);
  uint32_t noise = 12345u + uint32_t(seed);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // The top five bits give noise of 0 … 31.
      const int n = static_cast<int>(noise >> 27);
      // The mask lets red wrap round: at the right end 254 + 31 + 31 = 316 becomes 60. The seed
      // shifts red and the noise, so no two files are alike.
      row[size_t(x)] = {static_cast<uint8_t>((x * 255 / kSide + n + seed) & 255),
                        static_cast<uint8_t>(std::min(255, y * 190 / kSide + ((x / 3 + y / 5) & 1) * 60)),
                        static_cast<uint8_t>((x ^ y) & 255), 255};
    }
    bitmap->putRGBAPixel(row.data(), 0, y, kSide);
  }
  return bitmap;
}

// The sources, uncompressed TIFF, written once into a folder of their own.
const std::vector<std::string>& sources() {
  // Runs at the first call and keeps its result for the whole process. One failed write gives an
  // empty list, which the benchmarks test for before they start; a folder that could not be made
  // shows up the same way.
  static std::vector<std::string> paths = [] {
    std::vector<std::string> written;
    const std::string folder = workDir() + "/sources";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = folder + "/file" + std::to_string(i) + ".tif";
      if (!peers::writeFile(path, sourceBitmap(i)->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0)))
        return std::vector<std::string>{};
      written.push_back(path);
    }
    return written;
  }();
  return paths;
}

// An empty output folder for one run.
std::string freshFolder(const std::string& name) {
  // Removing the old folder keeps files of an earlier iteration from being counted as written by
  // this one.
  const std::string folder = workDir() + "/" + name;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder, ignored);
  return folder;
}

std::shared_ptr<ActionData> convolutionData() {
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  convolution::writeDefaults(*data);
  data->setInt(0, convolution::matrixKey(convolution::kCentre, convolution::kCentre));
  // The 3 × 3 weights sit in the middle of the larger matrix: r = c = 1 lands on kCentre, which
  // receives 4.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      data->setInt(kKernel[size_t(r * 3 + c)], convolution::matrixKey(convolution::kCentre - 1 + r, convolution::kCentre - 1 + c));
  data->setInt(kDenominator, convolution::denominatorKey);
  data->setTitle("Convolution");
  return data;
}

// What the batch save panel gives for TIFF with LZW into the folder.
PlistValue tiffLZWInto(const std::string& folder) {
  using namespace SaveParameters;
  PlistValue info;
  info.setObjectForKey(formatNameKey, "TIFF");
  info.setObjectForKey(outputFileExtensionKey, "tiff");
  info.setObjectForKey(compressionKey, number(1));
  info.setObjectForKey(saveModeKey, number(1));
  info.setObjectForKey(outputFileDirectoryKey, folder);
  info.setObjectForKey(takeNameKey, number(1));
  info.setObjectForKey(failsSilentlyKey, number(1));
  info.setObjectForKey(doBackupKey, number(0));
  return info;
}

bool batchDone() {
  // All three must hold, because a document that has left the queue may still be running.
  Scheduler& scheduler = Scheduler::sharedInstance();
  return scheduler.queuedDocuments().empty() && scheduler.runningDocuments().empty() && !scheduler.isBusy();
}

// With convolve false, only reading and saving: what the operation adds is the difference.
void batchQueue(benchmark::State& state, bool convolve) {
  // A QApplication has to exist before the documents and the event loop below are used.
  application();
  if (!testsupport::loadBuiltModule("Edge")) return state.SkipWithError("Edge.ovmodule did not load");
  if (sources().empty()) return state.SkipWithError("could not write the sources");
  DocMgr manager;  // the save job's maker; no panel is needed
  const auto data = convolutionData();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string out = freshFolder("ours");
    state.ResumeTiming();
    const PlistValue info = tiffLZWInto(out);
    for (const std::string& path : sources()) {
      auto document = QueueDocument::initByReferencingFile(path);
      // The operation is added before the save job, so that what is saved is the convolved image.
      // Each document gets its own copy of the data.
      if (convolve) document->addEngineData(data->copy());
      manager.addSaveEngineToDocument(document, info);
      document->launchBatch();
    }
    // Documents are launched without waiting for them. Each turn runs the event loop for about a
    // millisecond, so that work posted to this thread can go on, and then asks again; this adds at
    // most a little to the time of a whole batch.
    while (!batchDone()) {
      QEventLoop loop;
      QTimer::singleShot(1, &loop, &QEventLoop::quit);
      loop.exec();
    }
    state.PauseTiming();
    // Counting the files is what reveals a failed save, as nothing returned by the launch is
    // looked at. It happens with the clock stopped.
    int written = 0;
    for (const auto& entry : fs::directory_iterator(out)) written += entry.is_regular_file() ? 1 : 0;
    if (written != kFiles) state.SkipWithError("not every file was written");
    state.ResumeTiming();
  }
  // kIsRate divides by the measured time: two iterations give 64 files over their total wall-clock
  // time.
  state.counters["files_per_s"] = benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BatchQueue(benchmark::State& state) { batchQueue(state, true); }
void BM_BatchQueueSaveOnly(benchmark::State& state) { batchQueue(state, false); }

const std::string vips = "/usr/bin/vips";
const std::string mogrify = "/usr/bin/mogrify";

std::string vipsMatrix() {
  const std::string path = workDir() + "/binomial.mat";
  // The header gives width, height, scale and offset, here "3 3 16 0", followed by the rows. If
  // the file cannot be written, the path is empty.
  std::string text = "3 3 " + std::to_string(kDenominator) + " 0\n";
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) text += std::to_string(kKernel[size_t(r * 3 + c)]) + " ";
    text += "\n";
  }
  return peers::writeFile(path, text) ? path : "";
}

void BM_VipsPerFile(benchmark::State& state) {
  if (access(vips.c_str(), X_OK) != 0) return state.SkipWithError("vips is missing: install it to compare");
  if (sources().empty()) return state.SkipWithError("could not write the sources");
  const std::string matrix = vipsMatrix();
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string out = freshFolder("vips");
    state.ResumeTiming();
    for (const std::string& path : sources()) {
      // vips takes save options in brackets after the file name, so the compression travels with
      // the target path.
      const std::string target = out + "/" + fs::path(path).stem().string() + ".tiff[compression=lzw]";
      if (peers::runChild({vips, "conv", path, target, matrix, "--precision", "integer", "--vips-concurrency=1"},
                          {"VIPS_CONCURRENCY=1"}, &cpu) != 0)
        return state.SkipWithError("vips failed");
    }
  }
  state.counters["peer_cpu_s"] = cpu / double(state.iterations());
  state.counters["files_per_s"] = benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ImageMagickMogrify(benchmark::State& state) {
  if (access(mogrify.c_str(), X_OK) != 0) return state.SkipWithError("mogrify is missing: install it to compare");
  if (sources().empty()) return state.SkipWithError("could not write the sources");
  std::string kernel = "3x3:";
  // Builds "3x3:1,2,1,2,4,2,1,2,1", ImageMagick's form for a kernel given by size and values.
  for (size_t i = 0; i < kKernel.size(); ++i) kernel += (i ? "," : "") + std::to_string(kKernel[i]);
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string out = freshFolder("magick");
    state.ResumeTiming();
    // No denominator is passed, so "convolve:scale=!" has to normalise the kernel; without it the
    // weights would brighten the image sixteenfold. -path sends the results to the output folder
    // and not beside the sources. One process handles the whole list, so its start-up is paid
    // once, unlike the vips run.
    std::vector<std::string> args{mogrify, "-limit", "thread", "1", "-path", out, "-format", "tiff",
                                  "-define", "convolve:scale=!", "-morphology", "Convolve", kernel,
                                  "-compress", "LZW"};
    for (const std::string& path : sources()) args.push_back(path);
    if (peers::runChild(args, {"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"}, &cpu) != 0)
      return state.SkipWithError("mogrify failed");
  }
  state.counters["peer_cpu_s"] = cpu / double(state.iterations());
  state.counters["files_per_s"] = benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// Real time is needed because work done in child processes or other threads does not count towards
// this thread's CPU time. The fixed two iterations keep the library from choosing its own number
// for such long runs.
BENCHMARK(BM_BatchQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_BatchQueueSaveOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_VipsPerFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImageMagickMogrify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
