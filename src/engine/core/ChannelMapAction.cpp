#include "engine/core/ChannelMapAction.h"

#include "document/masks/Mask.h"
#include "kit/SimdDispatch.h"
#include "raster/PixelReciprocals.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// Opaque layouts map 64 samples at a time with AVX-512 VBMI byte permutes
// when simdLevel() allows them. Both kernels give the same bytes.
#if OV_SIMD_X86
#include <immintrin.h>
#define OV_MAP_VBMI 1
#endif

namespace {

using u8 = uint8_t;


// The stored samples are premultiplied; they convert exactly as the
// bitmap's own row functions convert them, so the in-place path writes what
// the general pipeline would. A stored sample above its alpha, which no
// writer of ours makes, reads as 255.
struct Conversion {
  static int straight(int c, int a) { return unpremultiplied(unsigned(c), unsigned(a)); }
  static int stored(int c, int a) { return premultiplied(unsigned(c), unsigned(a)); }
};

using Tables = const u8 (*)[256];

// N colour samples a pixel, no alpha: every sample through its table.
template <int N>
void mapOpaque(u8* __restrict p, int count, Tables t) {
  const u8* __restrict t0 = t[0];
  const u8* __restrict t1 = t[1];
  const u8* __restrict t2 = t[2];
  const u8* __restrict t3 = t[N - 1];
  for (int j = 0; j < count; ++j, p += N) {
    p[0] = t0[p[0]];
    p[1] = t1[p[1]];
    p[2] = t2[p[2]];
    if constexpr (N == 4) p[3] = t3[p[3]];
  }
}

#if OV_MAP_VBMI

#define OV_VBMI OV_TARGET_AVX512VBMI

// One 256-entry table in four registers of 64 entries.
struct VectorTable {
  __m512i part[4];
};

OV_VBMI inline VectorTable loadTable(const u8* t) {
  return {{_mm512_loadu_si512(t), _mm512_loadu_si512(t + 64), _mm512_loadu_si512(t + 128),
           _mm512_loadu_si512(t + 192)}};
}

// Each byte of v through the table: two 128-entry permutes, chosen by the top bit.
OV_VBMI inline __m512i lookUp(const VectorTable& t, __m512i v) {
  const __m512i low = _mm512_permutex2var_epi8(t.part[0], v, t.part[1]);
  const __m512i high = _mm512_permutex2var_epi8(t.part[2], v, t.part[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Lanes whose sample is channel k of a pixel when the vector starts `phase`
// samples into a pixel of N samples.
constexpr uint64_t channelLanes(int n, int k, int phase) {
  uint64_t m = 0;
  for (int i = 0; i < 64; ++i)
    if ((i + phase) % n == k) m |= uint64_t(1) << i;
  return m;
}

// [v][k]: the lanes of channel k in vector v of a block of N vectors; vector
// v starts (64 × v) % N samples into a pixel.
template <int N>
struct BlockLanes {
  uint64_t mask[N][N];
};

template <int N>
constexpr BlockLanes<N> makeBlockLanes() {
  BlockLanes<N> l{};
  for (int v = 0; v < N; ++v)
    for (int k = 0; k < N; ++k) l.mask[v][k] = channelLanes(N, k, (64 * v) % N);
  return l;
}

// Whole blocks of N vectors (64 pixels), then the rest one pixel at a time.
template <int N>
OV_VBMI void mapOpaqueVector(u8* p, int count, Tables t) {
  static constexpr BlockLanes<N> kLanes = makeBlockLanes<N>();
  VectorTable table[N];
  for (int k = 0; k < N; ++k) table[k] = loadTable(t[k]);
  const int blocks = count / 64;
  for (int b = 0; b < blocks; ++b, p += 64 * N) {
    // Rows arrive bottom row first, which runs backwards through memory;
    // the hardware's stream prefetch needs help to keep ahead.
    for (int v = 0; v < N; ++v) _mm_prefetch(reinterpret_cast<const char*>(p) + 1024 + 64 * v, _MM_HINT_T0);
    for (int v = 0; v < N; ++v) {
      u8* q = p + 64 * v;
      const __m512i in = _mm512_loadu_si512(q);
      __m512i out = lookUp(table[N - 1], in);
      for (int k = 0; k < N - 1; ++k)
        out = _mm512_mask_blend_epi8(static_cast<__mmask64>(kLanes.mask[v][k]), out, lookUp(table[k], in));
      _mm512_storeu_si512(q, out);
    }
  }
  mapOpaque<N>(p, count - blocks * 64, t);
}

#undef OV_VBMI

bool hasVBMI() { return simdAllows(SimdLevel::AVX512VBMI); }

#endif

using OpaqueKernel = void (*)(u8*, int, Tables);

template <int N>
OpaqueKernel opaqueKernel() {
#if OV_MAP_VBMI
  if (hasVBMI()) return mapOpaqueVector<N>;
#endif
  return mapOpaque<N>;
}

template <int N>
void mapOpaqueMasked(u8* __restrict p, int count, Tables t, const u8* __restrict m) {
  for (int j = 0; j < count; ++j, p += N) {
    const int mj = m[j];
    if (mj == 0) continue;
    if (mj == 255) {
      for (int k = 0; k < N; ++k) p[k] = t[k][p[k]];
      continue;
    }
    const int w = mj + (mj >> 7);
    for (int k = 0; k < N; ++k) p[k] = static_cast<u8>((w * t[k][p[k]] + p[k] * (256 - w)) >> 8);
  }
}

// Writes the mapped straight pixel back premultiplied. A pixel whose straight
// values come out as they went in keeps its stored samples: the round trip
// is exact for every level up to the alpha, but a sample above its alpha
// would come back lowered, and an operation that changes nothing must not
// change the bytes.
template <int N>
inline void storeChanged(u8* p, const int* s, int a, const int* c, int a2) {
  bool same = a2 == a;
  for (int k = 0; k < N; ++k) same &= c[k] == s[k];
  if (same) return;
  for (int k = 0; k < N; ++k) p[k] = static_cast<u8>(Conversion::stored(c[k], a2));
  p[N] = static_cast<u8>(a2);
}

// N colour samples then alpha.
template <int N>
void mapWithAlpha(u8* __restrict p, int count, Tables t) {
  for (int j = 0; j < count; ++j, p += N + 1) {
    const int a = p[N];
    int s[N], c[N];
    for (int k = 0; k < N; ++k) {
      s[k] = Conversion::straight(p[k], a);
      c[k] = t[k][s[k]];
    }
    storeChanged<N>(p, s, a, c, t[N][a]);
  }
}

template <int N>
void mapWithAlphaMasked(u8* __restrict p, int count, Tables t, const u8* __restrict m) {
  for (int j = 0; j < count; ++j, p += N + 1) {
    const int mj = m[j];
    if (mj == 0) continue;
    const int a = p[N];
    int s[N], c[N], a2;
    for (int k = 0; k < N; ++k) s[k] = Conversion::straight(p[k], a);
    if (mj == 255) {
      for (int k = 0; k < N; ++k) c[k] = t[k][s[k]];
      a2 = t[N][a];
    } else {
      const int w = mj + (mj >> 7);
      const int pw = w * t[N][a], qw = (256 - w) * a;
      const int sum = pw + qw;
      const int divisor = sum ? sum : 1;
      for (int k = 0; k < N; ++k) c[k] = (pw * t[k][s[k]] + s[k] * qw) / divisor;
      a2 = sum >> 8;
    }
    storeChanged<N>(p, s, a, c, a2);
  }
}

int tableEntry(double v) {
  const double e = std::trunc(v * 255.0 + 0.5);
  if (!(e > 0)) return 0;  // NaN too
  return e > 255 ? 255 : static_cast<int>(e);
}

}  // namespace

void ChannelMapAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
}

void ChannelMapAction::getTransferFunction(double values[8], double x) {
  for (int i = 0; i < 8; ++i) values[i] = x;
}

void ChannelMapAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  buildTables();
  checkDirectAccess();
}

void ChannelMapAction::buildTables() {
  int* tables[8] = {red, green, blue, alpha, cyan, magenta, yellow, black};
  for (int i = 0; i < 256; ++i) {
    double v[8];
    getTransferFunction(v, i / 255.0);
    for (int k = 0; k < 8; ++k) tables[k][i] = tableEntry(v[k]);
  }
}

void ChannelMapAction::checkDirectAccess() {
  directAccess = false;
  directBitmap_ = nullptr;
  directData = nullptr;
  directOperation_ = nullptr;
  directMaskedOperation_ = nullptr;
  auto* bitmap = dynamic_cast<OBitmap*>(source.get());
  // The ground must be the source too: the masked blend reads the very
  // samples it replaces.
  if (!bitmap || !destination || static_cast<PixelSource*>(destination.get()) != source.get() || ground != source ||
      intensity != 256 || !bitmap->initialized())
    return;
  const HVBitmap::Cache& c = bitmap->cache();
  const bool rgb = c.space == NSCalibratedRGBColorSpace || c.space == NSDeviceRGBColorSpace;
  const bool cmyk = c.space == NSDeviceCMYKColorSpace;
  const int colours = rgb ? 3 : 4;
  if ((!rgb && !cmyk) || c.planar || c.bps != 8 || c.spp != colours + (c.alpha ? 1 : 0) || c.bpp != 8 * c.spp ||
      !c.data[0] || c.pixelsWide != pixelsWide || c.pixelsHigh != pixelsHigh)
    return;
  directBitmap_ = bitmap;
  directData = c.data[0];
  directBytesPerRow = c.bpr;
  directBytesPerPixel = c.bpp / 8;
  directHasAlpha = c.alpha;
  directWidth = c.pixelsWide;
  directHeight = c.pixelsHigh;
  const int* colourTables[4] = {red, green, blue, nullptr};
  if (cmyk) {
    colourTables[0] = cyan;
    colourTables[1] = magenta;
    colourTables[2] = yellow;
    colourTables[3] = black;
  }
  for (int k = 0; k < colours; ++k)
    for (int i = 0; i < 256; ++i) lookup_[k][i] = static_cast<uint8_t>(colourTables[k][i]);
  for (int i = 0; i < 256; ++i) lookup_[colours][i] = static_cast<uint8_t>(alpha[i]);
  // One pair of span operations per layout, chosen here for the whole run.
  if (rgb && !c.alpha) {
    directOperation_ = &ChannelMapAction::copyRGBmeshed;
    directMaskedOperation_ = &ChannelMapAction::copyRGBmeshed;
  } else if (rgb) {
    directOperation_ = &ChannelMapAction::copyRGBAmeshed;
    directMaskedOperation_ = &ChannelMapAction::copyRGBAmeshed;
  } else if (!c.alpha) {
    directOperation_ = &ChannelMapAction::copyCMYKmeshed;
    directMaskedOperation_ = &ChannelMapAction::copyCMYKmeshed;
  } else {
    directOperation_ = &ChannelMapAction::copyCMYKAmeshed;
    directMaskedOperation_ = &ChannelMapAction::copyCMYKAmeshed;
  }
  opaqueKernel_ = rgb ? opaqueKernel<3>() : opaqueKernel<4>();
  directAccess = true;
}

void ChannelMapAction::getRGBAPixel(RGBAPixel* p, int, int, int count) {
  for (int i = 0; i < count; ++i)
    p[i] = {static_cast<uint8_t>(red[p[i].r]), static_cast<uint8_t>(green[p[i].g]), static_cast<uint8_t>(blue[p[i].b]),
            static_cast<uint8_t>(alpha[p[i].a])};
}

void ChannelMapAction::getCMYKAPixel(CMYKAPixel* p, int, int, int count) {
  for (int i = 0; i < count; ++i)
    p[i] = {static_cast<uint8_t>(cyan[p[i].c]), static_cast<uint8_t>(magenta[p[i].m]),
            static_cast<uint8_t>(yellow[p[i].y]), static_cast<uint8_t>(black[p[i].k]),
            static_cast<uint8_t>(alpha[p[i].a])};
}

bool ChannelMapAction::rowIsFullySelected(int y) const {
  if (ignoreMask || !mask) return true;
  // A plain mask is one weight inside its bounds: full only at intensity 1.
  return mask->isFullMask() && mask->intensity() >= 1.0 && y >= mask->minY() && y <= mask->maxY();
}

void ChannelMapAction::compositeRow(int y) {
  if (!directAccess || brushMode || compositing != 6 || filtering != 11) {
    Action::compositeRow(y);
    return;
  }
  if (y < 0 || y >= directHeight) return;
  const int first = std::max(0, mask ? mask->processMinX() : 0);
  const int last = std::min(directWidth - 1, mask ? mask->processMaxX() : directWidth - 1);
  if (last < first) return;
  const int count = last - first + 1;
  directBitmap_->createUndoAt(first, y, count);
  if (rowIsFullySelected(y)) {
    (this->*directOperation_)(first, y, count);
  } else {
    mask->getSpan(msk, first, y, count);
    (this->*directMaskedOperation_)(first, y, count, msk);
  }
}

unsigned char* ChannelMapAction::samplesAt(int x, int y) const {
  return directData + static_cast<ptrdiff_t>(directHeight - 1 - y) * directBytesPerRow +
         static_cast<ptrdiff_t>(x) * directBytesPerPixel;
}

void ChannelMapAction::copyRGBmeshed(int x, int y, int count) { opaqueKernel_(samplesAt(x, y), count, lookup_); }

void ChannelMapAction::copyRGBAmeshed(int x, int y, int count) {
  mapWithAlpha<3>(samplesAt(x, y), count, lookup_);
}

void ChannelMapAction::copyCMYKmeshed(int x, int y, int count) { opaqueKernel_(samplesAt(x, y), count, lookup_); }

void ChannelMapAction::copyCMYKAmeshed(int x, int y, int count) {
  mapWithAlpha<4>(samplesAt(x, y), count, lookup_);
}

void ChannelMapAction::copyRGBmeshed(int x, int y, int count, const unsigned char* mask) {
  mapOpaqueMasked<3>(samplesAt(x, y), count, lookup_, mask);
}

void ChannelMapAction::copyRGBAmeshed(int x, int y, int count, const unsigned char* mask) {
  mapWithAlphaMasked<3>(samplesAt(x, y), count, lookup_, mask);
}

void ChannelMapAction::copyCMYKmeshed(int x, int y, int count, const unsigned char* mask) {
  mapOpaqueMasked<4>(samplesAt(x, y), count, lookup_, mask);
}

void ChannelMapAction::copyCMYKAmeshed(int x, int y, int count, const unsigned char* mask) {
  mapWithAlphaMasked<4>(samplesAt(x, y), count, lookup_, mask);
}
