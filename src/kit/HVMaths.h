#pragma once
// Numeric helpers shared by the application and the plug-ins.
#include "kit/NSGeometry.h"

// floor(x + 0.5): halves round up, also below zero (HVRound(-2.5) is -2).
double HVRound(double x);
// -1, 1 or 0 (also for a NaN).
double HVFSgn(double x);
// a when b < a, else b; a when a < b, else b (so b on ties, and for a NaN).
double HVFMax(double a, double b);
double HVFMin(double a, double b);
// The remainder with the sign of the divisor: HVFMod(-1, 3) is 2.
double HVFMod(double x, double y);

// On the bits of n: YES for 0 and for every power of two.
bool HVIsPowerOfTwo(int n);
// The smallest power of two not below n (n itself for 0 and powers of two).
int HVHigherPowerOfTwo(int n);
// The highest power of two not above n (0 for 0).
int HVLowerPowerOfTwo(int n);

// x and width multiplied by sx, y and height by sy.
NSRect HVScaleRect(NSRect rect, double sx, double sy);
