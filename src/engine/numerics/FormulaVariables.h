#pragma once
// The variables a pixel formula may use (the texture potential and the
// distortion formulas share them), in the order of the values array each
// pixel hands to HVFunctionParser::resultForVariableValues.
#include <string>
#include <vector>

class FormulaVariables {
 public:
  enum Index {
    r, R, a, A, d, D, x, X, W, y, Y, H, rc, gc, bc, ac, i, s,
    count
  };

  // "r", "R", "a", "A", "d", "D", "x", "X", "W", "y", "Y", "H", "rc", "gc",
  // "bc", "ac", "i", "s": made on first use and kept for the whole run.
  static const std::vector<std::string>& variableArray();
};
