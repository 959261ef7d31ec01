#pragma once
// The parameters of the Debug operations, declared once: the actions, the
// panels, the sweep and the tests take keys, defaults and ranges from here.
#include <cstdio>
#include <string>

#include "engine/modules/ParameterTable.h"

namespace bitmanipulator {

inline const std::string rootName = "BitManipulator";
// Output bit k is the parity of the input bits that mask k selects.
inline std::string maskKey(int k) {
  char key[8];
  std::snprintf(key, sizeof key, "Mask%d", k);
  return key;
}

// The defaults are the identity: mask k = 1 << k.
inline const ParameterTable& parameters() {
  static const ParameterTable table = [] {
    ParameterTable t(rootName);
    for (int k = 0; k < 8; ++k) t.integer(maskKey(k), 1 << k, 0, 255);
    return t;
  }();
  return table;
}

}  // namespace bitmanipulator

namespace selectchannel {

inline const std::string rootName = "SelectChannel";
// YES: the brightest channel value, NO: the darkest.
inline const std::string maximumKey = "Maximum";

inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).boolean(maximumKey, true);
  return table;
}

}  // namespace selectchannel

namespace premultiply {

inline const std::string rootName = "Premultiply";
inline const std::string engineName = "PremultiplyEngine";
// YES: multiply the colour samples by alpha, NO: divide alpha out of them.
inline const std::string premultiplyKey = "Premultiply";

inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).boolean(premultiplyKey, true);
  return table;
}

}  // namespace premultiply
