/*
 * Converts runs of pixels between stored rows, whose colours are premultiplied by alpha, and
 * straight-alpha RGBA or CMYKA working pixels, and copies raw sample bits between rows of one
 * layout. A converting call first names the colour space and ends the process if it does not suit.
 * It then settles which samples take part, turns the position into pointers and bit offsets, and
 * hands the run to a dedicated row function or to a template kernel picked for the layout. Samples
 * narrower than a byte pass through stack buffers around that kernel. Positions are not checked
 * against the planes, so callers must keep runs inside them.
 */
#include "raster/PixelRow.h"

#include "platform/Color.h"
#include "raster/PixelReciprocals.h"
#include "raster/PixelRowFast.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The three weights add up to 256, so a weighted sum of bytes shifted right by 8 is a byte again.
const int HVWeightR = 77;
const int HVWeightG = 151;
const int HVWeightB = 28;

// The layout is decided once per call: the colour space, alpha and sample
// width select one kernel instance, which then runs over the whole run.
// Samples of 8 and 16 bits are read and written in place through a pointer
// and a byte stride per sample (16-bit samples through their first byte);
// narrower samples are unpacked into small stack buffers and packed back.
namespace {

using u8 = uint8_t;
using i64 = long long;

// The same numbers as HVWeightR, HVWeightG and HVWeightB; grey() reads these, so both sets have to
// change together.
constexpr unsigned kWR = 77, kWG = 151, kWB = 28;

// Black stores the amount of black, so its samples are inverted on the way to and from RGBA. Other
// stands for every name not recognised, which the row functions refuse.
enum class Space { White, Black, RGB, CMYK, Other };

// Device and calibrated names fall together, so no calibration is applied in either direction.
Space spaceNamed(const std::string& n) {
  if (n == NSDeviceRGBColorSpace || n == NSCalibratedRGBColorSpace) return Space::RGB;
  if (n == NSCalibratedWhiteColorSpace || n == NSDeviceWhiteColorSpace) return Space::White;
  if (n == NSCalibratedBlackColorSpace || n == NSDeviceBlackColorSpace) return Space::Black;
  if (n == NSDeviceCMYKColorSpace) return Space::CMYK;
  return Space::Other;
}

// Never returns, so callers go on without a return of their own. The flush puts the message out
// before the process ends with status 100.
[[noreturn]] void illegalSpace(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  std::exit(100);
}



// Truncates: white gives 255 × 256 >> 8 = 255, and pure red gives 19635 >> 8 = 76.
inline unsigned grey(unsigned r, unsigned g, unsigned b) { return (r * kWR + g * kWG + b * kWB) >> 8; }

// ---- where the samples of a run lie -------------------------------------

constexpr int kChunk = 256;  // pixels unpacked at a time for narrow samples

// Where a run lies, as filled in by locate(). Entries past the samples asked for stay null, and
// kernels may copy such a pointer but must not read through it.
struct Run {
  int bits = 8;          // 8: bytes in place; 16: first byte in place; 1..7: packed
  int stride = 0;        // bytes from one pixel to the next (8 and 16 bits)
  i64 step = 0;          // bits from one pixel to the next (narrow samples)
  u8* at[5] = {};        // 8/16 bits: byte of the first pixel; narrow: start of the row
  i64 bit[5] = {};       // narrow: bit position of the first pixel in its row
};

// False for a sample width these functions do not handle.
bool locate(Run& run, unsigned char* const planes[], int x, int row, int bytesPerRow, int bitsPerSample,
            int samplesPerPixel, bool isPlanar, int samples) {
  // Widths 9 to 15 and those outside 1 to 16 are refused before the run is touched.
  if (bitsPerSample != 16 && (bitsPerSample < 1 || bitsPerSample > 8)) return false;
  run.bits = bitsPerSample;
  // Widened before multiplying, so a large image does not overflow int.
  const i64 rowOffset = static_cast<i64>(row) * bytesPerRow;
  // In a plane, neighbouring pixels are one sample apart; in meshed data they are all samples
  // apart, so three samples of 4 bits step by 12 bits.
  const i64 pixelBits = static_cast<i64>(bitsPerSample) * (isPlanar ? 1 : samplesPerPixel);
  run.step = pixelBits;
  // Means something only for 8 and 16 bits. Narrow runs step by bits, and their kernels see
  // unpacked bytes.
  run.stride = static_cast<int>(pixelBits >> 3);
  for (int i = 0; i < samples; ++i) {
    u8* rowStart = (isPlanar ? planes[i] : planes[0]) + rowOffset;
    // Bit offset of sample i of pixel x. Meshed 16-bit RGBA with x = 2 and i = 1 gives 2 × 64 + 16
    // = 144, which is byte 18 of the row.
    const i64 b = static_cast<i64>(x) * pixelBits + (isPlanar ? 0 : static_cast<i64>(i) * bitsPerSample);
    if (bitsPerSample >= 8) {
      run.at[i] = rowStart + (b >> 3);
    } else {
      // A narrow sample may begin inside a byte, so the row start and the bit position are kept
      // apart.
      run.at[i] = rowStart;
      run.bit[i] = b;
    }
  }
  return true;
}

// value = ((byte << bit) & M) * 255 / M, M being the top Bits bits of a byte.
template <int Bits>
void unpack(const u8* row, i64 bit, i64 step, u8* out, int n, int bits) {
  // Bits = 0 selects the run-time width; otherwise the width is a constant and the compiler can
  // simplify the division by m.
  const int w = Bits ? Bits : bits;
  // For 2 bits this is 0x3FC0 & 0xFF = 0xC0.
  const unsigned m = (0xFF00u >> w) & 0xFFu;
  for (int j = 0; j < n; ++j) {
    // Shifts the sample to the top of the byte and masks off its neighbours. The 2-bit sample 01
    // at bit 2 of 0x10 becomes 0x40, and 64 × 255 / 192 = 85.
    const unsigned v = (static_cast<unsigned>(row[bit >> 3]) << (bit & 7)) & m;
    out[j] = static_cast<u8>(v * 255 / m);
    bit += step;
  }
}

// The sample's bits get the top bits of the value; the rest of the byte stays.
template <int Bits>
void pack(u8* row, i64 bit, i64 step, const u8* in, int n, int bits) {
  const int w = Bits ? Bits : bits;
  const unsigned m = (0xFF00u >> w) & 0xFFu;
  for (int j = 0; j < n; ++j) {
    u8& b = row[bit >> 3];
    const int o = static_cast<int>(bit & 7);
    // Neighbouring samples share the byte, hence the read and merge. With 2 bits at offset 2, the
    // value 0x85 keeps 0x80 and lands as 0x20 under the mask 0x30. The value is cut, not rounded;
    // an unpacked 85 (0x55) still packs back to level 01.
    b = static_cast<u8>((b & ~(m >> o)) | ((in[j] & m) >> o));
    bit += step;
  }
}

// first counts pixels from the start of the run, so each chunk works out its own bit position and
// no state is carried between chunks. The common widths get an instance with a constant width.
void unpackSamples(const Run& run, int i, int first, u8* out, int n) {
  const i64 bit = run.bit[i] + static_cast<i64>(first) * run.step;
  switch (run.bits) {
    case 1: unpack<1>(run.at[i], bit, run.step, out, n, 1); break;
    case 2: unpack<2>(run.at[i], bit, run.step, out, n, 2); break;
    case 4: unpack<4>(run.at[i], bit, run.step, out, n, 4); break;
    default: unpack<0>(run.at[i], bit, run.step, out, n, run.bits); break;
  }
}

// Counterpart of unpackSamples(); the bit position must be computed in the same way for both.
void packSamples(const Run& run, int i, int first, const u8* in, int n) {
  const i64 bit = run.bit[i] + static_cast<i64>(first) * run.step;
  switch (run.bits) {
    case 1: pack<1>(run.at[i], bit, run.step, in, n, 1); break;
    case 2: pack<2>(run.at[i], bit, run.step, in, n, 2); break;
    case 4: pack<4>(run.at[i], bit, run.step, in, n, 4); break;
    default: pack<0>(run.at[i], bit, run.step, in, n, run.bits); break;
  }
}

// ---- kernels: samples <-> working pixels ----------------------------------
// s[i] points at sample i of the first pixel; pixel j's sample is at
// s[i][j * stride]. Stride is a template constant for the common layouts.

constexpr int colours(Space s) { return s == Space::RGB ? 3 : s == Space::CMYK ? 4 : 1; }

// All instances share one signature, so the layout costs one indirect call per chunk instead of a
// branch per pixel.
template <class Pixel>
using GetKernel = void (*)(const u8* const* s, int stride, Pixel* out, int count);
template <class Pixel>
using PutKernel = void (*)(u8* const* d, int stride, const Pixel* in, int count);

// The sample pointers are copied into locals first: the pixel stores are
// bytes and could otherwise alias the pointer array, reloading it per pixel.
template <Space S, bool Alpha, int Stride>
void getRGBA(const u8* const* s, int stride, RGBAPixel* __restrict out, int count) {
  // A Stride of 0 means the run-time value; any other instance ignores the argument, so it must
  // have been picked for the stride it is given.
  const ptrdiff_t st = Stride ? Stride : stride;
  constexpr int n = colours(S);
  const u8* __restrict s0 = s[0];
  const u8* __restrict s1 = s[1];
  const u8* __restrict s2 = s[2];
  // Alpha follows the colours: s[1] for the grey spaces, s[3] for RGB. Without alpha this may be
  // null and is not read, as s1 and s2 are not for the grey spaces.
  const u8* __restrict sa = s[n];
  for (int j = 0; j < count; ++j) {
    const ptrdiff_t o = j * st;
    RGBAPixel p;
    if constexpr (S == Space::RGB) {
      if constexpr (Alpha) {
        const u8 a = sa[o];
        if (a == 255) {  // opaque pixels need no division
          p = {s0[o], s1[o], s2[o], 255};
        } else {
          // A sample of 64 under alpha 128 reads back as (64 × 255 + 64) / 128 = 128. Under alpha
          // 0 the colours come out 0.
          p = {unpremultiplied(s0[o], a), unpremultiplied(s1[o], a), unpremultiplied(s2[o], a), a};
        }
      } else {
        p = {s0[o], s1[o], s2[o], 255};
      }
    } else {
      u8 a = 255, v = s0[o];
      if constexpr (Alpha) {
        a = sa[o];
        v = unpremultiplied(v, a);
      }
      // Inverted only after the division, because the stored sample is black times alpha. A fully
      // transparent pixel therefore reads as 255, 255, 255 with alpha 0.
      if constexpr (S == Space::Black) v = static_cast<u8>(255 - v);
      p = {v, v, v, a};
    }
    out[j] = p;
  }
}

// The four inks pass through without colour conversion; only alpha is divided out.
template <bool Alpha, int Stride>
void getCMYKA(const u8* const* s, int stride, CMYKAPixel* __restrict out, int count) {
  const ptrdiff_t st = Stride ? Stride : stride;
  const u8* __restrict s0 = s[0];
  const u8* __restrict s1 = s[1];
  const u8* __restrict s2 = s[2];
  const u8* __restrict s3 = s[3];
  // May be null when the layout has no alpha; only the Alpha instances read it.
  const u8* __restrict sa = s[4];
  for (int j = 0; j < count; ++j) {
    const ptrdiff_t o = j * st;
    CMYKAPixel p;
    if constexpr (Alpha) {
      const u8 a = sa[o];
      if (a == 255) {
        p = {s0[o], s1[o], s2[o], s3[o], 255};
      } else {
        p = {unpremultiplied(s0[o], a), unpremultiplied(s1[o], a), unpremultiplied(s2[o], a), unpremultiplied(s3[o], a), a};
      }
    } else {
      p = {s0[o], s1[o], s2[o], s3[o], 255};
    }
    out[j] = p;
  }
}

// Premultiplies by A, rounded (A = 255 leaves c as it is), and
// writes the colour samples, then A when the layout has room for it.
template <Space S, bool Alpha, int Stride>
void putRGBA(u8* const* d, int stride, const RGBAPixel* __restrict in, int count) {
  const ptrdiff_t st = Stride ? Stride : stride;
  constexpr int n = colours(S);
  u8* __restrict d0 = d[0];
  u8* __restrict d1 = d[1];
  u8* __restrict d2 = d[2];
  // Null when no alpha sample was located; only the Alpha instances write through it.
  u8* __restrict da = d[n];
  for (int j = 0; j < count; ++j) {
    const ptrdiff_t o = j * st;
    const RGBAPixel p = in[j];
    const unsigned a = p.a;
    if constexpr (S == Space::RGB) {
      // Premultiplied even where no alpha is stored, which leaves the colour as if laid over
      // black: 200 at alpha 128 is stored as 100.
      d0[o] = premultiplied(p.r, a);
      d1[o] = premultiplied(p.g, a);
      d2[o] = premultiplied(p.b, a);
    } else {
      // Grey is taken from the straight colours, inverted for Black and only then premultiplied,
      // the reverse of the order in getRGBA(). For Black, a transparent pixel thus stores 0, which
      // means no black.
      unsigned v = grey(p.r, p.g, p.b);
      if constexpr (S == Space::Black) v = 255 - v;
      d0[o] = premultiplied(v, a);
    }
    if constexpr (Alpha) da[o] = p.a;
  }
}

template <bool Alpha, int Stride>
void putCMYKA(u8* const* d, int stride, const CMYKAPixel* __restrict in, int count) {
  const ptrdiff_t st = Stride ? Stride : stride;
  u8* __restrict d0 = d[0];
  u8* __restrict d1 = d[1];
  u8* __restrict d2 = d[2];
  u8* __restrict d3 = d[3];
  u8* __restrict da = d[4];
  for (int j = 0; j < count; ++j) {
    const ptrdiff_t o = j * st;
    const CMYKAPixel p = in[j];
    const unsigned a = p.a;
    // As in putRGBA(), the inks are premultiplied whether or not alpha is stored, so transparency
    // without an alpha sample thins the ink.
    d0[o] = premultiplied(p.c, a);
    d1[o] = premultiplied(p.m, a);
    d2[o] = premultiplied(p.y, a);
    d3[o] = premultiplied(p.k, a);
    if constexpr (Alpha) da[o] = p.a;
  }
}

// One instance per stride class: 1 (planar 8-bit, unpacked narrow samples),
// the pixel's own size (meshed 8-bit), anything else at run time.
template <Space S, bool Alpha>
GetKernel<RGBAPixel> pickGetRGBA(int stride) {
  // Meshed 8-bit RGBA has stride 4 and matches this. The same samples at 16 bits have stride 8,
  // and RGB with an ignored fourth sample has 4 against 3; both take the run-time instance.
  constexpr int natural = colours(S) + (Alpha ? 1 : 0);
  if (stride == 1) return getRGBA<S, Alpha, 1>;
  if (stride == natural) return getRGBA<S, Alpha, natural>;
  return getRGBA<S, Alpha, 0>;
}

// Must choose by the same stride classes as pickGetRGBA(), since putRGBA() ignores its argument in
// the same way.
template <Space S, bool Alpha>
PutKernel<RGBAPixel> pickPutRGBA(int stride) {
  constexpr int natural = colours(S) + (Alpha ? 1 : 0);
  if (stride == 1) return putRGBA<S, Alpha, 1>;
  if (stride == natural) return putRGBA<S, Alpha, natural>;
  return putRGBA<S, Alpha, 0>;
}

template <bool Alpha>
GetKernel<CMYKAPixel> pickGetCMYKA(int stride) {
  // Stride 1 covers planar 8-bit data and the unpacked buffers of narrow samples.
  if (stride == 1) return getCMYKA<Alpha, 1>;
  if (stride == (Alpha ? 5 : 4)) return getCMYKA<Alpha, Alpha ? 5 : 4>;
  return getCMYKA<Alpha, 0>;
}

template <bool Alpha>
PutKernel<CMYKAPixel> pickPutCMYKA(int stride) {
  if (stride == 1) return putCMYKA<Alpha, 1>;
  if (stride == (Alpha ? 5 : 4)) return putCMYKA<Alpha, Alpha ? 5 : 4>;
  return putCMYKA<Alpha, 0>;
}

// ---- drivers ---------------------------------------------------------------

template <class Pixel>
void runGet(const Run& run, int samples, GetKernel<Pixel> kernel, Pixel* out, int count) {
  // Whole bytes are read in place, in one call for the whole run.
  if (run.bits >= 8) {
    kernel(run.at, run.stride, out, count);
    return;
  }
  // Left uninitialised: only the first `samples` rows are filled. The kernel must therefore read
  // alpha only if alpha was counted in `samples`.
  u8 buffer[5][kChunk];
  const u8* s[5] = {buffer[0], buffer[1], buffer[2], buffer[3], buffer[4]};
  for (int first = 0; first < count; first += kChunk) {
    // The last chunk may be short: 600 pixels go as 256, 256 and 88.
    const int n = std::min(kChunk, count - first);
    for (int i = 0; i < samples; ++i) unpackSamples(run, i, first, buffer[i], n);
    // Unpacked samples lie one byte apart, so callers must have picked the kernel for stride 1.
    kernel(s, 1, out + first, n);
  }
}

template <class Pixel>
void runPut(const Run& run, int samples, PutKernel<Pixel> kernel, const Pixel* in, int count) {
  if (run.bits >= 8) {
    kernel(run.at, run.stride, in, count);
    return;
  }
  u8 buffer[5][kChunk];
  u8* d[5] = {buffer[0], buffer[1], buffer[2], buffer[3], buffer[4]};
  for (int first = 0; first < count; first += kChunk) {
    const int n = std::min(kChunk, count - first);
    // The kernel has to fill the buffers before they are packed, the opposite order to runGet().
    kernel(d, 1, in + first, n);
    for (int i = 0; i < samples; ++i) packSamples(run, i, first, buffer[i], n);
  }
}

// Colour samples, and whether an alpha sample follows them, for a colour
// space and a layout; false when the layout lacks colour samples.
bool samplesFor(Space s, int samplesPerPixel, bool alphaWanted, int& colourCount, bool& alpha) {
  colourCount = colours(s);
  if (samplesPerPixel < colourCount) return false;
  // An alpha that is wanted but has no sample counts as absent, and the pixels then read as
  // opaque. Samples beyond those used are stepped over.
  alpha = alphaWanted && samplesPerPixel > colourCount;
  return true;
}

// ---- copying raw bits --------------------------------------------------------

// Copies n bits, MSB first, keeping every destination bit outside the run.
void copyBits(const u8* src, i64 srcBit, u8* dst, i64 dstBit, i64 n) {
  // Also stops negative lengths, which the masks and the size passed to memmove could not take.
  if (n <= 0) return;
  src += srcBit >> 3;
  dst += dstBit >> 3;
  const int so = static_cast<int>(srcBit & 7);
  const int doff = static_cast<int>(dstBit & 7);
  // With equal bit offsets the middle of the run is whole bytes, and only the two ends need masks.
  if (so == doff) {
    i64 left = n;
    if (doff) {  // the partial first byte
      const int k = static_cast<int>(std::min<i64>(8 - doff, left));
      // Bits doff to doff + k − 1, counted from the top. Offset 3 and 4 bits give 0x1F & ~0x01 =
      // 0x1E, so a run that ends inside its first byte is cut on both sides.
      const unsigned m = ((0xFFu >> doff) & ~(0xFFu >> (doff + k))) & 0xFFu;
      *dst = static_cast<u8>((*dst & ~m) | (*src & m));
      ++src, ++dst;
      left -= k;
    }
    const i64 whole = left >> 3;
    if (whole > 0) std::memmove(dst, src, static_cast<size_t>(whole));
    src += whole, dst += whole;
    left &= 7;
    if (left) {  // the partial last byte
      // The top `left` bits: 3 bits left give 0xE0.
      const unsigned m = (0xFF00u >> left) & 0xFFu;
      *dst = static_cast<u8>((*dst & ~m) | (*src & m));
    }
    return;
  }
  // Different offsets: fill the destination byte by byte from a 16-bit
  // window on the source, reading the second source byte only when the
  // bits wanted reach into it.
  i64 s = so, t = doff, left = n;
  while (left > 0) {
    const int o = static_cast<int>(t & 7);
    // Each step stops at the end of a destination byte. Going from offset 2 to offset 5 with 10
    // bits takes 3 bits, then 7.
    const int k = static_cast<int>(std::min<i64>(8 - o, left));
    const u8* sp = src + (s >> 3);
    const int sb = static_cast<int>(s & 7);
    unsigned window = static_cast<unsigned>(sp[0]) << 8;
    // Without this test the last step could read one byte past the end of the source. In the
    // example above, the first step needs 2 + 3 = 5 bits and stays in one byte; the second needs 5
    // + 7 = 12 and reads two.
    if (sb + k > 8) window |= sp[1];
    // Brings the wanted bits to the bottom of the window; the second step of the example shifts by
    // 16 − 5 − 7 = 4 and keeps 7 bits.
    const unsigned bits = (window >> (16 - sb - k)) & ((1u << k) - 1);
    const unsigned m = ((1u << k) - 1) << (8 - o - k);
    u8& d = dst[t >> 3];
    d = static_cast<u8>((d & ~m) | (bits << (8 - o - k)));
    s += k, t += k, left -= k;
  }
}

}  // namespace

void HVGetRowRGBA(unsigned char* const planes[], RGBAPixel* pixels, int x, int row, int count, int bytesPerRow,
                  int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName, bool isPlanar,
                  bool hasAlpha) {
  const Space space = spaceNamed(colorSpaceName);
  // Tested before the count, so a wrong colour space ends the process even for an empty run.
  if (space == Space::Other || space == Space::CMYK) {
    std::printf("Illegal colorspace '%s' in HVGetRowRGBA\n", colorSpaceName.c_str());
    std::fflush(stdout);
    std::exit(100);
  }
  if (count <= 0) return;
  int colourCount;
  bool alpha;
  Run run;
  // The order matters: samplesFor() sets alpha, which the sample count for locate() needs, and ||
  // skips locate() when it fails.
  if (!samplesFor(space, samplesPerPixel, hasAlpha, colourCount, alpha) ||
      !locate(run, planes, x, row, bytesPerRow, bitsPerSample, samplesPerPixel, isPlanar,
              colourCount + (alpha ? 1 : 0))) {
    // A layout that cannot be read gives transparent black, so the caller's pixels are always set.
    std::fill(pixels, pixels + count, RGBAPixel{0, 0, 0, 0});
    return;
  }
  // The sample count must match exactly. Four samples with hasAlpha false fall through to the
  // kernel, which steps over the fourth.
  if (space == Space::RGB && bitsPerSample == 8 && !isPlanar && samplesPerPixel == (alpha ? 4 : 3)) {
    if (alpha)
      pixelrow::getRGBA8(run.at[0], pixels, count);
    else
      pixelrow::getRGB8(run.at[0], pixels, count);
    return;
  }
  if (space == Space::RGB && bitsPerSample == 8 && isPlanar) {
    // Without alpha only three planes were located, so the last pointer is null and the alpha flag
    // must go with it.
    const u8* s[4] = {run.at[0], run.at[1], run.at[2], run.at[3]};
    pixelrow::getPlanarRGBA8(s, alpha, pixels, count);
    return;
  }
  // Narrow samples reach the kernel unpacked, hence stride 1 whatever the row looks like.
  const int stride = run.bits >= 8 ? run.stride : 1;
  GetKernel<RGBAPixel> kernel;
  switch (space) {
    case Space::White:
      kernel = alpha ? pickGetRGBA<Space::White, true>(stride) : pickGetRGBA<Space::White, false>(stride);
      break;
    case Space::Black:
      kernel = alpha ? pickGetRGBA<Space::Black, true>(stride) : pickGetRGBA<Space::Black, false>(stride);
      break;
    // Only RGB is left here; CMYK and Other have ended the process above.
    default: kernel = alpha ? pickGetRGBA<Space::RGB, true>(stride) : pickGetRGBA<Space::RGB, false>(stride); break;
  }
  runGet(run, colourCount + (alpha ? 1 : 0), kernel, pixels, count);
}

void HVGetRowCMYKA(unsigned char* const planes[], CMYKAPixel* pixels, int x, int row, int count, int bytesPerRow,
                   int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName, bool isPlanar,
                   bool hasAlpha) {
  if (spaceNamed(colorSpaceName) != Space::CMYK) illegalSpace("Illegal colorspace in HVGetRowCMYKA\n\n");
  if (count <= 0) return;
  int colourCount;
  bool alpha;
  Run run;
  if (!samplesFor(Space::CMYK, samplesPerPixel, hasAlpha, colourCount, alpha) ||
      !locate(run, planes, x, row, bytesPerRow, bitsPerSample, samplesPerPixel, isPlanar,
              colourCount + (alpha ? 1 : 0))) {
    std::fill(pixels, pixels + count, CMYKAPixel{0, 0, 0, 0, 0});
    return;
  }
  // Four-sample data without alpha is not taken here; it goes to the kernel with stride 4.
  if (bitsPerSample == 8 && !isPlanar && alpha && samplesPerPixel == 5) {
    pixelrow::getCMYKA8(run.at[0], pixels, count);
    return;
  }
  const int stride = run.bits >= 8 ? run.stride : 1;
  runGet(run, colourCount + (alpha ? 1 : 0), alpha ? pickGetCMYKA<true>(stride) : pickGetCMYKA<false>(stride),
         pixels, count);
}

void HVPutRowRGBA(unsigned char* const planes[], const RGBAPixel* pixels, int x, int row, int count, int bytesPerRow,
                  int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName, bool isPlanar,
                  bool hasAlpha) {
  const Space space = spaceNamed(colorSpaceName);
  if (space == Space::Other || space == Space::CMYK) illegalSpace("Illegal colorspace in HVPutRowRGBA\n\n");
  if (count <= 0) return;
  const int colourCount = colours(space);
  // A put that does not fit the layout writes nothing and reports nothing, unlike a get, which
  // clears its output.
  if (samplesPerPixel < colourCount) return;
  if (space == Space::RGB && bitsPerSample == 8 && !isPlanar && samplesPerPixel == (hasAlpha ? 4 : 3)) {
    u8* p = planes[0] + static_cast<i64>(row) * bytesPerRow + static_cast<i64>(x) * samplesPerPixel;
    if (hasAlpha)
      pixelrow::putRGBA8(p, pixels, count);
    else
      pixelrow::putRGB8(p, pixels, count);
    return;
  }
  // Every other layout writes as many samples as it holds, alpha included.
  const bool alpha = samplesPerPixel > colourCount;
  // hasAlpha no longer counts from here on; an extra sample gets the alpha even if the caller said
  // there is none.
  Run run;
  if (!locate(run, planes, x, row, bytesPerRow, bitsPerSample, samplesPerPixel, isPlanar,
              colourCount + (alpha ? 1 : 0)))
    return;
  if (space == Space::RGB && bitsPerSample == 8 && isPlanar) {
    pixelrow::putPlanarRGBA8(run.at, alpha, pixels, count);
    return;
  }
  const int stride = run.bits >= 8 ? run.stride : 1;
  PutKernel<RGBAPixel> kernel;
  switch (space) {
    case Space::White:
      kernel = alpha ? pickPutRGBA<Space::White, true>(stride) : pickPutRGBA<Space::White, false>(stride);
      break;
    case Space::Black:
      kernel = alpha ? pickPutRGBA<Space::Black, true>(stride) : pickPutRGBA<Space::Black, false>(stride);
      break;
    default: kernel = alpha ? pickPutRGBA<Space::RGB, true>(stride) : pickPutRGBA<Space::RGB, false>(stride); break;
  }
  runPut(run, colourCount + (alpha ? 1 : 0), kernel, pixels, count);
}

void HVPutRowCMYKA(unsigned char* const planes[], const CMYKAPixel* pixels, int x, int row, int count,
                   int bytesPerRow, int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName,
                   bool isPlanar) {
  if (spaceNamed(colorSpaceName) != Space::CMYK) illegalSpace("Illegal colorspace in HVPutRowCMYKA\n\n");
  // There is no hasAlpha parameter: a fifth sample is taken to be alpha.
  if (count <= 0 || samplesPerPixel < 4) return;
  const bool alpha = samplesPerPixel > 4;
  Run run;
  if (!locate(run, planes, x, row, bytesPerRow, bitsPerSample, samplesPerPixel, isPlanar, alpha ? 5 : 4)) return;
  if (bitsPerSample == 8 && !isPlanar && samplesPerPixel == 5) {
    pixelrow::putCMYKA8(run.at[0], pixels, count);
    return;
  }
  const int stride = run.bits >= 8 ? run.stride : 1;
  runPut(run, alpha ? 5 : 4, alpha ? pickPutCMYKA<true>(stride) : pickPutCMYKA<false>(stride), pixels, count);
}

RGB8Layout HVRGB8LayoutOf(int bitsPerSample, int samplesPerPixel, const std::string& colorSpaceName, bool isPlanar,
                          bool hasAlpha) {
  // Anything but three 8-bit RGB samples without alpha answers None, for which the RGB8 row
  // functions copy nothing.
  if (bitsPerSample != 8 || samplesPerPixel != 3 || hasAlpha || spaceNamed(colorSpaceName) != Space::RGB)
    return RGB8Layout::None;
  return isPlanar ? RGB8Layout::Planar : RGB8Layout::Meshed;
}

void HVGetRowRGB8(unsigned char* const planes[], RGB8Pixel* pixels, int x, int row, int count, int bytesPerRow,
                  RGB8Layout layout) {
  if (count <= 0) return;
  const i64 offset = static_cast<i64>(row) * bytesPerRow;
  // Relies on RGB8Pixel being exactly three bytes in the order of the samples. Nothing is
  // converted.
  if (layout == RGB8Layout::Meshed)
    std::memcpy(pixels, planes[0] + offset + static_cast<i64>(x) * 3, static_cast<size_t>(count) * 3);
  else if (layout == RGB8Layout::Planar)
    pixelrow::interleave3(planes[0] + offset + x, planes[1] + offset + x, planes[2] + offset + x,
                          reinterpret_cast<u8*>(pixels), count);
}

void HVPutRowRGB8(unsigned char* const planes[], const RGB8Pixel* pixels, int x, int row, int count, int bytesPerRow,
                  RGB8Layout layout) {
  if (count <= 0) return;
  const i64 offset = static_cast<i64>(row) * bytesPerRow;
  // Mirrors HVGetRowRGB8(): with None the planes are left as they were.
  if (layout == RGB8Layout::Meshed)
    std::memcpy(planes[0] + offset + static_cast<i64>(x) * 3, pixels, static_cast<size_t>(count) * 3);
  else if (layout == RGB8Layout::Planar)
    pixelrow::deinterleave3(reinterpret_cast<const u8*>(pixels), planes[0] + offset + x, planes[1] + offset + x,
                            planes[2] + offset + x, count);
}

void HVBlitRow(unsigned char* const srcPlanes[], int srcBytesPerRow, int srcX, int srcRow, int count,
               unsigned char* const dstPlanes[], int dstBytesPerRow, int dstX, int dstRow, int bitsPerSample,
               int samplesPerPixel, bool isPlanar) {
  // Source and destination share one layout, so only bits move, without conversion. Being 64-bit,
  // it also widens the products with srcX and dstX below.
  const i64 bpp = static_cast<i64>(bitsPerSample) * (isPlanar ? 1 : samplesPerPixel);
  const i64 bits = static_cast<i64>(count) * bpp;
  if (bits <= 0) return;
  // Meshed data is one plane that holds all samples, so the remaining pointers are not read.
  const int planeCount = isPlanar ? samplesPerPixel : 1;
  for (int p = 0; p < planeCount; ++p) {
    copyBits(srcPlanes[p] + static_cast<i64>(srcRow) * srcBytesPerRow, srcX * bpp,
             dstPlanes[p] + static_cast<i64>(dstRow) * dstBytesPerRow, dstX * bpp, bits);
  }
}

void HVBlitRect(unsigned char* const srcPlanes[], int srcBytesPerRow, int srcX, int srcRow, int width, int height,
                unsigned char* const dstPlanes[], int dstBytesPerRow, int dstX, int dstRow, int bitsPerSample,
                int samplesPerPixel, bool isPlanar) {
  // Rows go in increasing order, each copied on its own; a height of zero or less copies nothing.
  for (int r = 0; r < height; ++r)
    HVBlitRow(srcPlanes, srcBytesPerRow, srcX, srcRow + r, width, dstPlanes, dstBytesPerRow, dstX, dstRow + r,
              bitsPerSample, samplesPerPixel, isPlanar);
}
