// Interpolated reads: exact answers where they must be exact (constants,
// the source itself, transparency), and a point-wise reference in double
// precision, computed from the filters themselves, everywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "StraightImage.h"
#include "platform/UserDefaults.h"
#include "raster/PixelInterpolation.h"

using straightimage::StraightImage;

namespace {

constexpr int kModes[] = {0, 1, 2, 3, 4, 5, 6};
constexpr int kInterpolating[] = {0, 1, 3, 4, 5, 6};  // all but the gauss

double (*filter(int mode))(double) {
  switch (mode) {
    case 1:
      return ResamplingKernel::tent;
    case 2:
      return ResamplingKernel::gauss;
    case 3:
      return ResamplingKernel::cubic;
    case 4:
      return ResamplingKernel::catmullrom;
    case 5:
      return ResamplingKernel::lanczos2;
    case 6:
      return ResamplingKernel::lanczos3;
    default:
      return ResamplingKernel::box;
  }
}

int baseWidth(int mode) {
  const int widths[] = {1, 2, 3, 4, 4, 4, 6};
  return widths[mode];
}

std::shared_ptr<PixelInterpolation> interpolation(std::shared_ptr<StraightImage> image, int mode, double sx, double sy,
                                                  int wrap) {
  auto p = std::make_shared<PixelInterpolation>(std::move(image));
  p->setWrapMode(wrap);
  p->setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(sx, mode));
  p->setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(sy, mode));
  return p;
}

std::vector<uint8_t> one(PixelInterpolation& p, bool cmyk, double x, double y) {
  std::vector<uint8_t> out(cmyk ? 5 : 4, 0xAB);
  if (cmyk)
    p.getInterpolatedCMYKAPixel(reinterpret_cast<CMYKAPixel*>(out.data()), x, y);
  else
    p.getInterpolatedRGBAPixel(reinterpret_cast<RGBAPixel*>(out.data()), x, y);
  return out;
}

std::vector<uint8_t> run(PixelInterpolation& p, bool cmyk, double x, double y, double gap, int count) {
  std::vector<uint8_t> out(static_cast<size_t>(count) * (cmyk ? 5 : 4), 0xAB);
  if (cmyk)
    p.getInterpolatedCMYKAPixel(reinterpret_cast<CMYKAPixel*>(out.data()), x, y, gap, count);
  else
    p.getInterpolatedRGBAPixel(reinterpret_cast<RGBAPixel*>(out.data()), x, y, gap, count);
  return out;
}

std::vector<uint8_t> nth(const std::vector<uint8_t>& pixels, bool cmyk, int i) {
  const size_t px = cmyk ? 5 : 4;
  return std::vector<uint8_t>(pixels.begin() + static_cast<long>(i * px),
                              pixels.begin() + static_cast<long>((i + 1) * px));
}

// What the cache's wrap mode makes of (x, y): the source pixel, or null for
// a transparent zero.
const uint8_t* wrappedPixel(const StraightImage& s, int w, int h, int wrap, long x, long y) {
  if (wrap == 1) {
    x = std::clamp<long>(x, 0, w - 1);
    y = std::clamp<long>(y, 0, h - 1);
  } else if (wrap == 2) {
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
  } else if (x < 0 || x >= w || y < 0 || y >= h) {
    return nullptr;
  }
  return s.at(static_cast<int>(x), static_cast<int>(y));
}

struct Reference {
  double colour[4];
  double alpha;  // 0 … 1, unclamped
};

// The filter's own weights for the pixels whose distance d from pos lies
// in [−support / 512, support / 512), normalised to sum 1. Pixel n sits at n.
std::vector<std::pair<long, double>> weightsAround(int mode, double scale, double pos) {
  const double s = std::min(scale, 1.0);
  const double half = static_cast<int>(baseWidth(mode) * 256 / s) / 512.0;
  std::vector<std::pair<long, double>> w;
  double sum = 0;
  for (long n = static_cast<long>(std::floor(pos - half)) - 1; n <= static_cast<long>(std::ceil(pos + half)) + 1; ++n) {
    const double d = n - pos;
    if (d < -half || d >= half) continue;
    w.emplace_back(n, filter(mode)(s * d));
    sum += w.back().second;
  }
  for (auto& [n, v] : w) v /= sum;
  return w;
}

Reference reference(const StraightImage& s, int w, int h, int wrap, int mode, double sx, double sy, double x,
                    double y) {
  const int nc = static_cast<int>(s.pixelBytes()) - 1;
  Reference r{};
  double den = 0;
  for (const auto& [m, wy] : weightsAround(mode, sy, y))
    for (const auto& [n, wx] : weightsAround(mode, sx, x)) {
      const uint8_t* p = wrappedPixel(s, w, h, wrap, n, m);
      if (!p) continue;
      const double weight = wx * wy * p[nc] / 255.0;
      for (int c = 0; c < nc; ++c) r.colour[c] += weight * p[c];
      den += weight;
    }
  for (int c = 0; c < nc; ++c) r.colour[c] = den > 0 ? r.colour[c] / den : 0;
  r.alpha = den;
  return r;
}

// The largest difference from the reference: alpha always, colours where
// the reference is opaque enough for them to mean something.
int differenceFrom(const Reference& r, const std::vector<uint8_t>& got) {
  const int nc = static_cast<int>(got.size()) - 1;
  int worst = std::abs(got[static_cast<size_t>(nc)] - static_cast<int>(std::clamp(r.alpha * 255, 0.0, 255.0)));
  if (r.alpha * 255 >= 32)
    for (int c = 0; c < nc; ++c)
      worst = std::max(worst,
                       std::abs(got[static_cast<size_t>(c)] - static_cast<int>(std::clamp(r.colour[c], 0.0, 255.0))));
  return worst;
}

// Every kernel, at several scales, over both pixel kinds and all three
// wrap modes: single pixels and runs (forwards, backwards, finer and
// coarser than the source, and so far apart that a run goes in pieces) all
// stay within a few levels of the reference. Positions are whole 256ths of
// a pixel, where the weight table holds the filter exactly.
TEST(PixelInterpolation, MatchesThePointwiseReference) {
  struct Scales {
    double sx, sy;
  };
  const Scales scales[] = {{1, 1}, {0.5, 0.5}, {0.25, 1}, {1, 0.5}};
  const double gaps[] = {1.0, 2.0, 0.5, -1.5, 4.0, 700.5};
  constexpr int kW = 13, kH = 11, kTolerance = 3;
  std::mt19937 rng(105);
  std::uniform_int_distribution<int> at256(-3 * 256, (kW + 3) * 256);
  for (bool cmyk : {false, true}) {
    const auto image = StraightImage::random(kW, kH, cmyk, rng, 128);
    for (int mode : kModes)
      for (Scales sc : scales)
        for (int wrap : {0, 1, 2}) {
          auto p = interpolation(image, mode, sc.sx, sc.sy, wrap);
          const char* kind = cmyk ? "CMYKA" : "RGBA";
          for (int k = 0; k < 40; ++k) {
            const double x = at256(rng) / 256.0, y = at256(rng) / 256.0;
            const Reference r = reference(*image, kW, kH, wrap, mode, sc.sx, sc.sy, x, y);
            ASSERT_LE(differenceFrom(r, one(*p, cmyk, x, y)), kTolerance)
                << kind << " mode " << mode << " scale " << sc.sx << " x " << sc.sy << " wrap " << wrap << " at (" << x
                << ", " << y << ")";
          }
          for (double gap : gaps) {
            const double x = at256(rng) / 256.0, y = at256(rng) / 256.0;
            const int count = gap > 100 ? 200 : 24;
            const std::vector<uint8_t> got = run(*p, cmyk, x, y, gap, count);
            for (int i = 0; i < count; ++i) {
              const Reference r = reference(*image, kW, kH, wrap, mode, sc.sx, sc.sy, x + i * gap, y);
              ASSERT_LE(differenceFrom(r, nth(got, cmyk, i)), kTolerance)
                  << kind << " mode " << mode << " scale " << sc.sx << " x " << sc.sy << " wrap " << wrap
                  << " run from (" << x << ", " << y << ") gap " << gap << ", pixel " << i;
            }
          }
          EXPECT_FALSE(image->strayRead);
        }
  }
}

// RGBA runs take the processor's vector path where it has one, CMYKA runs
// never do: with C, M, Y = R, G, B and the same alpha the two must agree to
// the last bit, every alpha (0 and 1 included), odd counts and widths too.
TEST(PixelInterpolation, RGBAAndCMYKARunsAgree) {
  constexpr int kW = 23, kH = 9;
  std::mt19937 rng(6);
  auto rgba = StraightImage::random(kW, kH, false, rng);
  auto cmyk = std::make_shared<StraightImage>(kW, kH, true);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = rgba->at(x, y);
      uint8_t* q = cmyk->at(x, y);
      q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = static_cast<uint8_t>(rng()), q[4] = p[3];
    }
  const double scales[] = {1.0, 0.5, 0.37};
  const double gaps[] = {1.0, 2.0, 2.7, 0.33, -1.0, -3.1};
  std::uniform_real_distribution<double> pos(-4, kW + 4);
  for (int mode : kModes)
    for (double scale : scales)
      for (int wrap : {0, 1, 2}) {
        auto a = interpolation(rgba, mode, scale, scale, wrap);
        auto b = interpolation(cmyk, mode, scale, scale, wrap);
        for (double gap : gaps)
          for (int count : {1, 2, 7, 40}) {
            const double x = pos(rng), y = pos(rng) * kH / kW;
            const std::vector<uint8_t> ra = run(*a, false, x, y, gap, count), rb = run(*b, true, x, y, gap, count);
            for (int i = 0; i < count; ++i) {
              const std::vector<uint8_t> pa = nth(ra, false, i), pb = nth(rb, true, i);
              ASSERT_EQ(pa, (std::vector<uint8_t>{pb[0], pb[1], pb[2], pb[4]}))
                  << "mode " << mode << " scale " << scale << " wrap " << wrap << " gap " << gap << " count " << count
                  << " from (" << x << ", " << y << "), pixel " << i;
            }
          }
      }
}

// At scale 1, pixel (n, m) sits at (n, m): every filter but the gauss, which
// smooths by design, answers the source there exactly; a transparent
// pixel's colour does not survive.
TEST(PixelInterpolation, ScaleOneAtWholePositionsGivesTheSource) {
  constexpr int kW = 9, kH = 7;
  std::mt19937 rng(1);
  for (bool cmyk : {false, true}) {
    auto image = StraightImage::random(kW, kH, cmyk, rng, 1);
    image->at(4, 3)[cmyk ? 4 : 3] = 0;
    for (int mode : kInterpolating) {
      auto p = interpolation(image, mode, 1.0, 1.0, 1);
      for (int y = 0; y < kH; ++y) {
        const std::vector<uint8_t> row = run(*p, cmyk, 0.0, y, 1.0, kW);
        for (int x = 0; x < kW; ++x) {
          std::vector<uint8_t> want(image->at(x, y), image->at(x, y) + image->pixelBytes());
          if (want.back() == 0) std::fill(want.begin(), want.end(), 0);
          ASSERT_EQ(nth(row, cmyk, x), want) << "run, mode " << mode << " at (" << x << ", " << y << ")";
          ASSERT_EQ(one(*p, cmyk, x, y), want) << "pixel, mode " << mode << " at (" << x << ", " << y << ")";
        }
      }
    }
  }
}

// A constant image, seen through clamped or tiled edges, is the constant
// everywhere, whatever the kernel, the scale and the alpha.
TEST(PixelInterpolation, ConstantImagesStayConstant) {
  const uint8_t colours[][5] = {{10, 200, 30, 255, 255}, {255, 0, 128, 100, 100}, {7, 7, 250, 1, 1}};
  const double scales[] = {1.0, 0.5, 0.3};
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> pos(-20, 20);
  for (bool cmyk : {false, true})
    for (const uint8_t* colour : colours) {
      std::vector<uint8_t> want(colour, colour + (cmyk ? 5 : 4));
      want.back() = colour[4];
      auto image = StraightImage::constant(6, 5, cmyk, want.data());
      for (int mode : kModes)
        for (double scale : scales)
          for (int wrap : {1, 2}) {
            auto p = interpolation(image, mode, scale, scale, wrap);
            for (int k = 0; k < 10; ++k) {
              const double x = pos(rng), y = pos(rng);
              ASSERT_EQ(one(*p, cmyk, x, y), want) << "mode " << mode << " scale " << scale << " at " << x << ", " << y;
              const std::vector<uint8_t> r = run(*p, cmyk, x, y, 1.0 / scale + 0.01 * k, 8);
              for (int i = 0; i < 8; ++i)
                ASSERT_EQ(nth(r, cmyk, i), want) << "run, mode " << mode << " scale " << scale;
            }
          }
    }
}

// Halfway between an opaque pixel and a transparent one the colour stays
// the opaque pixel's; only alpha falls. Where every pixel is transparent
// the answer is transparent black.
TEST(PixelInterpolation, TransparentNeighboursOnlyLowerAlpha) {
  auto image = std::make_shared<StraightImage>(2, 1, false);
  const uint8_t red[4] = {200, 100, 50, 255};
  std::copy(red, red + 4, image->at(0, 0));
  std::fill(image->at(1, 0), image->at(1, 0) + 3, 90);  // colour under alpha 0
  for (int mode : {1, 3, 6}) {
    auto p = interpolation(image, mode, 1.0, 1.0, 1);
    const std::vector<uint8_t> got = one(*p, false, 0.5, 0.0);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 3), std::vector<uint8_t>(red, red + 3)) << mode;
    EXPECT_LT(got[3], 255) << mode;
    EXPECT_EQ(nth(run(*p, false, 0.5, 0.0, 1.0, 1), false, 0), got) << mode;
  }
  auto clear = std::make_shared<StraightImage>(5, 5, true);
  for (int i = 0; i < 5; ++i) std::fill(clear->at(i, 2), clear->at(i, 2) + 4, 200);  // alpha stays 0
  for (int mode : kModes) {
    auto p = interpolation(clear, mode, 0.5, 0.5, 0);
    EXPECT_EQ(one(*p, true, 2.3, 2.1), std::vector<uint8_t>(5, 0)) << mode;
    EXPECT_EQ(run(*p, true, -1.2, 1.9, 0.7, 9), std::vector<uint8_t>(45, 0)) << mode;
  }
}

// Filters with negative lobes overshoot at a hard edge: the results are
// clamped, not wrapped round.
TEST(PixelInterpolation, OvershootIsClamped) {
  auto image = std::make_shared<StraightImage>(12, 1, false);
  for (int x = 0; x < 12; ++x) {
    uint8_t* p = image->at(x, 0);
    const uint8_t v = x < 6 ? 0 : 255;
    p[0] = p[1] = p[2] = v;
    p[3] = 255;
  }
  for (int mode : {3, 4, 5, 6}) {
    auto p = interpolation(image, mode, 1.0, 1.0, 1);
    const std::vector<uint8_t> row = run(*p, false, 0.0, 0.0, 0.125, 96);
    for (int i = 0; i < 96; ++i) {
      const double x = i * 0.125;
      const int value = row[static_cast<size_t>(4 * i)];
      if (x >= 4 && x <= 5) {
        EXPECT_EQ(value, 0) << "mode " << mode << " x " << x;
      } else if (x >= 6 && x <= 7) {
        EXPECT_EQ(value, 255) << "mode " << mode << " x " << x;
      }
      EXPECT_EQ(row[static_cast<size_t>(4 * i + 3)], 255) << "mode " << mode << " x " << x;
    }
  }
}

// Positions that are not numbers, or too far to be columns, answer zeros;
// a huge gap goes in pieces instead of one enormous buffer.
TEST(PixelInterpolation, PositionsBeyondReach) {
  const uint8_t grey[4] = {80, 80, 80, 255};
  auto image = StraightImage::constant(4, 4, false, grey);
  auto p = interpolation(image, 6, 1.0, 1.0, 2);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y, gap;
  };
  const Case refused[] = {{nan, 0, 1}, {0, inf, 1}, {0, 0, nan}, {2e9, 0, 1}, {0, 0, 1e8}};
  for (const Case& c : refused) {
    EXPECT_EQ(run(*p, false, c.x, c.y, c.gap, 16), std::vector<uint8_t>(64, 0)) << c.x << " " << c.y << " " << c.gap;
    if (c.gap == 1) {
      EXPECT_EQ(one(*p, false, c.x, c.y), std::vector<uint8_t>(4, 0)) << c.x << " " << c.y;
    }
  }
  const std::vector<uint8_t> far = run(*p, false, -3e8, 1e8, 1e6, 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(nth(far, false, i), std::vector<uint8_t>(grey, grey + 4)) << i;
}

// The documented fixed-point steps, literally: every tap of both tables
// read through the wrap mode, in 64 bits, nothing skipped or folded. One
// pixel sums each row horizontally first; a run filters every column it
// needs vertically first.
struct TableReference {
  const StraightImage& s;
  int w, h, wrap;
  const ResamplingKernel &kx, &ky;

  int nc() const { return static_cast<int>(s.pixelBytes()) - 1; }
  const uint8_t* at(long x, long y) const {
    static const uint8_t zero[5] = {};
    const uint8_t* p = wrappedPixel(s, w, h, wrap, x, y);
    return p ? p : zero;
  }
  static void start(double pos, int support, long* first, int* phase) {
    const double f = pos - support / 512.0;
    *first = static_cast<long>(std::ceil(f));
    *phase = static_cast<int>(std::floor((*first - f) * 256));
  }
  std::vector<uint8_t> finish(const int64_t* t) const {
    std::vector<uint8_t> out(static_cast<size_t>(nc() + 1));
    const int64_t tw = t[nc()];
    for (int c = 0; c <= nc(); ++c) {
      const int64_t v = tw > 0 ? (c < nc() ? t[c] / tw : tw >> 12) : t[c];
      out[static_cast<size_t>(c)] = static_cast<uint8_t>(v < 1 ? 0 : (v > 255 ? 255 : v));
    }
    return out;
  }
  std::vector<uint8_t> pixel(double x, double y) const {
    long x0, y0;
    int ph, pv;
    start(x, kx.support(), &x0, &ph);
    start(y, ky.support(), &y0, &pv);
    int64_t t[5] = {};
    long r = y0;
    for (int v = pv; v < ky.support(); v += 256, ++r) {
      int64_t sum[5] = {};
      long col = x0;
      for (int hh = ph; hh < kx.support(); hh += 256, ++col) {
        const uint8_t* p = at(col, r);
        const int64_t wt = int64_t{p[nc()]} * kx.kernelData()[hh];
        for (int c = 0; c < nc(); ++c) sum[c] += p[c] * wt;
        sum[nc()] += wt;
      }
      if (sum[nc()] <= 0) continue;
      const int64_t wv = ky.kernelData()[v] * (sum[nc()] >> 12);
      for (int c = 0; c < nc(); ++c) t[c] += sum[c] / sum[nc()] * wv;
      t[nc()] += wv;
    }
    return finish(t);
  }
  std::vector<uint8_t> run(double x, double y, double gap, int count) const {
    // The columns from the leftmost pixel's first tap to the rightmost's last.
    const double lo = std::min(x, x + (count - 1) * gap), hi = std::max(x, x + (count - 1) * gap);
    long x0, last, y0;
    int ph, pv;
    start(lo, kx.support(), &x0, &ph);
    start(hi, kx.support(), &last, &ph);
    start(y, ky.support(), &y0, &pv);
    const long m = last + (kx.support() >> 8) - x0 + 1;
    std::vector<int64_t> sums(static_cast<size_t>(m) * 5, 0);
    long r = y0;
    for (int v = pv; v < ky.support(); v += 256, ++r)
      for (long j = 0; j < m; ++j) {
        const uint8_t* p = at(x0 + j, r);
        const int64_t wt = int64_t{ky.kernelData()[v]} * p[nc()];
        int64_t* a = &sums[static_cast<size_t>(j) * 5];
        for (int c = 0; c < nc(); ++c) a[c] += p[c] * wt;
        a[nc()] += wt;
      }
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
      const double fi = x - kx.support() / 512.0 + i * gap;
      const long cx = static_cast<long>(std::ceil(fi));
      const int phase = static_cast<int>(std::floor((cx - fi) * 256));
      int64_t t[5] = {};
      long j = cx - x0;
      for (int hh = phase; hh < kx.support(); hh += 256, ++j) {
        const int64_t* a = &sums[static_cast<size_t>(j) * 5];
        if (a[nc()] <= 0) continue;
        const int64_t wh = kx.kernelData()[hh] * (a[nc()] >> 12);
        for (int c = 0; c < nc(); ++c) t[c] += a[c] / a[nc()] * wh;
        t[nc()] += wh;
      }
      const std::vector<uint8_t> px = finish(t);
      out.insert(out.end(), px.begin(), px.end());
    }
    return out;
  }
};

// Shrinking by 0.01 and 0.001 widens every window a hundred and a thousand
// times past a source of a few pixels: what lies beyond its edges is summed
// from the wrap mode instead of read, and the answers stay those of the
// plain steps, in single pixels and in runs that start far outside, cross
// the source and leave it, forwards and backwards, as a scale by the factor
// about the source's middle reads them.
TEST(PixelInterpolation, TinyScalesMatchTheTableStepsTapByTap) {
  struct Case {
    double factor;
    int mode;
  };
  const Case cases[] = {{0.01, 0}, {0.01, 1}, {0.01, 6}, {0.001, 0}, {0.3, 4}};
  constexpr int kW = 7, kH = 5;
  std::mt19937 rng(50);
  for (bool cmyk : {false, true}) {
    const auto image = StraightImage::random(kW, kH, cmyk, rng);
    image->at(0, 0)[cmyk ? 4 : 3] = 0;
    image->at(kW - 1, kH - 1)[cmyk ? 4 : 3] = 255;
    for (const Case& c : cases)
      for (int wrap : {0, 1, 2}) {
        auto p = interpolation(image, c.mode, c.factor, c.factor, wrap);
        const TableReference ref{*image, kW, kH, wrap, *p->horizontalResamplingKernel(),
                                 *p->verticalResamplingKernel()};
        const double g = 1 / c.factor, cx = kW / 2.0, cy = kH / 2.0;
        const char* kind = cmyk ? "CMYKA" : "RGBA";
        // Result columns −2 … 2 and rows about the middle, and far beyond.
        for (double row : {-2.0, 1.0, 40.0}) {
          const double y = cy + g * (row - 0.37);
          for (double gap : {g, -g}) {
            if (row > 3) break;  // the pixels below cover the far rows
            const double x = cx - 2.13 * gap;
            const int count = 5;
            ASSERT_EQ(run(*p, cmyk, x, y, gap, count), ref.run(x, y, gap, count))
                << kind << " factor " << c.factor << " mode " << c.mode << " wrap " << wrap << " row " << row << " gap " << gap;
          }
          for (double col : {-3.0, 0.2, 2.9, 500.0}) {
            const double x = cx + g * col;
            ASSERT_EQ(one(*p, cmyk, x, y), ref.pixel(x, y)) << kind << " factor " << c.factor << " mode " << c.mode
                                                             << " wrap " << wrap << " at " << col << ", " << row;
          }
        }
        EXPECT_FALSE(image->strayRead);
      }
  }
}

TEST(PixelInterpolation, KernelsAndTheRowsTheyNeed) {
  UserDefaults& d = UserDefaults::standardUserDefaults();
  d.setInteger(4, "resampling");
  PixelInterpolation p;
  d.removeObjectForKey("resampling");
  ASSERT_TRUE(p.horizontalResamplingKernel());
  EXPECT_EQ(p.horizontalResamplingKernel()->support(), 1024);
  EXPECT_EQ(p.verticalResamplingKernel()->support(), 1024);
  EXPECT_EQ(p.cacheHeight(), 16);  // 2 · 4 + 8 rows fit the 16 there are

  struct Case {
    double scale;
    int mode, slots;
  };
  const Case cases[] = {{0.5, 6, 32}, {0.25, 6, 64}, {1.0, 0, 64}};  // a smaller need never shrinks them
  for (const Case& c : cases) {
    auto k = std::make_shared<ResamplingKernel>(c.scale, c.mode);
    p.setVerticalResamplingKernel(k);
    EXPECT_EQ(p.verticalResamplingKernel(), k);
    EXPECT_EQ(p.cacheHeight(), c.slots) << c.scale;
  }
  auto h = std::make_shared<ResamplingKernel>(0.5, 1);
  p.setHorizontalResamplingKernel(h);
  p.setHorizontalResamplingKernel(nullptr);
  p.setVerticalResamplingKernel(nullptr);
  EXPECT_EQ(p.horizontalResamplingKernel(), h);
  EXPECT_EQ(p.verticalResamplingKernel()->support(), 256);
}

}  // namespace
