/*
 * Converts between inks and RGB in both directions by way of one mixture of eight primaries.
 * Forwards, the inks get their gamma, are mixed and then darkened by black. Backwards, black is
 * fixed first by formula, the target is divided by what black leaves, and cyan, magenta and yellow
 * are searched in turn until the mixture comes near it. Gamma is undone only at the end, so the
 * search works on the mixture's own weights.
 */
#include "PrintingModel.h"

#include "engine/numerics/HVMinimisers.h"

#include <algorithm>
#include <cmath>

namespace printingmodel {

namespace {

// The primaries: paper, cyan, magenta, yellow, magenta+yellow,
// cyan+yellow, cyan+magenta, all three.
constexpr double red[8] = {1.0, 0.00784314, 1.0, 1.0, 1.0, 0.0, 0.09019608, 0.0};
constexpr double green[8] = {1.0, 0.30980392, 0.0, 0.81176471, 0.0, 0.29411765, 0.0, 0.0};
constexpr double blue[8] = {1.0, 1.0, 0.16078431, 0.0, 0.0, 0.01568627, 0.16470588, 0.0};

void mixture(double c, double m, double y, double* r, double* g, double* b) {
  const double w[8] = {(1 - c) * (1 - m) * (1 - y), c * (1 - m) * (1 - y), (1 - c) * m * (1 - y),
                       (1 - c) * (1 - m) * y,       (1 - c) * m * y,       c * (1 - m) * y,
                       c * m * (1 - y),             c * m * y};
  double sr = 0, sg = 0, sb = 0;
  for (int i = 0; i < 8; ++i) {
    sr += w[i] * red[i];
    sg += w[i] * green[i];
    sb += w[i] * blue[i];
  }
  *r = sr;
  *g = sg;
  *b = sb;
}

}  // namespace

void cmyk2rgb(double c, double m, double y, double k, double* r, double* g, double* b) {
  const double cg = std::pow(c, gammaValue), mg = std::pow(m, gammaValue), yg = std::pow(y, gammaValue);
  const double kg = std::pow(k, gammaValue);
  mixture(cg, mg, yg, r, g, b);
  *r *= 1 - kg;
  *g *= 1 - kg;
  *b *= 1 - kg;
}

double colorError(double c, double m, double y, double r, double g, double b) {
  double pr, pg, pb;
  mixture(c, m, y, &pr, &pg, &pb);
  double e = (pr - r) * (pr - r) + (pg - g) * (pg - g) + (pb - b) * (pb - b);
  // The penalty dwarfs a true colour distance, which is at most 3 for values within 0 … 1, and so
  // drives the search back inside the range.
  if (c < 0 || c > 1 || m < 0 || m > 1 || y < 0 || y > 1) e += 100.0;
  return e;
}

double adapter(double x, void* params) {
  double* p = static_cast<double*>(params);
  double inks[3] = {p[1], p[2], p[3]};
  // Works on a copy, so the caller's params stay as they were from one trial to the next.
  inks[int(p[0])] = x;
  return colorError(inks[0], inks[1], inks[2], p[4], p[5], p[6]);
}

void rgb2cmyk(double r, double g, double b, double* c, double* m, double* y, double* k) {
  const double lo = std::min({1.0, r, g, b}), hi = std::max({0.0, r, g, b});
  double inks[3] = {0, 0, 0};
  double K;
  // A grey uses black alone and comes back exactly: k is stored as K squared, and cmyk2rgb takes
  // the root and multiplies white by 1 - K.
  if (hi == lo) {
    K = 1 - r;
  } else {
    // Black shrinks quickly as the colour gets more vivid: 0.6, 0.4, 0.4 gives 0.4 * 0.8^3 =
    // 0.2048. K never exceeds 1 - hi for colours within 0 … 1, so the quotients below stay at or
    // under 1, and s is above 0 because hi is.
    K = (1 - hi) * std::pow(1 - (hi - lo), 3);
    const double s = 1 - K;
    const double rt = r / s, gt = g / s, bt = b / s;
    inks[0] = 1 - rt;
    inks[1] = 1 - gt;
    inks[2] = 1 - bt;
    // The primaries overlap, so changing one ink shifts the best value of the others; hence three
    // rounds, each starting from the latest inks.
    for (int round = 0; round < 3; ++round)
      for (int ink = 0; ink < 3; ++ink) {
        double params[7] = {double(ink), inks[0], inks[1], inks[2], rt, gt, bt};
        inks[ink] = HVGoldenSectionOptimization(-0.1, inks[ink], 1.1, adapter, params, 0.001);
      }
  }
  const double e = 1 / gammaValue;
  *c = std::pow(inks[0], e);
  *m = std::pow(inks[1], e);
  *y = std::pow(inks[2], e);
  *k = std::pow(K, e);
}

}  // namespace printingmodel
