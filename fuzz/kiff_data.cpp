// Kodak DCS 465 raw data. A raw file is 6 MB, far beyond what the fuzzer
// mutates well, so each input is a recipe for one: byte 0 shifts the length
// (a signed byte; 0x80 takes the recipe's own length instead, for short
// data), byte 1 picks the resolution (bit 0) and the orientation (the rest,
// minus one), the next bytes overwrite the file from the header text on,
// and those past the header are repeated over the sensor rows. Whatever is
// recognised must be exactly a raw file, also through HVBitmap, and decode
// to its fixed geometry in every mode. A whole decode reads every sensor
// row at fixed offsets whatever the data, so each input decodes a band of
// four block rows (at the top, the middle or the bottom of the sensor, by
// the recipe's length), where the reads at the sensor's edges lie.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seeds there and
// exit (that is how fuzz/seeds/kiff_data/ was made).
#include "support/FuzzSeeds.h"
#include "raster/BitmapImageRep+HVKIFFDecoder.h"
#include "raster/HVBitmap.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kHeader[] = "KODAK           DCS465A         FILE VERSION 3  ";
constexpr size_t kLength = 6367232;
constexpr size_t kHeaderAt = 16, kHeaderLength = 48;
constexpr size_t kSensorAt = 94208 - 2 * 3072;  // the two header rows above the sensor

std::vector<uint8_t> recipe(uint8_t length, uint8_t mode, const std::string& header, size_t patternLength) {
  std::vector<uint8_t> r = {length, mode};
  r.insert(r.end(), header.begin(), header.end());
  for (size_t i = 0; i < patternLength; ++i) r.push_back(uint8_t(i * 37 + 11));
  return r;
}

void writeSeeds(const std::string& dir) {
  const std::string header(kHeader, kHeaderLength);
  writeSeedFile(dir, "half-landscape", recipe(0, 0x04, header, 96));
  writeSeedFile(dir, "full-turned", recipe(0, 0x01, header, 64));
  writeSeedFile(dir, "one-short", recipe(0xFF, 0x04, header, 16));
  writeSeedFile(dir, "one-long", recipe(0x01, 0x00, header, 16));
  std::string version4 = header;
  version4[45] = '4';
  writeSeedFile(dir, "other-version", recipe(0, 0x00, version4, 16));
  writeSeedFile(dir, "short-data", recipe(0x80, 0x00, header.substr(0, 20), 8));
}

bool isRawFile(const std::vector<uint8_t>& file) {
  return file.size() == kLength && std::memcmp(file.data() + kHeaderAt, kHeader, kHeaderLength) == 0;
}

constexpr int kBandRows = 4;

void checkGeometry(const std::optional<BitmapImageRep>& rep, int orientation, bool interpolated) {
  if (!rep) std::abort();
  const int along = interpolated ? 3060 : 1530, across = kBandRows * (interpolated ? 2 : 1);
  const int w = orientation == 1 ? along : across, h = orientation == 1 ? across : along;
  if (rep->pixelsWide() != w || rep->pixelsHigh() != h || rep->bitsPerPixel() != 24 || rep->hasAlpha()) std::abort();
}

// One buffer for every input: a raw file is 6 MB.
std::vector<uint8_t>& buffer() {
  static std::vector<uint8_t> file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  writeSeedsIfAsked(writeSeeds);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static std::unique_ptr<QGuiApplication> app(new QGuiApplication(*argc, *argv));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t* body = data + 2;
  const size_t bodySize = size - 2;
  std::vector<uint8_t>& file = buffer();
  if (data[0] == 0x80) {
    file.assign(body, body + bodySize);  // short data, as it came
  } else {
    file.resize(size_t(int64_t(kLength) + int8_t(data[0])));
    std::memset(file.data(), 0, kSensorAt);
    std::memcpy(file.data() + kHeaderAt, body, std::min(bodySize, kHeaderLength));
    if (bodySize > kHeaderLength) {
      const uint8_t* pattern = body + kHeaderLength;
      const size_t n = bodySize - kHeaderLength;
      // The pattern, then the filled part doubled until the file is full.
      uint8_t* sensor = file.data() + kSensorAt;
      const size_t total = file.size() - kSensorAt;
      size_t filled = std::min(n, total);
      std::memcpy(sensor, pattern, filled);
      while (filled < total) {
        const size_t more = std::min(filled, total - filled);
        std::memcpy(sensor + filled, sensor, more);
        filled += more;
      }
    } else if (file.size() > kSensorAt) {
      std::memset(file.data() + kSensorAt, 0, file.size() - kSensorAt);
    }
  }

  const bool interpolated = data[1] & 1;
  const int orientation = (data[1] >> 1) - 1;
  const bool raw = HVKIFFDecoder::canInitWithKIFFData(file.data(), file.size());
  if (raw != isRawFile(file)) std::abort();
  if (raw && !HVBitmap::canInitWithData(file.data(), file.size())) std::abort();
  const int bands[] = {0, HVKIFFDecoder::kBlockRows / 2, HVKIFFDecoder::kBlockRows - kBandRows};
  const int first = bands[size % 3];
  std::optional<BitmapImageRep> rep =
      HVKIFFDecoder::initWithKIFFDataBand(file.data(), file.size(), orientation, interpolated, first, kBandRows);
  if (!raw) {
    if (rep) std::abort();
    return 0;
  }
  checkGeometry(rep, orientation, interpolated);
  return 0;
}
