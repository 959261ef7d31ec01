// Halving a 4000 x 4000 RGBA image with the Lanczos 3 kernel through
// PixelInterpolation, beside libvips (`vips resize 0.5 --kernel lanczos3`)
// and ImageMagick (`convert -filter Lanczos -resize 50%`) on the same TIFF
// file, everything on one thread. The peers run as child processes; our
// file-to-file case does the same reading and writing in the process, and
// each peer entry reports its start-up cost and our time against its own
// (support/PeerRuns.h). All times are wall-clock.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "raster/PixelInterpolation.h"
#include "support/PeerRuns.h"

extern char** environ;

namespace {

using peers::workDir;

constexpr int kSide = 4000;
constexpr int kHalf = kSide / 2;

// Smooth gradients, fine stripes that the filter must remove, some noise,
// and a band of partial transparency.
std::shared_ptr<OBitmap> sourceBitmap() {
  static std::shared_ptr<OBitmap> b = [] {
    auto bm =
        HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 4, true, false, NSDeviceRGBColorSpace);
    std::vector<RGBAPixel> row(kSide);
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const int n = static_cast<int>(noise >> 28);
        const int stripes = ((x / 3 + y / 5) & 1) * 60;
        row[static_cast<size_t>(x)] = {static_cast<uint8_t>((x * 255 / kSide + n) & 255),
                                       static_cast<uint8_t>(std::min(255, y * 200 / kSide + stripes)),
                                       static_cast<uint8_t>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013)),
                                       static_cast<uint8_t>(y > 3000 && y < 3500 ? 40 + (x & 127) : 255)};
      }
      bm->putRGBAPixel(row.data(), 0, y, kSide);
    }
    return bm;
  }();
  return b;
}

// The input TIFF (uncompressed, associated alpha), written once.
const std::string& inputTIFF() {
  static std::string path = [] {
    std::string p = workDir() + "/input.tif";
    if (!peers::writeFile(p, sourceBitmap()->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0))) p.clear();
    return p;
  }();
  return path;
}

// The whole image halved: output pixel (i, j) covers source pixels 2i, 2i + 1
// and rows 2j, 2j + 1, so it samples at (2i + 0.5, 2j + 0.5).
void halve(const std::shared_ptr<OBitmap>& source, OBitmap& out) {
  PixelInterpolation p(source);
  p.setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(0.5, ResamplingKernel::kLanczos3));
  p.setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(0.5, ResamplingKernel::kLanczos3));
  p.setWrapMode(PixelCache::kWrapClamp);
  const int w = out.width(), h = out.height();
  std::vector<RGBAPixel> row(static_cast<size_t>(w));
  const double sx = static_cast<double>(source->width()) / w, sy = static_cast<double>(source->height()) / h;
  for (int j = 0; j < h; ++j) {
    p.getInterpolatedRGBAPixel(row.data(), 0.5 * sx - 0.5, (j + 0.5) * sy - 0.5, sx, w);
    out.putRGBAPixel(row.data(), 0, j, w);
  }
}

std::shared_ptr<OBitmap> halfBitmap() {
  return HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kHalf, kHalf, 8, 4, true, false, NSDeviceRGBColorSpace);
}

void BM_PixelInterpolationLanczos3(benchmark::State& state) {
  std::shared_ptr<OBitmap> src = sourceBitmap();
  std::shared_ptr<OBitmap> out = halfBitmap();
  for (auto _ : state) {
    halve(src, *out);
    benchmark::DoNotOptimize(out->planes()[0]);
  }
  state.counters["Mpixel_in/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Our side of the peers' work: read the TIFF, halve, write the TIFF.
constexpr const char* kTask = "halve-lanczos3";

void BM_PixelInterpolationLanczos3FileToFile(benchmark::State& state) {
  const std::string& in = inputTIFF();
  if (in.empty()) {
    state.SkipWithError("could not write the input TIFF");
    return;
  }
  const std::string outPath = workDir() + "/ours.tif";
  peers::ours(state, kTask, [&] {
    std::shared_ptr<OBitmap> src = peers::readTIFF(in);
    if (!src) return false;
    std::shared_ptr<OBitmap> out = halfBitmap();
    halve(src, *out);
    return peers::writeTIFF(*out, outPath);
  });
}

void peer(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env) {
  peers::run(state, program, args, env, inputTIFF(), kTask);
}

void BM_VipsResize(benchmark::State& state) {
  const std::string vips = "/usr/bin/vips";
  peer(state, vips, {vips, "resize", inputTIFF(), workDir() + "/vips.tif", "0.5", "--kernel", "lanczos3"},
       {"VIPS_CONCURRENCY=1"});
}

// /usr/local/bin/convert may be a stand-in; the Debian package's is here.
void BM_ImageMagickResize(benchmark::State& state) {
  const std::string convert = "/usr/bin/convert";
  peer(state, convert, {convert, inputTIFF(), "-filter", "Lanczos", "-resize", "50%", workDir() + "/magick.tif"},
       {"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"});
}

}  // namespace

BENCHMARK(BM_PixelInterpolationLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PixelInterpolationLanczos3FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VipsResize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickResize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
