// Loading a 4000 × 4000 RGB TIFF into an HVBitmap, beside libtiff alone
// decoding the same strips into a fresh buffer. Files are written once, at
// start, uncompressed and LZW.
#include "raster/HVBitmap.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both loaders take their path from files(), whose first call writes the two images before the
// timed loop starts, so file creation is never measured. The pairs then differ only in the
// decoder: one goes through HVBitmap, the other walks the strips with libtiff directly.
constexpr int kSide = 4000;

struct Files {
  std::filesystem::path dir;
  std::string none, lzw;

  Files() {
    // The handler is process-wide, so this also silences warnings from the later timed reads;
    // errors are still reported.
    TIFFSetWarningHandler(nullptr);
    // The process id keeps concurrent runs from sharing, or deleting, each other's files.
    dir = std::filesystem::temp_directory_path() / ("ovbench-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    none = write("none.tif", COMPRESSION_NONE);
    lzw = write("lzw.tif", COMPRESSION_LZW);
  }
  ~Files() { std::filesystem::remove_all(dir); }

  std::string write(const char* name, uint16_t compression) const {
    const std::string path = (dir / name).string();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    // Set after the size, sample and compression tags, because libtiff derives the default from
    // the row size and the codec.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<uint8_t> row(3 * kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {  // smooth with some noise, like a photograph
        // No channel wraps: at x = 3999 red is at most 249 + 4 = 253, and green and blue peak at
        // 251 and 249.
        row[size_t(3 * x)] = uint8_t(x / 16 + (x * y) % 5);
        row[size_t(3 * x + 1)] = uint8_t(y / 16 + (x ^ y) % 3);
        row[size_t(3 * x + 2)] = uint8_t((x + y) / 32);
      }
      TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    return path;
  }
};

// The static is destroyed at normal exit, which removes the directory.
const Files& files() {
  static Files f;
  return f;
}

void loadHVBitmap(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    std::shared_ptr<HVBitmap> b = HVBitmap::imageRepWithContentsOfFile(path);
    if (!b) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(b->bitmapData());
  }
  // Counts decoded bytes, 48,000,000 per iteration, not file size, so LZW and uncompressed rates
  // compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 3);
}

void decodeLibTIFF(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    const tmsize_t stripSize = TIFFStripSize(tif);
    const uint32_t strips = TIFFNumberOfStrips(tif);
    const size_t total = size_t(kSide) * kSide * 3;
    // Left uninitialised, so that zeroing 48 MB is not charged to libtiff.
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(total);
    size_t at = 0;
    for (uint32_t s = 0; s < strips; ++s) {
      // Strips land back to back, top to bottom. The cap on the size keeps the last strip, which
      // may hold fewer rows, within the buffer.
      const tmsize_t n = TIFFReadEncodedStrip(tif, s, buffer.get() + at, std::min<tmsize_t>(stripSize, tmsize_t(total - at)));
      if (n < 0) state.SkipWithError("strip failed");
      at += size_t(n);
    }
    TIFFClose(tif);
    benchmark::DoNotOptimize(buffer.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 3);
}

void BM_HVBitmapLoad_None(benchmark::State& s) { loadHVBitmap(s, files().none); }
void BM_LibTIFFDecode_None(benchmark::State& s) { decodeLibTIFF(s, files().none); }
void BM_HVBitmapLoad_LZW(benchmark::State& s) { loadHVBitmap(s, files().lzw); }
void BM_LibTIFFDecode_LZW(benchmark::State& s) { decodeLibTIFF(s, files().lzw); }

BENCHMARK(BM_HVBitmapLoad_None)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibTIFFDecode_None)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HVBitmapLoad_LZW)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibTIFFDecode_LZW)->Unit(benchmark::kMillisecond);

}  // namespace
