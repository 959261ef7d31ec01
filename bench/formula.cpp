// A texture formula of about twenty operations over the variables of one
// pixel, evaluated the way a module does: once per pixel of a row.
#include "engine/numerics/HVFunctionParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// 21 steps: x 128 sub sqr y 96 sub sqr add sqrt x 3 mul sin r mul add g b max add.
const char* const kFormula = "sqrt(sqr(x - 128) + sqr(y - 96)) + sin(x * 3) * r + max(g, b)";

void BM_FormulaPerPixel(benchmark::State& state) {
  HVFunctionParser parser;
  parser.setVariableNames({"x", "y", "r", "g", "b", "a"});
  if (!parser.setFunctionString(kFormula)) {
    state.SkipWithError("formula does not parse");
    return;
  }
  state.SetLabel(std::to_string(parser.stepCount()) + " steps");
  const int width = 1024;
  double values[6] = {0, 17, 0.25, 0.5, 0.75, 1.0};
  double sum = 0;
  for (auto _ : state) {
    for (int x = 0; x < width; ++x) {
      values[0] = x;
      sum += parser.resultForVariableValues(values);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * width);
}
BENCHMARK(BM_FormulaPerPixel);

void BM_FormulaParse(benchmark::State& state) {
  HVFunctionParser parser;
  parser.setVariableNames({"x", "y", "r", "g", "b", "a"});
  for (auto _ : state) benchmark::DoNotOptimize(parser.setFunctionString(kFormula));
}
BENCHMARK(BM_FormulaParse);

}  // namespace
