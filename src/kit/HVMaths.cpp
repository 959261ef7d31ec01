/*
 * Plain numeric helpers without shared state. The power-of-two functions work on the unsigned bit
 * pattern of n, the higher and lower ones through highestBit.
 */
#include "kit/HVMaths.h"

#include <cmath>

double HVRound(double x) { return std::floor(x + 0.5); }

double HVFSgn(double x) {
  if (x < 0) return -1.0;
  if (x > 0) return 1.0;
  return 0.0;
}

double HVFMax(double a, double b) { return b < a ? a : b; }

double HVFMin(double a, double b) { return a < b ? a : b; }

double HVFMod(double x, double y) {
  const double r = std::fmod(x, y);
  // fmod gives the sign of x, so a remainder whose sign differs from y is moved by one y: -1 and 3
  // give r = -1, then 2.
  if ((y > 0 && r < 0) || (y < 0 && r > 0)) return r + y;
  return r;
}

// Bit work is done unsigned, so that no value of n overflows.
namespace {
unsigned highestBit(unsigned u) {
  while (u & (u - 1)) u &= u - 1;  // clear the lowest bit until one is left
  return u;
}
}  // namespace

bool HVIsPowerOfTwo(int n) {
  const unsigned u = static_cast<unsigned>(n);
  return (u & (u - 1)) == 0;
}

int HVHigherPowerOfTwo(int n) {
  if (HVIsPowerOfTwo(n)) return n;
  // 5 is reduced to 4 and the shift gives 8; powers of two have returned already.
  return static_cast<int>(highestBit(static_cast<unsigned>(n)) << 1);
}

int HVLowerPowerOfTwo(int n) { return static_cast<int>(highestBit(static_cast<unsigned>(n))); }

NSRect HVScaleRect(NSRect rect, double sx, double sy) {
  rect.origin.x = float(rect.origin.x * sx);
  rect.size.width = float(rect.size.width * sx);
  rect.origin.y = float(rect.origin.y * sy);
  rect.size.height = float(rect.size.height * sy);
  return rect;
}
