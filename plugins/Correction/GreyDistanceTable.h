#pragma once
// The tables of the saturation and tone actions: for grey level g and
// channel value v, g plus the distance v - g scaled, clamped to 0..255; the
// factor may differ on the two sides of grey. 65536 entries at [g * 256 + v].
#include <cstdint>
#include <vector>

std::vector<uint8_t> greyDistanceTable(double belowFactor, double aboveFactor);

// The grey level the tables are indexed by.
inline int greyLevel(int r, int g, int b) { return (r + 2 * g + b) >> 2; }

// A factor (1 + value)² from a stored value; below -1 acts as -1 (grey),
// what is not a finite number as 0.
double distanceFactor(double value);
