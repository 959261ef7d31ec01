/*
 * Warps the picture by the perspective map fixed by four pairs of points. readPoints loads the
 * pairs, solve turns them into nine coefficients in a, and preLaunchMainThread puts an
 * interpolator in place of the source, or drops the source if solving fails. mapRun then computes
 * a source position for each pixel.
 */
#include "FourPointMappingAction.h"

#include "GeometryParameters.h"
#include "GeometrySupport.h"
#include "engine/core/ActionData.h"
#include "kit/HVLinearSolvers.h"
#include "platform/ClassRegistry.h"

#include <cmath>
#include <cstring>

OV_REGISTER_CLASS(FourPointMappingAction, Action)
OV_REGISTER_PARAMETERS(geometry::fourpoint::parameters)

bool FourPointMappingAction::canWorkWithData(const ActionData& data) const { return refusalReason(data).empty(); }

std::string FourPointMappingAction::refusalReason(const ActionData& data) const {
  // solve overwrites a, so a separate probe does it and this object stays as it is.
  FourPointMappingAction probe;
  probe.readPoints(data);
  return probe.solve() ? std::string() : geometry::pointsSpanNoArea();
}

void FourPointMappingAction::readPoints(const ActionData& data) {
  for (int i = 0; i < 4; ++i) {
    int k = 0;
    // Stored as X, Y, U, V per point: U of point 2 is at index 4 * 2 + 2 = 10.
    for (char axis : {'X', 'Y', 'U', 'V'}) points[size_t(4 * i + k++)] = data.doubleForKey(geometry::points::key(axis, i));
  }
}

void FourPointMappingAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  if (data) readPoints(*data);
}

bool FourPointMappingAction::solve() {
  // The identity stays in place when solving fails.
  a = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double m[8][9] = {};
  for (int k = 0; k < 4; ++k) {
    const double X = points[size_t(4 * k)], Y = points[size_t(4 * k + 1)];
    const double U = points[size_t(4 * k + 2)], V = points[size_t(4 * k + 3)];
    // Comes from X = (a0 U + a1 V + a2) / (a6 U + a7 V + 1), multiplied out to be linear in the
    // coefficients; the last column is the right-hand side.
    const double row[9] = {U, V, 1, 0, 0, 0, -U * X, -V * X, X};
    const double col[9] = {0, 0, 0, U, V, 1, -U * Y, -V * Y, Y};
    std::memcpy(m[k], row, sizeof row);
    std::memcpy(m[4 + k], col, sizeof col);
  }
  if (!HVGaussJordan(&m[0][0], 8, 1)) return false;
  std::array<double, 9> solved{};
  for (int i = 0; i < 8; ++i) {
    solved[size_t(i)] = m[i][8];
    if (!std::isfinite(solved[size_t(i)])) return false;
  }
  solved[8] = 1;
  a = solved;
  return true;
}

void FourPointMappingAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (!source) return;
  if (!solve()) {
    geometry::beep();
    source.reset();
    return;
  }
  interpolator = std::make_shared<PixelInterpolation>(source);
  interpolator->hintCacheSize(geometry::boundedHint(128, source->height()));
  source = interpolator;
}

template <class Pixel>
void FourPointMappingAction::mapRun(Pixel* pixels, int x, int y, int count) {
  if (!interpolator) return;
  // Moving one pixel right adds a[0], a[3] and a[6], so the loop needs no products.
  double nx = a[0] * x + a[1] * y + a[2];
  double ny = a[3] * x + a[4] * y + a[5];
  double w = a[6] * x + a[7] * y + a[8];
  PixelInterpolation& in = *interpolator;
  for (int i = 0; i < count; ++i) {
    // Near w = 0 the position runs off to infinity, so the pixel is zeroed and no division is
    // done.
    if (std::fabs(w) < 0.0001)
      std::memset(static_cast<void*>(pixels + i), 0, sizeof(Pixel));
    else
      geometry::interpolated(in, pixels + i, nx / w, ny / w);
    nx += a[0];
    ny += a[3];
    w += a[6];
  }
}

void FourPointMappingAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { mapRun(pixels, x, y, count); }
void FourPointMappingAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  mapRun(pixels, x, y, count);
}
