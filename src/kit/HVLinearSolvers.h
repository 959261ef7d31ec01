#pragma once
// Small dense linear solvers for point mappings and least-squares fits.
//
// Matrices are plain row-major arrays of doubles. A system with n unknowns
// and m right-hand sides is n rows of n + m values, the right-hand sides in
// the last m columns. Each solver answers 1 when solved and 0 when the
// system is singular (or rank deficient); it works in place.

// Gaussian elimination with partial pivoting and back substitution. On
// success the last m columns hold the solutions; the left block is left
// upper-triangular with a unit diagonal. A pivot below 1e-20 in magnitude
// answers 0 at once, leaving the matrix partly reduced.
int HVGaussJordan(double* matrix, unsigned n, unsigned m);

// Least squares through the normal equations. data: k rows of n + m values
// (n inputs, then m outputs per observation). out: n rows of n + m values,
// filled with XᵀX | XᵀY and then solved with HVGaussJordan, so on success its
// last m columns hold the coefficients.
int HVGaussApproximation(const double* data, double* out, unsigned n, unsigned m, unsigned k);

// Least squares through plane rotations (QR), better conditioned than the
// normal equations. data: k rows of n + m values, reduced in place; on
// success rows 0 to n - 1 of the last m columns hold the solution. Fewer
// observations than unknowns (k < n) is rank deficient and answers 0.
int HVGivensRotation(double* data, unsigned n, unsigned m, unsigned k);
