// Copying a 4000 × 4000 RGB TIFF (uncompressed) file to file: ours reads
// it as the application opens a file and writes it as the application
// saves one, in the process; beside libvips (`vips copy`, one thread) and
// libtiff's `tiffcp` on the same file, each a whole process, with its
// start-up cost and our time against its own (support/PeerRuns.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/BenchImages.h"
#include "support/PeerRuns.h"

namespace {

using benchimages::kSide;

constexpr const char* kTask = "tiff-copy";

const std::string& inputTIFF() {
  static std::string path = [] {
    std::string p = peers::workDir() + "/copy-input.tif";
    if (peers::workDir().empty() ||
        !peers::writeFile(p, benchimages::sourceBitmap()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0)))
      p.clear();
    return p;
  }();
  return path;
}

void bytesCounter(benchmark::State& state) {
  state.counters["MB/s"] = benchmark::Counter(double(kSide) * kSide * 3 * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_TIFFCopy(benchmark::State& state) {
  const std::string& in = inputTIFF();
  if (in.empty()) {
    state.SkipWithError("could not write the input TIFF");
    return;
  }
  const std::string out = peers::workDir() + "/ours-copy.tif";
  peers::ours(state, kTask, [&] {
    const std::shared_ptr<OBitmap> bitmap = peers::readTIFF(in);
    return bitmap && peers::writeTIFF(*bitmap, out);
  });
  bytesCounter(state);
}

// The same copy written as the peers write, straight into the target with
// no temporary and no flush to the disk: what the save's safety costs.
void BM_TIFFCopyUnsynced(benchmark::State& state) {
  const std::string& in = inputTIFF();
  const std::string out = peers::workDir() + "/ours-unsynced.tif";
  peers::ours(state, "tiff-copy-unsynced", [&] {
    const std::shared_ptr<OBitmap> bitmap = peers::readTIFF(in);
    if (!bitmap) return false;
    const int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = TIFFImageCodec::writeImagesToFile(fd, {bitmap.get()}, NSTIFFCompressionNone, 0);
    return ::close(fd) == 0 && written;
  });
  bytesCounter(state);
}

// Our two halves alone, for where the time goes.
void BM_TIFFRead(benchmark::State& state) {
  const std::string& in = inputTIFF();
  for (auto _ : state) {
    const std::shared_ptr<OBitmap> bitmap = peers::readTIFF(in);
    if (!bitmap) return state.SkipWithError("could not read the input TIFF");
    benchmark::DoNotOptimize(bitmap->planes()[0]);
  }
  bytesCounter(state);
}

void BM_TIFFWrite(benchmark::State& state) {
  const std::string out = peers::workDir() + "/ours-write.tif";
  const auto bitmap = benchimages::sourceBitmap();
  for (auto _ : state)
    if (!peers::writeTIFF(*bitmap, out)) return state.SkipWithError("could not write the TIFF");
  bytesCounter(state);
}

const std::string vips = "/usr/bin/vips";
const std::string tiffcp = "/usr/bin/tiffcp";

void BM_VipsCopy(benchmark::State& state) {
  peers::run(state, vips, {vips, "copy", inputTIFF(), peers::workDir() + "/vips-copy.tif", "--vips-concurrency=1"},
             {"VIPS_CONCURRENCY=1"}, inputTIFF(), kTask);
}

void BM_Tiffcp(benchmark::State& state) {
  peers::run(state, tiffcp, {tiffcp, inputTIFF(), peers::workDir() + "/tiffcp-copy.tif"}, {}, inputTIFF(), kTask);
}

}  // namespace

BENCHMARK(BM_TIFFRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TIFFWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// Ours file to file first: the peers' entries set their times against it.
BENCHMARK(BM_TIFFCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TIFFCopyUnsynced)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Tiffcp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
