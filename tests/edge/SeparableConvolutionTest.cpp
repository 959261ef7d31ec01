// The convolution's faster kernels on their own, header only: the two passes
// of an outer-product kernel and the full kernel summed by pairs, in every
// build (plain, SSE2, AVX2 where the processor has it), against sums
// written out here, on a table of kernels and on rows that reach the ends
// of the vertical range. Kernels that are no outer product stay full.
#include "Edge/SeparableConvolution.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace convolution;

// Drives the convolution kernels directly, without loading a module. planFor turns a table entry
// into a Plan, planSeparable looks for a column and a row whose product is the kernel and leaves
// them in the plan, and the kernels then run on random rows. Their bytes must equal those of
// direct, which sums every weight in 64 bits. The separable kernels need planSeparable to have
// succeeded on the same plan first.
struct KernelCase {
  const char* name;
  std::vector<std::vector<int32_t>> weights;  // plan rows × taps
  bool separable;  // exact in two 16-bit passes
};

std::vector<int32_t> outer(const std::vector<int32_t>& column, int r, const std::vector<int32_t>& row) {
  std::vector<int32_t> w;
  for (int32_t v : row) w.push_back(column[size_t(r)] * v);
  return w;
}

std::vector<std::vector<int32_t>> outer(const std::vector<int32_t>& column, const std::vector<int32_t>& row) {
  std::vector<std::vector<int32_t>> w;
  for (size_t r = 0; r < column.size(); ++r) w.push_back(outer(column, int(r), row));
  return w;
}

const std::vector<int32_t> binomial3{1, 2, 1}, binomial9{1, 8, 28, 56, 70, 56, 28, 8, 1};

const std::vector<KernelCase>& kernelCases() {
  // Several entries probe where a common factor may go. Vertical sums span 255 times the column's
  // absolute total: 128 + 129 = 257 gives 65535, the widest 16-bit span. 128 and 130 give 65790,
  // too wide, but their factor 2 can move to the row, leaving 64, −65 and 200, −2. 128 and 131
  // share no factor, so that kernel stays full.
  static const std::vector<KernelCase> cases{
      {"1x9 ramp", {{-4, -3, -2, -1, 0, 1, 2, 3, 4}}, true},
      {"9x1 binomial", outer(binomial9, {1}), true},
      {"3x3 binomial", outer(binomial3, binomial3), true},
      {"9x9 binomial", outer(binomial9, binomial9), true},
      {"sharpen-like", outer({-1, 3, -1}, {-1, 3, -1}), true},
      {"negative first row", outer({-2, 5, 1, -7}, {3, 0, -6, 9, 1}), true},
      {"zero taps inside", outer({1, 4, 6, 4, 1}, {2, 0, 0, 0, 0, 0, 0, 0, -2}), true},
      {"content to the column", outer({2, 2}, {30000, 1}), true},
      {"content split", outer({6, 9, 3}, {2000, -1000}), true},
      {"content moved to the row", outer({128, -130}, {100, -1}), true},
      {"row weights at the 16-bit ends", {{32767, -32768, 1}}, true},
      {"byte column weights at their bounds", outer({127, 1, -128}, {1, -2, 3}), true},
      {"vertical range at its limit", outer({128, -129}, {16000, -16000, 3}), true},
      {"vertical range past 16 bits", outer({128, -131}, {100, -1}), false},
      {"row too wide for 16 bits", outer({1, 1}, {40000, 1}), false},
      {"rank two", {{1, 2}, {3, 4}}, false},
      {"diagonal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false},
      {"almost separable", {{1, 2, 1}, {2, 4, 2}, {1, 2, 2}}, false},
  };
  return cases;
}

std::vector<SimdLevel> levels() {
  std::vector<SimdLevel> l{SimdLevel::Scalar};
#if OV_SIMD_X86
  l.push_back(SimdLevel::SSE2);
  // AVX2 is tried only where the processor allows it, as its instructions would otherwise stop the
  // test program.
  if (simdAllows(SimdLevel::AVX2)) l.push_back(SimdLevel::AVX2);
#endif
  return l;
}

const char* levelName(SimdLevel l) {
  return l == SimdLevel::AVX2 ? "AVX2" : l == SimdLevel::SSE2 ? "SSE2" : "plain";
}

// Expects at least one row and rows of equal length, since the first row alone sets taps.
std::unique_ptr<Plan> planFor(const KernelCase& k, int d, int32_t base) {
  auto plan = std::make_unique<Plan>();
  plan->rows = int(k.weights.size());
  plan->taps = int(k.weights[0].size());
  for (int r = 0; r < plan->rows; ++r)
    for (int t = 0; t < plan->taps; ++t) {
      plan->weights32[r][t] = k.weights[size_t(r)][size_t(t)];
      // A weight such as 60000 does not survive this cast. The 16-bit copy is therefore used only
      // for kernels that sumsFit passes with shortWeights set.
      plan->weights16[r][t] = int16_t(k.weights[size_t(r)][size_t(t)]);
    }
  plan->base32 = base;
  plan->base64 = base;
  // The largest size a sum can have: the base plus 255 for every weight, with signs ignored.
  int64_t reach = std::abs(int64_t(base));
  for (const auto& row : k.weights)
    for (int32_t w : row) reach += 255 * std::abs(int64_t(w));
  setDenominator(*plan, d, reach);
  // The last channel keeps its byte, as with colours chosen alone.
  for (int j = 0; j < kStrip * 4; ++j) plan->keepRGBA[j] = j % 4 == 3;
  for (int j = 0; j < kStrip * 5; ++j) plan->keepCMYKA[j] = j % 5 == 4;
  return plan;
}

// Every sum within 32 bits (separable plans); weights within 16 bits too
// (the full kernel by pairs).
bool sumsFit(const KernelCase& k, int32_t base, bool shortWeights) {
  int64_t reach = std::abs(int64_t(base));
  for (const auto& row : k.weights)
    for (int32_t w : row) {
      // The kernel with weights 60000 and 2 stops here for the pair kernel, though its sums stay
      // far below the 32-bit limit and its factors 2 and 30000 fit 16 bits.
      if (shortWeights && (w < INT16_MIN || w > INT16_MAX)) return false;
      reach += 255 * std::abs(int64_t(w));
    }
  return reach <= INT32_MAX;
}

// pointers refer to the buffers owned by bytes. Moving a Rows keeps them valid, but a copy would
// still point into the original's buffers.
struct Rows {
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<const uint8_t*> pointers;
};

// Random bytes, or only 0 and 255, which meet every corner of the vertical
// range a few times over a long row.
Rows makeRows(int n, size_t length, bool extremes, uint32_t& seed) {
  Rows rows;
  for (int r = 0; r < n; ++r) {
    std::vector<uint8_t> row(length);
    for (uint8_t& b : row) {
      // The seed is passed by reference so that successive calls go on with the sequence. The
      // bytes come from the top bits, as the low bits of such a generator repeat quickly.
      seed = seed * 1664525u + 1013904223u;
      b = extremes ? ((seed >> 31) ? 255 : 0) : uint8_t(seed >> 24);
    }
    rows.bytes.push_back(std::move(row));
  }
  for (const auto& row : rows.bytes) rows.pointers.push_back(row.data());
  return rows;
}

std::vector<uint8_t> direct(const KernelCase& k, const Rows& rows, const std::vector<uint8_t>& before, int p,
                            int d, int32_t base) {
  std::vector<uint8_t> want = before;
  for (size_t j = 0; j < want.size(); ++j) {
    if (p != 3 && int(j) % p == p - 1) continue;  // RGB8 has no alpha lane to keep
    int64_t sum = base;
    for (size_t r = 0; r < k.weights.size(); ++r)
      for (size_t t = 0; t < k.weights[r].size(); ++t)
        sum += int64_t(k.weights[r][t]) * rows.bytes[r][j + t * size_t(p)];
    // The base is added before the division, so a base of 300 with a denominator of 7 lifts the
    // result by about 42, not 300.
    const int64_t q = sum / d;
    want[j] = uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
  }
  return want;
}

}  // namespace

TEST(SeparableConvolution, OuterProductsAreFoundExactly) {
  for (const KernelCase& k : kernelCases()) {
    auto plan = planFor(k, 1, 0);
    EXPECT_EQ(planSeparable(*plan), k.separable) << k.name;
    if (!k.separable) continue;
    // The factors found rebuild every weight.
    for (int r = 0; r < plan->rows; ++r)
      for (int t = 0; t < plan->taps; ++t)
        ASSERT_EQ(int64_t(plan->column16[r]) * plan->row16[t], k.weights[size_t(r)][size_t(t)])
            << k.name << " at " << r << ", " << t;
  }
}

TEST(SeparableConvolution, EveryBuildGivesTheFullKernelsBytes) {
  uint32_t seed = 23;
  const int count = kStrip * 2 + 37;  // whole strips and a piece
  struct Finish {
    int d;
    int32_t base;
  };
  // The large negative bases drive many sums below 0 and so test the lower clamp. 65536 is the
  // weight total of the 9 × 9 binomial, 256 × 256, and scales it back to byte range.
  for (const KernelCase& k : kernelCases())
    for (const Finish f : {Finish{1, 0}, Finish{7, 300}, Finish{5000, -40000}, Finish{1, -1000000}, Finish{65536, 1000}})
      for (int p : {3, 4, 5})
        for (bool extremes : {false, true}) {
          const bool pairs = sumsFit(k, f.base, true);
          // Skips a kernel that neither method can take, such as the one with 40000 in its row:
          // too wide for the pairs and not separable.
          if (!pairs && !(k.separable && sumsFit(k, f.base, false))) continue;
          SCOPED_TRACE(std::string(k.name) + " P " + std::to_string(p) + " d " + std::to_string(f.d) + " base " +
                       std::to_string(f.base) + (extremes ? " 0/255" : " noise"));
          auto plan = planFor(k, f.d, f.base);
          const bool separable = planSeparable(*plan);
          // The last pixel's taps reach taps − 1 pixels further, so the rows are that much longer
          // than the output.
          const Rows rows = makeRows(plan->rows, size_t((count + plan->taps - 1) * p), extremes, seed);
          std::vector<uint8_t> before(size_t(count * p));
          // Noise in the output beforehand shows whether a kernel really leaves the alpha bytes
          // alone; out starts from the same bytes in every run.
          for (uint8_t& b : before) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
          const auto want = direct(k, rows, before, p, f.d, f.base);
          // One scratch serves all levels and methods in turn, so a kernel must not rely on what
          // it finds there.
          auto scratch = std::make_unique<Scratch>();
          for (SimdLevel level : levels()) {
            struct Run {
              ConvolveFn kernel;
              const char* name;
            };
            std::vector<Run> runs;
            if (pairs)
              runs.push_back({p == 3 ? pairKernel<3>(level) : p == 4 ? pairKernel<4>(level) : pairKernel<5>(level),
                              " pairs"});
            if (separable)
              runs.push_back({p == 3   ? separableKernel<3>(level)
                              : p == 4 ? separableKernel<4>(level)
                                       : separableKernel<5>(level),
                              " two passes"});
            for (const Run& run : runs) {
              std::vector<uint8_t> out = before;
              run.kernel(*plan, rows.pointers.data(), out.data(), count, *scratch);
              EXPECT_EQ(out, want) << levelName(level) << run.name;
            }
          }
        }
}
