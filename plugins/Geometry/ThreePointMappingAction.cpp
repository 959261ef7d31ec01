/*
 * Warps the source by an affine map found from three pairs of points. readPoints takes the points
 * from the engine data, solve turns them into the coefficients a11 to a22, and mapRun steps along
 * each result row with them, reading through the interpolator. refusalReason runs the same two
 * steps on a temporary action, so the check before a job and the launch agree on which points are
 * usable.
 */
#include "ThreePointMappingAction.h"

#include "GeometryParameters.h"
#include "GeometrySupport.h"
#include "engine/core/ActionData.h"
#include "kit/HVLinearSolvers.h"
#include "platform/ClassRegistry.h"
#include "raster/ResamplingKernel.h"

#include <cmath>

OV_REGISTER_CLASS(ThreePointMappingAction, Action)
OV_REGISTER_PARAMETERS(geometry::threepoint::parameters)

bool ThreePointMappingAction::canWorkWithData(const ActionData& data) const { return refusalReason(data).empty(); }

std::string ThreePointMappingAction::refusalReason(const ActionData& data) const {
  ThreePointMappingAction probe;
  probe.readPoints(data);
  return probe.solve() ? std::string() : geometry::pointsSpanNoArea();
}

void ThreePointMappingAction::readPoints(const ActionData& data) {
  // The columns must keep the order X, Y, U, V of the axis loop below.
  double* fields[3][4] = {{&x0, &y0, &u0, &v0}, {&x1, &y1, &u1, &v1}, {&x2, &y2, &u2, &v2}};
  for (int i = 0; i < 3; ++i) {
    int k = 0;
    for (char axis : {'X', 'Y', 'U', 'V'}) *fields[i][k++] = data.doubleForKey(geometry::points::key(axis, i));
  }
}

void ThreePointMappingAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  // Without data the points keep their zeros and coincide, so solve fails at launch.
  if (data) readPoints(*data);
}

bool ThreePointMappingAction::solve() {
  // The destination offsets are the coefficient columns, the source offsets
  // the right-hand sides: the solution maps a result pixel to its source.
  double mx[6] = {u1 - u0, v1 - v0, x1 - x0, u2 - u0, v2 - v0, x2 - x0};
  double my[6] = {u1 - u0, v1 - v0, y1 - y0, u2 - u0, v2 - v0, y2 - y0};
  // Each array is a 2 by 3 system whose solution ends up in its last column, at 2 and 5.
  // Destinations (0,0), (10,0), (0,10) with sources (0,0), (20,0), (0,20) make mx 10, 0, 20, 0,
  // 10, 0, hence a11 = 2 and a12 = 0.
  if (!HVGaussJordan(mx, 2, 1) || !HVGaussJordan(my, 2, 1)) return false;
  a11 = mx[2];
  a12 = mx[5];
  a21 = my[2];
  a22 = my[5];
  return std::isfinite(a11) && std::isfinite(a12) && std::isfinite(a21) && std::isfinite(a22);
}

void ThreePointMappingAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (!source) return;
  if (!solve()) {
    // Collinear or coincident destination points: no map to compute (the
    // engine refuses such data before a job is made; this guards direct use).
    geometry::beep();
    source.reset();
    return;
  }
  interpolator = std::make_shared<PixelInterpolation>(source);
  // The map's linear magnification; the kernel takes no scale above 1.
  const double s = 1.0 / std::sqrt(std::fabs(a11 * a22 - a21 * a12));
  // With a11 = a22 = 2 and no cross terms the determinant is 4 and s is 0.5, a result of half
  // size.
  interpolator->setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(s));
  interpolator->setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(s));
  interpolator->hintCacheSize(geometry::boundedHint(std::fabs(a21 * source->width()), source->height()));
  source = interpolator;
}

template <class Pixel>
void ThreePointMappingAction::mapRun(Pixel* pixels, int x, int y, int count) {
  if (!interpolator) return;
  // Only the first position is computed from point 0. Within a run y is fixed, so each pixel to
  // the right adds just a11 and a21.
  double sx = x0 + a11 * (x - u0) + a12 * (y - v0);
  double sy = y0 + a21 * (x - u0) + a22 * (y - v0);
  PixelInterpolation& in = *interpolator;
  for (int i = 0; i < count; ++i) {
    geometry::interpolated(in, pixels + i, sx, sy);
    sx += a11;
    sy += a21;
  }
}

void ThreePointMappingAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { mapRun(pixels, x, y, count); }
void ThreePointMappingAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  mapRun(pixels, x, y, count);
}
