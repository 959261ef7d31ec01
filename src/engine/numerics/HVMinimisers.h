#pragma once
// One-dimensional minimisers over a bracket a, b, c with f(b) below f(a)
// and f(c). Both always answer an abscissa: there is no failure, and each
// stops after at most 96 steps even when the tolerance is never met.

// The function to minimise, called as f(x, userData).
using HVOptimizationFunction = double (*)(double x, void* userData);

// Golden-section search; answers the better of its two inner points.
double HVGoldenSectionOptimization(double a, double b, double c, HVOptimizationFunction f, void* userData,
                                   double tolerance);

// Brent's method: parabolic steps through the three best points, golden
// steps when a parabolic one is not acceptable; answers the best abscissa.
double HVBrentOptimization(double a, double b, double c, HVOptimizationFunction f, void* userData,
                           double tolerance);
