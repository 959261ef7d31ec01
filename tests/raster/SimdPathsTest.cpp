// The row functions and the resampling passes give the same bytes on every
// vector path. ORVELLA_SIMD is read once a process, so the test runs this
// binary again with it set to "scalar" and to "sse2" and compares what the
// child computes with what the default path computes here.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "StraightImage.h"
#include "kit/SimdDispatch.h"
#include "platform/Color.h"
#include "raster/PixelInterpolation.h"
#include "raster/PixelRow.h"
#include "support/TestSupport.h"

namespace {

// Collects the output of pixel row reads, row writes and image resampling into one long byte
// vector, then checks that processes capped to lower vector levels produce the same vector. Three
// generators append to it from fixed seeds, and everyResult sets their order. The parent test
// computes its own vector, starts this binary once for each cap, and the child writes its level
// and its vector to a path taken from the environment. The comparison is purely by position, so
// parent and child must run the same generators in the same order.
void append(std::vector<uint8_t>& out, const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + n);
}

// Alpha in blocks: opaque, transparent and random runs, so every stage
// meets its whole-block shortcuts and its general case.
uint8_t alphaAt(int i, std::mt19937& rng) {
  // The pattern repeats every 32 pixels: 0 to 7 opaque, 8 to 15 transparent, 16 to 31 random,
  // opaque again from 32. The fixed blocks draw nothing from rng.
  switch ((i / 8) % 4) {
    case 0:
      return 255;
    case 1:
      return 0;
    default:
      return static_cast<uint8_t>(rng());
  }
}

// Meshed 8-bit RGB and RGBA rows read and written at every length up to 40
// (all block and tail splits) and at 4099, from offsets 0 to 3.
void rowBytes(std::vector<uint8_t>& out) {
  std::mt19937 rng(11);
  // Three spare pixels let the longest run, 4099, start at offset 3 and still end inside the row.
  constexpr int kLongest = 4099 + 3;
  for (int spp : {3, 4}) {
    const bool alpha = spp == 4;
    std::vector<uint8_t> stored(static_cast<size_t>(kLongest) * spp);
    for (int i = 0; i < kLongest; ++i) {
      const uint8_t a = alpha ? alphaAt(i, rng) : 255;
      // Modulo a + 1 keeps a colour at or below its alpha, as premultiplied samples must be: alpha
      // 0 gives 0, alpha 9 gives 0 to 9, alpha 255 the full range.
      for (int c = 0; c < 3; ++c) stored[size_t(i) * spp + c] = static_cast<uint8_t>(rng() % (a + 1u));
      if (alpha) stored[size_t(i) * spp + 3] = a;
    }
    std::vector<RGBAPixel> pixels(kLongest);
    for (RGBAPixel& p : pixels) {
      const uint8_t a = static_cast<uint8_t>(rng());
      p = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), alpha ? a : uint8_t{255}};
    }
    std::vector<int> counts;
    for (int n = 1; n <= 40; ++n) counts.push_back(n);
    counts.push_back(4099);
    for (int offset = 0; offset < 4; ++offset)
      for (int count : counts) {
        unsigned char* planes[5] = {stored.data()};
        std::vector<RGBAPixel> read(static_cast<size_t>(count));
        HVGetRowRGBA(planes, read.data(), offset, 0, count, kLongest * spp, 8, spp, NSDeviceRGBColorSpace, false,
                     alpha);
        append(out, read.data(), read.size() * sizeof(RGBAPixel));

        // The filler gives untouched bytes a known value. The whole buffer is appended, not just
        // the run, so a path that writes before or after its run differs even when the run itself
        // matches.
        std::vector<uint8_t> written(static_cast<size_t>(kLongest) * spp, 0x5A);
        unsigned char* target[5] = {written.data()};
        HVPutRowRGBA(target, pixels.data() + offset, offset, 0, count, kLongest * spp, 8, spp, NSDeviceRGBColorSpace,
                     false, alpha);
        append(out, written.data(), written.size());
      }
  }
}

// Planar 8-bit RGB with and without alpha and meshed 8-bit CMYKA, read and
// written at every length from 0 to 40 and at 4099, from offsets 0 to 3;
// then the RGB8 rows of both RGB8 layouts.
void planarAndCMYKARowBytes(std::vector<uint8_t>& out) {
  std::mt19937 rng(13);
  constexpr int kLongest = 4099 + 3;
  const struct {
    const std::string& space;
    int spp;
    bool planar, alpha;
  } layouts[] = {{NSDeviceRGBColorSpace, 3, true, false},
                 {NSDeviceRGBColorSpace, 4, true, true},
                 {NSDeviceCMYKColorSpace, 5, false, true}};
  std::vector<int> counts;
  for (int n = 0; n <= 40; ++n) counts.push_back(n);
  counts.push_back(4099);
  for (const auto& l : layouts) {
    const bool cmyk = l.space == NSDeviceCMYKColorSpace;
    const int colours = cmyk ? 4 : 3;
    std::vector<uint8_t> stored(static_cast<size_t>(kLongest) * l.spp);
    // Finds sample s of pixel i in either arrangement. Sample 1 of pixel 2 is at 4102 + 2 = 4104
    // when planar, and at 2 * 5 + 1 = 11 in meshed CMYKA.
    auto sample = [&](int i, int s) -> uint8_t& {
      return stored[l.planar ? size_t(s) * kLongest + size_t(i) : size_t(i) * l.spp + size_t(s)];
    };
    for (int i = 0; i < kLongest; ++i) {
      const uint8_t a = l.alpha ? alphaAt(i, rng) : 255;
      // Mostly premultiplied, now and then a colour above its alpha.
      for (int c = 0; c < colours; ++c) sample(i, c) = static_cast<uint8_t>(i % 29 ? rng() % (a + 1u) : rng());
      if (l.alpha) sample(i, colours) = a;
    }
    const int bpr = l.planar ? kLongest : kLongest * l.spp;
    // Sized for the five-byte pixel, so the same random bytes can serve as CMYKA, RGBA or RGB8
    // input.
    std::vector<uint8_t> straight(static_cast<size_t>(kLongest) * 5);
    for (uint8_t& b : straight) b = static_cast<uint8_t>(rng());
    for (int offset = 0; offset < 4; ++offset)
      for (int count : counts) {
        unsigned char* planes[5];
        // The modulo keeps all five pointers inside the buffer: with three planes, entries 3 and 4
        // repeat planes 0 and 1. Meshed data has one start, so the entries are equal.
        for (int i = 0; i < 5; ++i) planes[i] = stored.data() + (l.planar ? size_t(i % l.spp) * kLongest : 0);
        // The extra byte keeps the vector non-empty at count 0, where data() could otherwise be
        // null.
        std::vector<uint8_t> read(static_cast<size_t>(count) * 5 + 1);
        std::vector<uint8_t> written(stored.size(), 0x5A);
        unsigned char* target[5];
        for (int i = 0; i < 5; ++i) target[i] = written.data() + (l.planar ? size_t(i % l.spp) * kLongest : 0);
        if (cmyk) {
          HVGetRowCMYKA(planes, reinterpret_cast<CMYKAPixel*>(read.data()), offset, 0, count, bpr, 8, l.spp, l.space,
                        l.planar, l.alpha);
          HVPutRowCMYKA(target, reinterpret_cast<const CMYKAPixel*>(straight.data()) + offset, offset, 0, count, bpr,
                        8, l.spp, l.space, l.planar);
          append(out, read.data(), size_t(count) * 5);
        } else {
          HVGetRowRGBA(planes, reinterpret_cast<RGBAPixel*>(read.data()), offset, 0, count, bpr, 8, l.spp, l.space,
                       l.planar, l.alpha);
          HVPutRowRGBA(target, reinterpret_cast<const RGBAPixel*>(straight.data()) + offset, offset, 0, count, bpr, 8,
                       l.spp, l.space, l.planar, l.alpha);
          append(out, read.data(), size_t(count) * 4);
        }
        append(out, written.data(), written.size());
        const RGB8Layout rgb8 = HVRGB8LayoutOf(8, l.spp, l.space, l.planar, l.alpha);
        // A layout without an RGB8 form ends here, having added just its RGBA or CMYKA bytes.
        if (rgb8 == RGB8Layout::None) continue;
        HVGetRowRGB8(planes, reinterpret_cast<RGB8Pixel*>(read.data()), offset, 0, count, bpr, rgb8);
        append(out, read.data(), size_t(count) * 3);
        // Goes over the row just written above without refilling it, so the bytes appended next
        // show what the RGB8 write changes and what it leaves.
        HVPutRowRGB8(target, reinterpret_cast<const RGB8Pixel*>(straight.data()), offset, 0, count, bpr, rgb8);
        append(out, written.data(), written.size());
      }
  }
}

// Runs of resampled RGBA pixels for every filter at enlarging and reducing
// scales, each wrap mode and several gaps and lengths.
void resampledBytes(std::vector<uint8_t>& out) {
  std::mt19937 rng(12);
  constexpr int kW = 37, kH = 13;
  auto image = straightimage::StraightImage::random(kW, kH, false, rng);
  // Start positions reach three pixels beyond the image on either side, so the wrap modes matter.
  // The second draw is scaled by 13/37 to cover the height in the same proportion.
  std::uniform_real_distribution<double> pos(-3, kW + 3);
  // Seven modes, four scales and three wraps make 84 set-ups. Each gives 4 gaps of 79 pixels in
  // all, so 26544 pixels are compared.
  for (int mode = 0; mode <= 6; ++mode)
    for (double scale : {1.0, 0.5, 0.37, 2.3})
      for (int wrap : {0, 1, 2}) {
        PixelInterpolation p(image);
        p.setWrapMode(wrap);
        p.setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(scale, mode));
        p.setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(scale, mode));
        // The gap is the step between neighbouring samples; -1.0 makes the run go backwards.
        for (double gap : {1.0, 0.31, 2.7, -1.0})
          for (int count : {1, 2, 3, 9, 64}) {
            std::vector<RGBAPixel> run(static_cast<size_t>(count));
            p.getInterpolatedRGBAPixel(run.data(), pos(rng), pos(rng) * kH / kW, gap, count);
            append(out, run.data(), run.size() * sizeof(RGBAPixel));
          }
      }
}

// Each generator seeds its own engine, so a change in one leaves the input of the others as it
// was.
std::vector<uint8_t> everyResult() {
  std::vector<uint8_t> out;
  rowBytes(out);
  planarAndCMYKARowBytes(out);
  resampledBytes(out);
  return out;
}

// The first differing byte, or -1.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

TEST(SimdPaths, ScalarAndSSE2GiveTheBytesOfTheDefaultPath) {
  // Computed in this process, before any child starts, at whatever level it runs with.
  const std::vector<uint8_t> expected = everyResult();
  const std::string dir = testsupport::makeTempDir("simd");
  const struct {
    const char* cap;
    SimdLevel level;
  } caps[] = {{"scalar", SimdLevel::Scalar}, {"sse2", SimdLevel::SSE2}};
  for (const auto& c : caps) {
    SCOPED_TRACE(c.cap);
    const std::string path = dir + "/" + c.cap;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set in the child's copy of the environment, so the level of the running process is not
    // touched.
    env.insert("ORVELLA_SIMD", c.cap);
    env.insert("ORVELLA_SIMD_DUMP", QString::fromStdString(path));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Both flags are needed: the filter selects the single writer test, and a DISABLED_ test is
    // skipped unless disabled tests are asked for.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SimdPaths.DISABLED_WritesEveryResult", "--gtest_also_run_disabled_tests"});
    // Waits up to five minutes; a child that could not be started fails here too.
    ASSERT_TRUE(child.waitForFinished(300000));
    // Checked before the exit code, which means nothing after a crash.
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(got.empty());
    // The leading byte is the level the child really used. Without this check, a child that
    // ignored the cap would compare the default path with itself and pass.
    EXPECT_EQ(got.front(), static_cast<uint8_t>(c.level)) << "the child did not take the cap";
    // Drops the level byte so that positions line up with expected.
    got.erase(got.begin());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(firstDifference(got, expected), -1);
  }
}

// The child's side: its level, then every result, into ORVELLA_SIMD_DUMP.
TEST(SimdPaths, DISABLED_WritesEveryResult) {
  // Run by hand without the variable, the test stops here instead of writing anywhere.
  const char* path = std::getenv("ORVELLA_SIMD_DUMP");
  ASSERT_TRUE(path);
  std::vector<uint8_t> out{static_cast<uint8_t>(simdLevel())};
  const std::vector<uint8_t> results = everyResult();
  out.insert(out.end(), results.begin(), results.end());
  // The temporary stream is closed at the end of the statement, so the bytes are out before the
  // process ends and the parent reads them.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

}  // namespace
