// Kodak DCS 465 raw data. A raw file is 6 MB, far beyond what the fuzzer
// mutates well, so each input is a recipe for one: byte 0 shifts the length
// (a signed byte; 0x80 takes the recipe's own length instead, for short
// data), byte 1 picks the resolution (bit 0) and the orientation (the rest,
// minus one), the next bytes overwrite the file from the header text on,
// and those past the header are repeated over the sensor rows. Whatever is
// recognised must be exactly a raw file, decode to its fixed geometry in
// every mode and load through HVBitmap.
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

void checkGeometry(const std::optional<BitmapImageRep>& rep, int orientation, bool interpolated) {
  if (!rep) std::abort();
  const int divisor = interpolated ? 1 : 2;
  const int w = (orientation == 1 ? 3060 : 2036) / divisor, h = (orientation == 1 ? 2036 : 3060) / divisor;
  if (rep->pixelsWide() != w || rep->pixelsHigh() != h || rep->bitsPerPixel() != 24 || rep->hasAlpha()) std::abort();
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
  std::vector<uint8_t> file;
  if (data[0] == 0x80) {
    file.assign(body, body + bodySize);  // short data, as it came
  } else {
    file.assign(size_t(int64_t(kLength) + int8_t(data[0])), 0);
    std::memcpy(file.data() + kHeaderAt, body, std::min(bodySize, kHeaderLength));
    if (bodySize > kHeaderLength) {
      const uint8_t* pattern = body + kHeaderLength;
      const size_t n = bodySize - kHeaderLength;
      for (size_t i = kSensorAt, j = 0; i < file.size(); ++i, j = j + 1 == n ? 0 : j + 1) file[i] = pattern[j];
    }
  }

  const bool interpolated = data[1] & 1;
  const int orientation = (data[1] >> 1) - 1;
  const bool raw = HVKIFFDecoder::canInitWithKIFFData(file.data(), file.size());
  if (raw != isRawFile(file)) std::abort();
  std::optional<BitmapImageRep> rep =
      HVKIFFDecoder::initWithKIFFData(file.data(), file.size(), orientation, interpolated);
  if (!raw) {
    if (rep) std::abort();
    return 0;
  }
  checkGeometry(rep, orientation, interpolated);
  if (interpolated) return 0;  // one full decode per input is enough
  std::shared_ptr<HVBitmap> b = HVBitmap::imageRepWithData(file);
  if (!b || b->pixelsWide() != 2036 || b->pixelsHigh() != 3060 || b->canCompact()) std::abort();
  return 0;
}
