/*
 * Resamples the source so that its content grows or shrinks about a centre. initWithEngineData
 * turns the factors into inverse steps, preLaunchMainThread fixes the centre in pixels and puts an
 * interpolator in front of the source, and the pixel getters ask that interpolator for one run per
 * call. Until the launch step has run with a source, the getters leave their buffer untouched.
 */
#include "ScaleAction.h"

#include "GeometryParameters.h"
#include "GeometrySupport.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/ResamplingKernel.h"

#include <cmath>

OV_REGISTER_CLASS(ScaleAction, Action)
OV_REGISTER_PARAMETERS(geometry::scale::parameters)

namespace {
// A factor too small to invert (or none at all) scales by 1.
double usableFactor(double f) { return std::isfinite(f) && std::fabs(f) >= 1e-6 ? f : 1.0; }
}  // namespace

void ScaleAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  factorX = usableFactor(data ? data->doubleForKey(geometry::scale::scaleXKey) : 1.0);
  factorY = usableFactor(data ? data->doubleForKey(geometry::scale::scaleYKey) : 1.0);
  // The map runs from result to source, so factor 2 moves 0.5 source pixels per result pixel.
  scaleX = 1.0 / factorX;
  scaleY = 1.0 / factorY;
  offsetX = data ? data->doubleForKey(geometry::centerXKey) : 0.5;
  offsetY = data ? data->doubleForKey(geometry::centerYKey) : 0.5;
}

void ScaleAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (!source) return;
  int minX, minY, maxX, maxY;
  getBounds(&minX, &minY, &maxX, &maxY);
  centerX = geometry::centreOf(offsetX, minX, maxX);
  centerY = geometry::centreOf(offsetY, minY, maxY);
  interpolator = std::make_shared<PixelInterpolation>(source);
  // A mirrored factor shrinks or grows as its magnitude does.
  interpolator->setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(std::fabs(factorX)));
  interpolator->setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(std::fabs(factorY)));
  // Replaced only now, since the interpolator had to be built on the original source.
  source = interpolator;
}

void ScaleAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (!interpolator) return;
  // With centre 100 and factor 2, x = 120 starts at 100 + 0.5 * 20 = 110. Factor -1 starts at 80
  // and steps by -1, which mirrors the row.
  interpolator->getInterpolatedRGBAPixel(pixels, centerX + scaleX * (double(x) - centerX),
                                         centerY + scaleY * (double(y) - centerY), scaleX, count);
}

void ScaleAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (!interpolator) return;
  interpolator->getInterpolatedCMYKAPixel(pixels, centerX + scaleX * (double(x) - centerX),
                                          centerY + scaleY * (double(y) - centerY), scaleX, count);
}
