// The vector members of bilinear screen composition give the same bytes as
// the portable member, through the display buffer's own clipping: turned,
// zoomed and shifted layers, runs cut short by the layer's edges and by
// narrow clips, every kind of alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kit/SimdDispatch.h"
#include "platform/Color.h"
#include "raster/HVAffineTransform.h"
#include "raster/HVBitmap.h"
#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVDisplayBitmap.h"

namespace {

// Lays randomly filled layers over randomly filled buffers and demands that the SSE2 and AVX2 span
// functions leave the same bytes as affineInterpolateRGBA32. One test goes through
// HVDisplayBitmap::layOverWith, so the buffer cuts the runs; another calls the spans directly with
// chosen starts and counts; the last checks which member affineInterpolationFunction picks. Layers
// come from rgba and need setupBitmap before they are sampled. Random numbers are drawn outside
// the loops over members, so skipping a member leaves the later test data unchanged.
enum class Alpha { Opaque, Clear, Random, Damaged, Blocks };

// Premultiplied meshed RGBA with rows padded by `pad` bytes.
std::shared_ptr<HVBitmap> rgba(int w, int h, Alpha kind, int pad, std::mt19937& rng) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, w, h, 8, 4, true, false, NSDeviceRGBColorSpace, w * 4 + pad, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = b->bitmapData() + y * b->bytesPerRow() + x * 4;
      unsigned a = 255;
      switch (kind) {
        case Alpha::Opaque: break;
        case Alpha::Clear: a = 0; break;
        case Alpha::Random: case Alpha::Damaged: a = rng() & 255; break;
        // Cells of 5 by 3 pixels cycle through clear, opaque and random alpha, so one row holds
        // uniform and mixed stretches: at y = 0, x = 0 to 4 is clear, 5 to 9 opaque, 10 to 14
        // random.
        case Alpha::Blocks: a = ((x / 5 + y / 3) % 3 == 0) ? 0 : ((x / 5 + y / 3) % 3 == 1) ? 255 : rng() & 255; break;
      }
      // The modulus a + 1 keeps each colour at or below its alpha, and is 1 rather than 0 for
      // clear pixels. Damaged drops that limit, so colours there may exceed alpha.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(kind == Alpha::Damaged ? rng() : rng() % (a + 1));
      p[3] = static_cast<unsigned char>(a);
    }
  return b;
}

std::vector<unsigned char> bytes(const HVDisplayBitmap& d) {
  // Takes whole rows by bytesPerRow, so stray writes beyond the visible pixels would count as
  // differences too.
  return std::vector<unsigned char>(d.bitmapData(), d.bitmapData() + d.bytesPerRow() * d.pixelsHigh());
}

struct Member {
  const char* name;
  HVAffineSpanFunction span;
  SimdLevel level;
};

TEST(InterpolationPaths, VectorMembersEqualThePortableOne) {
  const Member members[] = {{"SSE2", affineInterpolateRGBA32SSE2, SimdLevel::SSE2},
                            {"AVX2", affineInterpolateRGBA32AVX2, SimdLevel::AVX2}};
  struct Size { int w, h, pad; };
  const Size sizes[] = {{1, 1, 0}, {2, 2, 4}, {3, 5, 0}, {37, 23, 12}, {160, 120, 0}};
  const double angles[] = {0, 0.0001, M_PI / 6, M_PI / 2, 3.0, -M_PI / 4};
  const double zooms[] = {0.3, 0.5, 1, 1.7, 4};
  // Clip widths 1, 2, 3, 5, 9 cut runs to those lengths and less; 0 is the whole buffer.
  const int clips[] = {0, 1, 2, 3, 5, 9};
  std::mt19937 rng(23);
  int compared = 0;
  for (const Size& size : sizes)
    for (Alpha kind : {Alpha::Opaque, Alpha::Clear, Alpha::Random, Alpha::Damaged, Alpha::Blocks}) {
      auto b = rgba(size.w, size.h, kind, size.pad, rng);
      ASSERT_TRUE(b);
      b->setupBitmap();
      for (double angle : angles)
        for (double zoom : zooms)
          for (int clip : clips) {
            // The fractions keep x samples off whole pixels even at angle 0 and zoom 1.
            HVAffineTransform t = HVAffineTransform::translationTransform(40.3, 31.7);
            t.appendRotateBy(angle);
            t.appendScaleBy(zoom, zoom * 1.1);
            t.appendTranslateBy(-size.w / 2.0, -size.h / 2.0);
            HVDisplayBitmap want(81, 63);
            for (int i = 0; i < want.bytesPerRow() * want.pixelsHigh(); ++i)
              want.bitmapData()[i] = static_cast<unsigned char>(rng());
            if (clip) want.setClippingRectangle(QRectF(37, 0, clip, 63));
            // Copied after the clip is set and before the layer is laid: each member must start
            // from the same pixels and the same clip as the portable one.
            HVDisplayBitmap start(want);
            want.layOverWith(*b, t, affineInterpolateRGBA32, true);
            for (const Member& m : members) {
              if (!simdAllows(m.level)) continue;
              HVDisplayBitmap got(start);
              got.layOverWith(*b, t, m.span, true);
              ASSERT_EQ(bytes(got), bytes(want)) << m.name << " size " << size.w << "x" << size.h << " alpha "
                                                 << int(kind) << " angle " << angle << " zoom " << zoom << " clip "
                                                 << clip;
              ++compared;
            }
          }
    }
  if (!simdAllows(SimdLevel::SSE2)) GTEST_SKIP() << "no vector path on this processor";
  EXPECT_GT(compared, 0);
}

// Runs started at exact positions: lengths 0 and 1, odd lengths that end
// in the tail, and starts half a pixel outside the layer.
TEST(InterpolationPaths, SpansOfEveryLengthAndStart) {
  std::mt19937 rng(5);
  auto b = rgba(40, 30, Alpha::Random, 0, rng);
  b->setupBitmap();
  const struct { double x, y, dx, dy; } starts[] = {
      {-0.49, 0.25, 0.73, 0.41}, {0.5, 0.5, 1, 0}, {39.4, 29.4, -0.9, -0.6}, {12.2, -0.4, 0.31, 0.95}, {3, 15, 0, 0}};
  for (const auto& s : starts)
    for (int count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 17, 31, 33}) {
      // Every sample of the run stays within the span functions' contract.
      const double ex = s.x + (count - 1) * s.dx, ey = s.y + (count - 1) * s.dy;
      // Position changes linearly, so checking the last sample covers those between. The fourth
      // start with count 33 ends at y = -0.4 + 32 × 0.95 = 30.0 and is left out; with 31 it ends
      // at 28.1 and runs. For count 0 the end formula would step backwards, hence the guard.
      if (count > 0 && !(ex >= -0.49 && ex <= 39.45 && ey >= -0.49 && ey <= 29.45)) continue;
      // Two spare pixels follow the run, so a vector store that spills past count shows up, also
      // when count is 0.
      std::vector<unsigned char> start(size_t(count) * 4 + 8);
      for (auto& v : start) v = static_cast<unsigned char>(rng());
      std::vector<unsigned char> want = start;
      affineInterpolateRGBA32(b.get(), s.x, s.y, s.dx, s.dy, count, want.data());
      for (auto [span, level] : {std::pair{&affineInterpolateRGBA32SSE2, SimdLevel::SSE2},
                                 std::pair{&affineInterpolateRGBA32AVX2, SimdLevel::AVX2}}) {
        if (!simdAllows(level)) continue;
        std::vector<unsigned char> got = start;
        span(b.get(), s.x, s.y, s.dx, s.dy, count, got.data());
        ASSERT_EQ(got, want) << "count " << count << " from " << s.x << "," << s.y;
      }
    }
}

TEST(InterpolationPaths, TheSelectorAnswersTheWidestAllowedMember) {
  std::mt19937 rng(1);
  auto b = rgba(4, 4, Alpha::Random, 0, rng);
  // AVX2 must be asked first, since a processor that allows it normally allows SSE2 as well.
  const HVAffineSpanFunction want = simdAllows(SimdLevel::AVX2)   ? affineInterpolateRGBA32AVX2
                                    : simdAllows(SimdLevel::SSE2) ? affineInterpolateRGBA32SSE2
                                                                  : affineInterpolateRGBA32;
  EXPECT_EQ(affineInterpolationFunction(*b), want);
}

}  // namespace
