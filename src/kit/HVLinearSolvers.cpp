/*
 * Solves n linear equations for m right-hand sides at once, exactly or by least squares. Matrices
 * are row-major with n + m columns, the right-hand sides last, and the solution replaces those
 * columns in the first n rows. HVGaussApproximation reduces its data to a square system for
 * HVGaussJordan, while HVGivensRotation works on the data rows directly and overwrites them. A
 * result of 0 means no solution, with the array possibly already altered.
 */
#include "kit/HVLinearSolvers.h"

#include <cmath>
#include <cstddef>
#include <utility>

int HVGaussJordan(double* a, unsigned n, unsigned m) {
  const size_t w = size_t{n} + m;
  auto at = [a, w](size_t row, size_t col) -> double& { return a[row * w + col]; };

  for (size_t k = 0; k < n; ++k) {
    size_t p = k;
    double best = std::fabs(at(k, k));
    for (size_t i = k + 1; i < n; ++i) {
      const double v = std::fabs(at(i, k));
      if (v > best) {
        best = v;
        p = i;
      }
    }
    // An absolute limit, so it depends on how the matrix is scaled.
    if (best < 1e-20) return 0;
    if (p != k) {
      // Columns left of k are already zero in both rows, so the swap can start at k.
      for (size_t j = k; j < w; ++j) std::swap(at(p, j), at(k, j));
    }
    const double pivot = at(k, k);
    for (size_t j = k; j < w; ++j) at(k, j) /= pivot;
    for (size_t i = k + 1; i < n; ++i) {
      const double g = at(i, k);
      for (size_t j = k + 1; j < w; ++j) at(i, j) -= g * at(k, j);
      at(i, k) = 0;
    }
  }
  // The left block is now unit upper-triangular: only the right-hand
  // columns need substituting back.
  for (size_t r = n; r-- > 0;) {
    for (size_t s = r + 1; s < n; ++s) {
      const double f = at(r, s);
      for (size_t c = 0; c < m; ++c) at(r, n + c) -= f * at(s, n + c);
    }
  }
  return 1;
}

// Forms the normal equations in out, which needs n * (n + m) elements apart from data. Rows (1 |
// 2) and (1 | 4) give (2 | 6), hence 3, their mean.
int HVGaussApproximation(const double* data, double* out, unsigned n, unsigned m, unsigned k) {
  const size_t w = size_t{n} + m;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < w; ++j) {
      double sum = 0;
      for (size_t r = 0; r < k; ++r) sum += data[r * w + i] * data[r * w + j];
      out[i * w + j] = sum;
    }
  }
  return HVGaussJordan(out, n, m);
}

int HVGivensRotation(double* a, unsigned n, unsigned m, unsigned k) {
  // Row i of the triangle would lie outside the data.
  if (k < n) return 0;
  const size_t w = size_t{n} + m;
  auto at = [a, w](size_t row, size_t col) -> double& { return a[row * w + col]; };

  for (size_t i = 0; i < n; ++i) {
    for (size_t r = i + 1; r < k; ++r) {
      const double b = at(r, i);
      if (b == 0) continue;
      const double d = at(i, i);
      // s = 1/sqrt(1 + t²) and c = t·s with t = d/b, formed through the
      // hypotenuse so that a tiny b cannot overflow t² and zero the pivot.
      const double h = std::hypot(d, b);
      const double s = std::fabs(b) / h;
      const double c = std::copysign(1.0, b) * d / h;
      // With d = 3 and b = 4, h is 5, s 0.8 and c 0.6: the diagonal becomes 5 and the entry below
      // cancels to 0.
      at(i, i) = s * b + c * d;
      at(r, i) = 0;
      for (size_t j = i + 1; j < w; ++j) {
        const double top = at(i, j);
        const double bottom = at(r, j);
        at(i, j) = s * bottom + c * top;
        at(r, j) = c * bottom - s * top;
      }
    }
    if (at(i, i) == 0) return 0;
  }
  // Runs upward from the last row, since each row needs the finished solutions of those below it.
  for (size_t r = n; r-- > 0;) {
    for (size_t c = 0; c < m; ++c) {
      double v = at(r, n + c);
      for (size_t s = r + 1; s < n; ++s) v -= at(r, s) * at(s, n + c);
      at(r, n + c) = v / at(r, r);
    }
  }
  return 1;
}
