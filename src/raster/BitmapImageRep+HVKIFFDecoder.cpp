#include "raster/BitmapImageRep+HVKIFFDecoder.h"

#include "platform/Color.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace HVKIFFDecoder {

// Row s = 0 of A and B and the offsets C are the camera's own calibration.
// The other rows complete it for a mosaic whose 2 × 2 blocks hold green,
// red / blue, green: each output channel averages its colour's nearest
// photosites of the cross (or takes its own photosite), and the strong
// curve of the block's first photosite is balanced by its green
// neighbours, so a flat field maps to C + (1 − C) × v^0.9 on every channel
// (white stays white after the tone curve) while edges keep some of the
// first photosite's contrast.
const std::array<double, 492> parameters = {
    // C[k]
    -0.488153, -0.194845, -0.694033, -0.483053, -0.201121, -0.689811, -0.482232, -0.198270, -0.701532, -0.475788, -0.204063, -0.696857,
    // A[s][k], s = 0 ... 19
    16.07271, 17.735736, 21.730547, 10.616562, 11.820271, 17.199962, 12.10019, 11.338396, 15.390412, 8.911985, 8.595975, 14.112837,
    0.7440765, 0.0, 0.0, 1.483053, 0.0, 0.0, 0.494077333, 0.0, 0.0, 0.737894, 0.0, 0.0,
    0.0, 0.0, 0.8470165, 0.0, 0.0, 0.563270333, 0.0, 0.0, 1.701532, 0.0, 0.0, 0.8484285,
    -3.214542, -3.3081782, -4.3461094, -2.1233124, -1.96368053, -3.4399924, -2.420038, -1.86825587, -3.0780824, -1.782397, -0.515132, -2.8225674,
    -1.607271, -1.6540891, -2.1730547, -1.0616562, -1.1820271, -1.7199962, -1.210019, -1.1338396, -1.5390412, -0.8911985, -0.8595975, -1.4112837,
    0.7440765, 0.0, 0.0, 0.0, 0.0, 0.0, 0.494077333, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    -3.214542, -3.3081782, -4.3461094, -2.1233124, -2.3640542, -3.4399924, -2.420038, -1.86825587, -3.0780824, -1.782397, -1.719195, -2.8225674,
    -1.607271, -1.6540891, -2.1730547, -1.0616562, -0.781653433, -1.7199962, -1.210019, -1.1338396, -1.5390412, -0.8911985, -0.8595975, -1.4112837,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.563270333, 0.0, 0.0, 0.0, 0.0, 0.0, 0.8484285,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    -1.607271, -1.6540891, -2.1730547, -1.0616562, -1.1820271, -1.7199962, -1.210019, -1.1338396, -1.5390412, -0.8911985, -0.8595975, -1.4112837,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.8470165, 0.0, 0.0, 0.563270333, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    -3.214542, -3.3081782, -4.3461094, -2.1233124, -1.96368053, -3.4399924, -2.420038, -2.2676792, -3.0780824, -1.782397, -1.719195, -2.8225674,
    -1.607271, -1.6540891, -2.1730547, -1.0616562, -1.1820271, -1.7199962, -1.210019, -0.734416267, -1.5390412, -0.8911985, -0.8595975, -1.4112837,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.494077333, 0.0, 0.0, 0.737894, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    // B[s][k], s = 0 ... 19
    -14.997736, -15.766404, -20.51815, -10.511667, -11.130135, -16.754105, -11.78613, -10.56773, -15.351181, -8.905765, -8.31824, -14.06376,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    2.9995472, 3.1532808, 4.10363, 2.1023334, 2.226027, 3.350821, 2.357226, 2.113546, 3.0702362, 1.781153, 1.663648, 2.812752,
    1.4997736, 1.5766404, 2.051815, 1.0511667, 1.1130135, 1.6754105, 1.178613, 1.056773, 1.5351181, 0.8905765, 0.831824, 1.406376,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    2.9995472, 3.1532808, 4.10363, 2.1023334, 2.226027, 3.350821, 2.357226, 2.113546, 3.0702362, 1.781153, 1.663648, 2.812752,
    1.4997736, 1.5766404, 2.051815, 1.0511667, 1.1130135, 1.6754105, 1.178613, 1.056773, 1.5351181, 0.8905765, 0.831824, 1.406376,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    1.4997736, 1.5766404, 2.051815, 1.0511667, 1.1130135, 1.6754105, 1.178613, 1.056773, 1.5351181, 0.8905765, 0.831824, 1.406376,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    2.9995472, 3.1532808, 4.10363, 2.1023334, 2.226027, 3.350821, 2.357226, 2.113546, 3.0702362, 1.781153, 1.663648, 2.812752,
    1.4997736, 1.5766404, 2.051815, 1.0511667, 1.1130135, 1.6754105, 1.178613, 1.056773, 1.5351181, 0.8905765, 0.831824, 1.406376,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
};

namespace {

constexpr size_t kHeaderOffset = 16;
constexpr char kHeader[] = "KODAK           DCS465A         FILE VERSION 3  ";
constexpr size_t kHeaderLength = sizeof kHeader - 1;
static_assert(kHeaderLength == 48);

constexpr ptrdiff_t kSensorOffset = 94208;
constexpr ptrdiff_t kRowBytes = 3072;
constexpr int kNeighbours = 20;
constexpr int kChannels = 12;
constexpr int kFullWide = 3060, kFullHigh = 2036;  // photosite columns 6 … 3065, rows 0 … 2035
constexpr int kLastBlockRow = 2034;
static_assert(kBlockRows == kLastBlockRow / 2 + 1 && 2 * kBlockRows == kFullHigh);
constexpr int kFirstColumn = 6;
static_assert(kSensorOffset + (kLastBlockRow + 4) * kRowBytes <= ptrdiff_t(kFileLength),
              "the lowest neighbour row lies inside the file");
static_assert(kSensorOffset - 2 * kRowBytes + kFirstColumn - 2 >= 0, "the highest neighbour row lies inside the file");
static_assert(kFirstColumn + kFullWide - 2 + 3 < kRowBytes, "the rightmost neighbour lies inside its row");

// The cross around the block whose top-left photosite is (r, c), in order.
constexpr int kCross[kNeighbours][2] = {{0, 0},  {0, 1},  {1, 0},  {1, 1},  {0, -2}, {0, -1}, {1, -2},
                                        {1, -1}, {0, 2},  {0, 3},  {1, 2},  {1, 3},  {-2, 0}, {-2, 1},
                                        {-1, 0}, {-1, 1}, {2, 0},  {2, 1},  {3, 0},  {3, 1}};

constexpr std::array<ptrdiff_t, kNeighbours> crossOffsets() {
  std::array<ptrdiff_t, kNeighbours> o{};
  for (int s = 0; s < kNeighbours; ++s) o[size_t(s)] = kCross[s][0] * kRowBytes + kCross[s][1];
  return o;
}
constexpr std::array<ptrdiff_t, kNeighbours> kOffsets = crossOffsets();

struct Tables {
  // scale[k][s][v], stored as entry (s × 256 + v) × 12 + k so that the twelve
  // channels of one sample lie side by side.
  std::array<int, kNeighbours * 256 * kChannels> scale;
  std::array<int, 4096> gammaTbl;

  Tables() {
    const double* C = parameters.data();
    const double* A = C + 12;
    const double* B = C + 252;
    for (int s = 0; s < kNeighbours; ++s)
      for (int v = 0; v < 256; ++v)
        for (int k = 0; k < kChannels; ++k) {
          const double x = v / 255.0;
          const double y = A[12 * s + k] * std::pow(x, 0.9) + B[12 * s + k] * x + (s == 0 ? C[k] : 0.0);
          scale[size_t((s * 256 + v) * kChannels + k)] = int(std::floor(y * 1048320.0 + 0.5));
        }
    for (int i = 0; i < 4096; ++i) gammaTbl[size_t(i)] = int(std::floor(255.0 * std::pow(i / 4095.0, 10.0 / 9.0) + 0.5));
  }
};

// Built once, on first use.
const Tables& tables() {
  static const Tables t;
  return t;
}

inline unsigned char tone(int sum, const int* gammaTbl) {
  int t = sum >> 8;
  t = t < 1 ? 0 : (t > 4095 ? 4095 : t);
  return static_cast<unsigned char>(gammaTbl[t]);
}

constexpr int kBlocksPerRow = kFullWide / 2;

// The sums of the first 4 × Quads channels of the block at `site`, into
// `sum`. The channels of one sample lie side by side in the table, so each
// look-up adds them four at a time.
template <int Quads>
inline void blockSums(const unsigned char* site, const int* scale, int* sum) {
  static_assert(Quads * 4 <= kChannels);
#if defined(__SSE2__)
  __m128i acc[Quads];
  for (int q = 0; q < Quads; ++q) acc[q] = _mm_setzero_si128();
#pragma GCC unroll 20
  for (int s = 0; s < kNeighbours; ++s) {
    const int* e = scale + (s * 256 + site[kOffsets[size_t(s)]]) * kChannels;
#pragma GCC unroll 3
    for (int q = 0; q < Quads; ++q)
      acc[q] = _mm_add_epi32(acc[q], _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 4 * q)));
  }
  for (int q = 0; q < Quads; ++q) _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + 4 * q), acc[q]);
#else
  for (int k = 0; k < 4 * Quads; ++k) sum[k] = 0;
  for (int s = 0; s < kNeighbours; ++s) {
    const int* e = scale + (s * 256 + site[kOffsets[size_t(s)]]) * kChannels;
    for (int k = 0; k < 4 * Quads; ++k) sum[k] += e[k];
  }
#endif
}

inline void putPixel(unsigned char* out, const int* sum, const int* gammaTbl) {
  out[0] = tone(sum[0], gammaTbl);
  out[1] = tone(sum[1], gammaTbl);
  out[2] = tone(sum[2], gammaTbl);
}

// Block rows first … first + count − 1 of the sensor, block row k holding
// photosite rows 2k and 2k + 1.
struct Band {
  int first, count;
};

// Blocks at r = 0, 2, … 2034 and c = 6, 8, … 3064 (those of the band);
// `sensor` is photosite (0, 0) and `out` the band's first pixel.
void decodeFull(const unsigned char* sensor, bool landscape, unsigned char* out, ptrdiff_t bpr, Band band) {
  const Tables& t = tables();
  const int* scale = t.scale.data();
  const int* gammaTbl = t.gammaTbl.data();
  int sum[kChannels];
  const int top = 2 * band.first, bottom = 2 * (band.first + band.count - 1);
  for (int r = top; r <= bottom; r += 2) {
    const unsigned char* site = sensor + r * kRowBytes + kFirstColumn;
    if (landscape) {
      // Photosite (r, c) is output pixel (c − 6, r).
      unsigned char* p = out + (r - top) * bpr;
      for (int b = 0; b < kBlocksPerRow; ++b, site += 2, p += 6) {
        blockSums<3>(site, scale, sum);
        putPixel(p, sum, gammaTbl);
        putPixel(p + 3, sum + 3, gammaTbl);
        putPixel(p + bpr, sum + 6, gammaTbl);
        putPixel(p + bpr + 3, sum + 9, gammaTbl);
      }
    } else {
      // Photosite (r, c) is output pixel (2035 − r, c − 6).
      unsigned char* p = out + (bottom - r) * 3;
      for (int b = 0; b < kBlocksPerRow; ++b, site += 2, p += 2 * bpr) {
        blockSums<3>(site, scale, sum);
        putPixel(p + 3, sum, gammaTbl);
        putPixel(p + bpr + 3, sum + 3, gammaTbl);
        putPixel(p, sum + 6, gammaTbl);
        putPixel(p + bpr, sum + 9, gammaTbl);
      }
    }
  }
}

// One pixel per block, from the channels of its first photosite.
void decodeHalf(const unsigned char* sensor, bool landscape, unsigned char* out, ptrdiff_t bpr, Band band) {
  const Tables& t = tables();
  const int* scale = t.scale.data();
  const int* gammaTbl = t.gammaTbl.data();
  int sum[4];
  const int last = band.first + band.count - 1;
  for (int by = band.first; by <= last; ++by) {
    const unsigned char* site = sensor + 2 * by * kRowBytes + kFirstColumn;
    unsigned char* p = landscape ? out + (by - band.first) * bpr : out + (last - by) * 3;
    const ptrdiff_t step = landscape ? 3 : bpr;
    for (int b = 0; b < kBlocksPerRow; ++b, site += 2, p += step) {
      blockSums<1>(site, scale, sum);
      putPixel(p, sum, gammaTbl);
    }
  }
}

}  // namespace

bool canInitWithKIFFData(const uint8_t* bytes, size_t length) {
  return bytes && length == kFileLength && std::memcmp(bytes + kHeaderOffset, kHeader, kHeaderLength) == 0;
}

std::optional<BitmapImageRep> initWithKIFFData(const uint8_t* bytes, size_t length, int orientation) {
  return initWithKIFFData(bytes, length, orientation, true);
}

std::optional<BitmapImageRep> initWithKIFFData(const uint8_t* bytes, size_t length, int orientation,
                                               bool interpolated) {
  return initWithKIFFDataBand(bytes, length, orientation, interpolated, 0, kBlockRows);
}

std::optional<BitmapImageRep> initWithKIFFDataBand(const uint8_t* bytes, size_t length, int orientation,
                                                   bool interpolated, int firstBlockRow, int blockRows) {
  if (!canInitWithKIFFData(bytes, length)) return std::nullopt;
  if (firstBlockRow < 0 || blockRows < 1 || blockRows > kBlockRows - firstBlockRow) return std::nullopt;
  const bool landscape = orientation == 1;
  const int divisor = interpolated ? 1 : 2;
  // The band's side across the sensor rows, and along them.
  const int across = interpolated ? 2 * blockRows : blockRows, along = kFullWide / divisor;
  const int w = landscape ? along : across;
  const int h = landscape ? across : along;
  try {
    std::optional<BitmapImageRep> rep =
        BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, 3, false, false, NSCalibratedRGBColorSpace);
    if (!rep) return std::nullopt;
    const unsigned char* sensor = bytes + kSensorOffset;
    const Band band{firstBlockRow, blockRows};
    if (interpolated)
      decodeFull(sensor, landscape, rep->bitmapData(), rep->bytesPerRow(), band);
    else
      decodeHalf(sensor, landscape, rep->bitmapData(), rep->bytesPerRow(), band);
    const double dpi = interpolated ? 600.0 : 300.0;
    rep->setSize(QSizeF(w * 72.0 / dpi, h * 72.0 / dpi));
    return rep;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace HVKIFFDecoder
