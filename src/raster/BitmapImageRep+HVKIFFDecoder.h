#pragma once
// Raw files of the Kodak DCS 465 camera back: 8-bit colour-filter-array
// samples behind a fixed header, turned into meshed 8-bit RGB bitmaps by a
// fixed linear model over a 20-sample cross around each 2 × 2 block of
// photosites, followed by a tone curve. The non-linear parts are
// precomputed into tables once, so decoding is table look-ups and sums.
//
// A file is recognised by its exact length and its header text alone; the
// length fixes every offset the decoder reads, so nothing else needs checking.
#include "platform/BitmapImageRep.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace HVKIFFDecoder {

inline constexpr size_t kFileLength = 6367232;  // 94,208 + 2,042 rows × 3,072 bytes
// Rows of 2 × 2 blocks of photosites that are decoded.
inline constexpr int kBlockRows = 1018;

// The model: C[k] = entry k, A[s][k] = entry 12 + 12s + k, B[s][k] = entry
// 252 + 12s + k, for output channel k = 3 × block position + colour and
// neighbour s of the cross.
extern const std::array<double, 492> parameters;

// Whether the data is a Kodak raw file: exactly kFileLength bytes with the
// camera's header text at offset 16.
bool canInitWithKIFFData(const uint8_t* bytes, size_t length);

// Full resolution: 3,060 × 2,036 pixels for orientation 1, else the sensor
// image turned by 90 degrees (2,036 × 3,060), at 600 dpi. Nothing for data
// that is not a Kodak raw file or when the bitmap cannot be made.
std::optional<BitmapImageRep> initWithKIFFData(const uint8_t* bytes, size_t length, int orientation);
// interpolated NO: half resolution (one pixel per 2 × 2 block), 1,530 × 1,018
// for orientation 1, else 1,018 × 1,530, at 300 dpi.
std::optional<BitmapImageRep> initWithKIFFData(const uint8_t* bytes, size_t length, int orientation,
                                               bool interpolated);
// Block rows firstBlockRow … firstBlockRow + blockRows − 1 alone (block row
// k holds photosite rows 2k and 2k + 1): the part of the image above that
// they give, as a bitmap of its own (rows across, in landscape; columns,
// turned). Nothing for a band outside 0 … kBlockRows − 1.
std::optional<BitmapImageRep> initWithKIFFDataBand(const uint8_t* bytes, size_t length, int orientation,
                                                   bool interpolated, int firstBlockRow, int blockRows);

}  // namespace HVKIFFDecoder
