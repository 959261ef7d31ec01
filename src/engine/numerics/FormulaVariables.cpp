#include "engine/numerics/FormulaVariables.h"

const std::vector<std::string>& FormulaVariables::variableArray() {
  // Never freed: parsers on worker threads may still hold the names at exit.
  static const auto* names = new std::vector<std::string>{
      "r", "R", "a", "A", "d", "D", "x", "X", "W", "y", "Y", "H", "rc", "gc", "bc", "ac", "i", "s"};
  return *names;
}
