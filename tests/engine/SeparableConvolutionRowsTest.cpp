// The separable convolution's RGBA row maths in every build (plain, SSE2,
// AVX2 where the processor has it) against the arithmetic written out
// here; the action tests reach only the build this processor picks.
#include "engine/core/SeparableConvolutionRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace separablerows;

std::vector<SimdLevel> levels() {
  std::vector<SimdLevel> l{SimdLevel::Scalar, SimdLevel::SSE2};
  if (simdAllows(SimdLevel::AVX2)) l.push_back(SimdLevel::AVX2);
  return l;
}

std::string levelName(SimdLevel l) { return l == SimdLevel::AVX2 ? "AVX2" : l == SimdLevel::SSE2 ? "SSE2" : "plain"; }

struct Random {
  uint32_t seed;
  int operator()(int lo, int hi) {
    seed = seed * 1103515245u + 12345u;
    return int(lo + int64_t((seed >> 8) % uint64_t(int64_t(hi) - lo + 1)));
  }
};

}  // namespace

TEST(SeparableConvolutionRows, EveryBuildWeightsRowsByAlpha) {
  Random random{5};
  const int columns = 64 + 13;  // whole vector steps and a tail
  std::vector<uint8_t> span(size_t(columns) * 4);
  for (size_t i = 0; i < span.size(); ++i) {
    const bool alpha = i % 4 == 3;
    const int kind = random(0, 3);
    span[i] = uint8_t(!alpha ? random(0, 255) : kind == 0 ? 0 : kind == 1 ? 255 : random(0, 255));
  }
  for (int v : {1, 7, 32752, -3, -32752}) {
    std::vector<int32_t> start(size_t(columns) * 4);
    for (int32_t& a : start) a = random(-100000, 100000);
    std::vector<int32_t> want = start;
    for (int i = 0; i < columns; ++i) {
      const int alpha = span[size_t(i * 4 + 3)];
      const int64_t u = int64_t(alpha) * v;
      for (int c = 0; c < 3; ++c) want[size_t(i * 4 + c)] += int32_t(int64_t(span[size_t(i * 4 + c)]) * u);
      want[size_t(i * 4 + 3)] += int32_t(u);
    }
    for (SimdLevel level : levels()) {
      std::vector<int32_t> acc = start;
      rowFnsFor(level).addRow(acc.data(), span.data(), columns, v);
      EXPECT_EQ(acc, want) << levelName(level) << " v " << v;
    }
  }
}

TEST(SeparableConvolutionRows, EveryBuildSumsAcrossAndFindsOpaqueSpans) {
  Random random{9};
  const int lanes = 4 * 45;
  // Kernels of odd and even width, mirrored ones too (summed by halves).
  std::vector<std::vector<int>> kernels;
  for (int taps : {13, 6, 1}) {
    std::vector<int> h(static_cast<size_t>(taps));
    for (int& w : h) w = random(-32752, 32752);
    h[size_t(taps / 2)] = 0;
    kernels.push_back(h);
    for (int k = 0; k < taps / 2; ++k) h[size_t(taps - 1 - k)] = h[size_t(k)];
    kernels.push_back(h);
  }
  std::vector<int32_t> acc(size_t(lanes + 4 * 13));
  for (int32_t& a : acc) a = random(-600000, 600000);
  acc[7] = INT32_MAX;  // sums past 32 bits stay exact
  acc[7 + 4 * 12] = INT32_MAX;
  acc[9] = INT32_MIN;
  std::vector<uint8_t> opaqueSpan(4 * 37, 255);
  for (SimdLevel level : levels()) {
    for (const auto& h : kernels) {
      const int taps = int(h.size());
      std::vector<double> want(static_cast<size_t>(lanes));
      for (int j = 0; j < lanes; ++j) {
        int64_t s = 0;
        for (int k = 0; k < taps; ++k) s += int64_t(h[size_t(k)]) * acc[size_t(j + 4 * k)];
        want[size_t(j)] = double(s);
      }
      std::vector<double> sums(static_cast<size_t>(lanes));
      rowFnsFor(level).across(acc.data(), h.data(), taps, sums.data(), lanes);
      EXPECT_EQ(sums, want) << levelName(level) << " taps " << taps;
    }
    // One alpha below 255 anywhere, or none; colours never count.
    const auto opaque = rowFnsFor(level).opaque;
    for (int at = -1; at < 37; ++at) {
      std::vector<uint8_t> s = opaqueSpan;
      for (int i = 0; i < 37; ++i) s[size_t(i * 4)] = uint8_t(i);
      if (at >= 0) s[size_t(at * 4 + 3)] = 254;
      EXPECT_EQ(opaque(s.data(), 37), at < 0) << levelName(level) << " at " << at;
    }
  }
}

TEST(SeparableConvolutionRows, EveryBuildRoundsItsQuotients) {
  // Sums for a weight W: opaque neighbourhoods (alpha weight 255 W),
  // numerators a half below, at and a half above a multiple of the divisor,
  // the largest sums the gains allow, divisors below 1, negative sums.
  Random random{11};
  const int64_t largest = int64_t(32752) * 32752 * 255;  // the largest alpha weight
  for (int64_t weight : {int64_t(1), int64_t(3), int64_t(32752) * 32752, int64_t(1000003), int64_t(0), int64_t(-5)}) {
    std::vector<double> sums;
    auto pixel = [&sums](int64_t r, int64_t g, int64_t b, int64_t a) {
      sums.insert(sums.end(), {double(r), double(g), double(b), double(a)});
    };
    for (int i = 0; i < 60; ++i) {
      const int64_t a = weight > 0 && i % 3 == 0 ? 255 * weight
                        : i % 3 == 1             ? largest - random(0, 1000)
                                                 : random(-1000, 1 << 30);
      const int64_t q = random(0, 256);
      // q · a ± a / 2 sit on the rounding boundaries (a even: exactly).
      pixel(q * a + a / 2, q * a + a / 2 - 1, q * a - (a + 1) / 2 + random(0, 2), a);
      pixel(q * a, random(-(1 << 30), 1 << 30), int64_t(random(0, 1 << 30)) * 100000, a);
    }
    pixel(5, 6, 7, 0);  // nothing to divide by
    pixel(-300, 2, 3, -512);
    std::vector<uint8_t> want(sums.size());
    auto quotient = [](int64_t n, int64_t d) {
      return uint8_t(d < 1 || n <= 0 ? 0 : std::min<int64_t>(255, (2 * n + d) / (2 * d)));
    };
    for (size_t i = 0; i < sums.size(); i += 4) {
      const auto a = int64_t(sums[i + 3]);
      want[i + 3] = quotient(a, weight);
      for (size_t c = 0; c < 3; ++c) want[i + c] = quotient(int64_t(sums[i + c]), a);
    }
    for (SimdLevel level : levels()) {
      std::vector<uint8_t> out(sums.size());
      rowFnsFor(level).finish(sums.data(), weight, out.data(), int(sums.size() / 4));
      EXPECT_EQ(out, want) << levelName(level) << " weight " << weight;
    }
  }
}

TEST(SeparableConvolutionRows, OpaqueRowsScaleTheirColours) {
  std::vector<int32_t> acc = {1, 2, 3, 4, -5, 8421504, 0, 7};
  scaleColours(acc.data(), 2);
  EXPECT_EQ(acc, (std::vector<int32_t>{255, 510, 765, 4, -1275, 2147483520, 0, 7}));
}
