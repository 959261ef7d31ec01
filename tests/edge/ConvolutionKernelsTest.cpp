// The row kernels of the convolution on their own, header only: every
// column count, both pixel sizes and both sum widths, in the plain and the
// AVX2 build, against sums written out here. The action tests reach only
// the build this processor picks.
#include "Edge/ConvolutionKernels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace convolution;

// Each pointer leads into the heap buffer of the row with the same index in bytes. Moving a Rows
// keeps the pointers good, because moved vectors keep their buffers; a copy would still point at
// the rows of the original.
struct Rows {
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<const uint8_t*> pointers;
};

Rows randomRows(int n, size_t length, uint32_t& seed) {
  Rows rows;
  for (int r = 0; r < n; ++r) {
    std::vector<uint8_t> row(length);
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    for (uint8_t& b : row) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    rows.bytes.push_back(std::move(row));
  }
  for (const auto& row : rows.bytes) rows.pointers.push_back(row.data());
  return rows;
}

}  // namespace

TEST(ConvolutionKernels, EveryBuildMatchesTheSums) {
  // The plain build runs on every processor; the AVX2 one joins only where its instructions may be
  // used.
  std::vector<bool> builds{false};
  if (simdAllows(SimdLevel::AVX2)) builds.push_back(true);
  uint32_t seed = 17;
  auto random = [&seed](int lo, int hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
  };
  const int count = kStrip * 2 + 37;  // whole strips and a piece
  for (int p : {4, 5})
    for (bool shortSums : {true, false})
      for (int taps = 1; taps <= 9; ++taps)
        for (int d : {1, 7, 5000}) {
          SCOPED_TRACE("P " + std::to_string(p) + (shortSums ? " 16-bit" : " 32-bit") + " taps " +
                       std::to_string(taps) + " d " + std::to_string(d));
          auto plan = std::make_unique<Plan>();
          plan->rows = random(1, 9);
          plan->taps = taps;
          // Weights small enough for 16-bit sums, or as large as 16 bits hold.
          const int limit = shortSums ? 32767 / (255 * plan->rows * taps) : 32767;
          // The largest magnitude a sum can have, as a byte is at most 255. With 9 rows and 9 taps
          // the 16-bit limit is 32767 / 20655 = 1, so reach stays within 20655.
          int64_t reach = 0;
          for (int r = 0; r < plan->rows; ++r)
            for (int k = 0; k < taps; ++k) {
              plan->weights16[r][k] = int16_t(random(-limit, limit));
              reach += 255 * std::abs(int(plan->weights16[r][k]));
            }
          plan->base32 = shortSums ? 0 : random(-100000, 100000);
          reach += std::abs(plan->base32);
          plan->d = d;
          plan->inverseD = 1.0 / d;
          plan->inverseDf = 1.0f / float(d);
          // A float holds every integer below 2^23 exactly, so the flag needs all sums inside that
          // range. The divisor 5000 turns it off whatever the weights.
          plan->floatQuotient = d <= 4096 && reach < (int64_t(1) << 23);
          for (int j = 0; j < kStrip * 4; ++j) plan->keepRGBA[j] = j % 4 == 3;
          for (int j = 0; j < kStrip * 5; ++j) plan->keepCMYKA[j] = j % 5 == 4;
          // The last column reads taps - 1 pixels further right, so the rows are that much longer
          // than the output.
          const Rows rows = randomRows(plan->rows, size_t((count + taps - 1) * p), seed);
          std::vector<uint8_t> source(size_t(count * p));
          for (uint8_t& b : source) b = uint8_t(random(0, 255));
          // Expected and actual output both start from the same random bytes, so a kernel that
          // writes the last byte of a pixel is noticed.
          std::vector<uint8_t> want = source;
          for (int j = 0; j < count * p; ++j) {
            if (j % p == p - 1) continue;  // kept
            int64_t sum = plan->base32;
            for (int r = 0; r < plan->rows; ++r)
              for (int k = 0; k < taps; ++k) sum += plan->weights16[r][k] * rows.bytes[size_t(r)][size_t(j + k * p)];
            // The division drops the fraction towards zero before clamping: with d 7, a sum of
            // 1790 gives 255, 1792 gives 256 and is cut to 255, and -6 gives 0.
            const int64_t q = sum / d;
            want[size_t(j)] = uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
          }
          for (bool avx2 : builds) {
            ConvolveFn kernel = p == 4 ? narrowKernel<4>(taps, shortSums, avx2) : narrowKernel<5>(taps, shortSums, avx2);
            auto scratch = std::make_unique<Scratch>();
            // Each build starts from fresh output and scratch, so no result carries over from the
            // one before.
            std::vector<uint8_t> out = source;
            kernel(*plan, rows.pointers.data(), out.data(), count, *scratch);
            EXPECT_EQ(out, want) << (avx2 ? "AVX2" : "plain");
          }
        }
}
