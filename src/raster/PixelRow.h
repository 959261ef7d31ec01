#pragma once
// Pixel-row access: one run of one row between a bitmap's stored layout and
// the working pixels (straight, 8 bits a component).
//
// Stored samples are premultiplied by alpha; the working pixels are not.
// Both directions round to nearest, on every layout and path alike
// (raster/PixelReciprocals.h): a stored level reads back as a value that is
// stored as that level again.
// Rows are memory rows counted from the top. The caller guarantees that the
// run lies inside the bitmap; nothing is checked. Meshed data uses planes[0]
// only, planar data one plane per sample (at most five). Sample widths are 1,
// 2, 4, 8 or 16 bits (16 through the first byte); a width above 8 other than
// 16, or below 1, reads as zeros and writes nothing.
#include <cstdint>
#include <string>

struct RGBAPixel {
  uint8_t r, g, b, a;
};

struct CMYKAPixel {
  uint8_t c, m, y, k, a;
};

// The samples of 8-bit RGB without alpha as they are stored: no alpha lane,
// nothing premultiplied.
struct RGB8Pixel {
  uint8_t r, g, b;
};

// How a bitmap stores 8-bit RGB without alpha, if it does: three bytes a
// pixel in one plane, or one plane a sample. Pixel code that needs no alpha
// can read and write such bitmaps as RGB8Pixel runs.
enum class RGB8Layout { None, Meshed, Planar };

static_assert(sizeof(RGBAPixel) == 4, "RGBAPixel is four packed bytes");
static_assert(sizeof(RGB8Pixel) == 3, "RGB8Pixel is three packed bytes");
static_assert(sizeof(CMYKAPixel) == 5, "CMYKAPixel is five packed bytes");

// Weights with which colour becomes grey everywhere: (77 R + 151 G + 28 B) >> 8.
extern const int HVWeightR;  // 77
extern const int HVWeightG;  // 151
extern const int HVWeightB;  // 28

// Reads count pixels from (x, row) of a white, black or RGB bitmap. Any
// other colour space ends the process with status 100.
void HVGetRowRGBA(unsigned char* const planes[], RGBAPixel* pixels, int x, int row, int count, int bytesPerRow,
                  int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName, bool isPlanar,
                  bool hasAlpha);

// Reads count pixels from (x, row) of a device CMYK bitmap. Any other colour
// space ends the process with status 100.
void HVGetRowCMYKA(unsigned char* const planes[], CMYKAPixel* pixels, int x, int row, int count, int bytesPerRow,
                   int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName, bool isPlanar,
                   bool hasAlpha);

// Writes count pixels at (x, row) of a white, black or RGB bitmap. Any other
// colour space ends the process with status 100.
void HVPutRowRGBA(unsigned char* const planes[], const RGBAPixel* pixels, int x, int row, int count, int bytesPerRow,
                  int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName, bool isPlanar,
                  bool hasAlpha);

// Writes count pixels at (x, row) of a device CMYK bitmap; the samples written
// follow samplesPerPixel (5: with alpha). Any other colour space ends the
// process with status 100.
void HVPutRowCMYKA(unsigned char* const planes[], const CMYKAPixel* pixels, int x, int row, int count,
                   int bytesPerRow, int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName,
                   bool isPlanar);

// The RGB8 layout of a bitmap's geometry; None unless it holds exactly three
// 8-bit RGB samples a pixel without alpha.
RGB8Layout HVRGB8LayoutOf(int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName, bool isPlanar,
                          bool hasAlpha);

// count RGB8 pixels from or to (x, row) of a bitmap of that layout (not None):
// the stored bytes as they are, which are also what HVGetRowRGBA answers as
// R, G, B (with A = 255) and what HVPutRowRGBA stores for an opaque pixel.
void HVGetRowRGB8(unsigned char* const planes[], RGB8Pixel* pixels, int x, int row, int count, int bytesPerRow,
                  RGB8Layout layout);
void HVPutRowRGB8(unsigned char* const planes[], const RGB8Pixel* pixels, int x, int row, int count, int bytesPerRow,
                  RGB8Layout layout);

// Copies the raw samples of count pixels between two bitmaps of one layout.
// Destination bits outside the run are kept. Source and destination may share
// a row as long as the two runs do not overlap.
void HVBlitRow(unsigned char* const srcPlanes[], int srcBytesPerRow, int srcX, int srcRow, int count,
               unsigned char* const dstPlanes[], int dstBytesPerRow, int dstX, int dstRow, int bitsPerSample,
               int samplesPerPixel, bool isPlanar);

// height rows of width pixels, each copied as by HVBlitRow, both rows moving
// down one row after each.
void HVBlitRect(unsigned char* const srcPlanes[], int srcBytesPerRow, int srcX, int srcRow, int width, int height,
                unsigned char* const dstPlanes[], int dstBytesPerRow, int dstX, int dstRow, int bitsPerSample,
                int samplesPerPixel, bool isPlanar);
