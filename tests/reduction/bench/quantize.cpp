// Median cut to 256 colours of a 4000 x 4000 RGB layer, one thread, through
// the modifier's own hooks, beside ImageMagick (`convert -colors 256`,
// without dithering, as ours) on the same TIFF; libvips has no quantizer of
// its own apart from its palette PNG writer, which is run too
// (`vips pngsave --palette --colours 256 --dither 0`, PNG encoding included).
// The peers are child processes, so their time includes starting up and the
// file reading and writing; the file-to-file case of ours reads and writes
// TIFF too. peer_cpu_s is the child's processor time.
#include <benchmark/benchmark.h>

#include "Reduction/ReductionParameters.h"
#include "support/ModifierBench.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"

extern char** environ;

namespace {

using namespace modifierbench;

const std::string& inputTIFF() {
  static std::string path = [] {
    std::string p = peers::workDir() + "/quantize-input.tif";
    if (!peers::writeFile(p, photo()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0))) p.clear();
    return p;
  }();
  return path;
}

void quantize(benchmark::State& state, bool files) {
  if (!testsupport::loadBuiltModule("Reduction")) {
    state.SkipWithError("Reduction.ovmodule did not load");
    return;
  }
  auto data = EngineData::engineDataForRootName(reduction::quantize::rootName);
  data->setInt(256, reduction::colorCountKey);
  const std::string out = peers::workDir() + "/ours.tif";
  for (auto _ : state) {
    std::shared_ptr<OBitmap> source = files ? HVBitmap::imageRepWithContentsOfFile<OBitmap>(inputTIFF()) : photo();
    if (!source) {
      state.SkipWithError("could not read the input TIFF");
      return;
    }
    Bench bench(source);
    bool written = true;
    const bool ran = bench.run(*data, [&](OBitmap& result) {
      if (files) written = peers::writeFile(out, result.TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0));
    });
    if (!ran || !written) {
      state.SkipWithError("the quantize did not run");
      return;
    }
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_QuantizeMedianCut256(benchmark::State& state) { quantize(state, false); }
void BM_QuantizeMedianCut256FileToFile(benchmark::State& state) { quantize(state, true); }

const std::string vips = "/usr/bin/vips";
// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
const std::string convert = "/usr/bin/convert";
const std::vector<std::string> oneThread = {"VIPS_CONCURRENCY=1", "MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};

void BM_ImageMagickColors256(benchmark::State& state) {
  peers::run(state, convert, {convert, inputTIFF(), "+dither", "-colors", "256", peers::workDir() + "/magick.tif"},
             oneThread, inputTIFF());
}
void BM_VipsPalettePng256(benchmark::State& state) {
  peers::run(state, vips,
             {vips, "pngsave", inputTIFF(), peers::workDir() + "/vips.png", "--palette", "--colours", "256", "--dither",
              "0"},
             oneThread, inputTIFF());
}

}  // namespace

BENCHMARK(BM_QuantizeMedianCut256)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_QuantizeMedianCut256FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickColors256)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsPalettePng256)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
