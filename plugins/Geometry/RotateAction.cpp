#include "RotateAction.h"

#include "GeometryParameters.h"
#include "GeometrySupport.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(RotateAction, Action)
OV_REGISTER_PARAMETERS(geometry::rotate::parameters)

void RotateAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  // The integer part of the text, so 12.7 turns by 12 degrees.
  const int degrees = data ? data->intForKey(geometry::rotate::angleKey) : 0;
  angle = std::atan(1.0) * -double(degrees) / 45.0;
  quarterTurns = degrees % 90 == 0 ? ((degrees / 90) % 4 + 4) % 4 : -1;
  offsetX = data ? data->doubleForKey(geometry::centerXKey) : 0.5;
  offsetY = data ? data->doubleForKey(geometry::centerYKey) : 0.5;
}

void RotateAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (!source) return;
  int minX, minY, maxX, maxY;
  getBounds(&minX, &minY, &maxX, &maxY);
  centerX = geometry::centreOf(offsetX, minX, maxX);
  centerY = geometry::centreOf(offsetY, minY, maxY);
  interpolator = std::make_shared<PixelInterpolation>(source);
  // The rows one result row crosses.
  interpolator->hintCacheSize(
      geometry::boundedHint(std::fabs(std::sin(angle) * (double(maxX) - minX)), source->height()));
  source = interpolator;
  warmed_.assign(size_t(std::max(source->height(), 0)), 0);
  scratch_.resize(size_t(std::max(source->width(), 0)));
  reach_ = (interpolator->verticalResamplingKernel()->support() >> 9) + 2;
}

template <class Pixel>
void RotateAction::warmRows(double v0, double v1) {
  const double lo = std::floor(std::min(v0, v1)) - reach_, hi = std::ceil(std::max(v0, v1)) + reach_;
  const int h = int(warmed_.size()), w = int(scratch_.size());
  if (!(hi >= 0) || !(lo < h) || w == 0) return;
  for (int r = int(std::max(lo, 0.0)), last = int(std::min(hi, h - 1.0)); r <= last; ++r)
    if (!warmed_[size_t(r)]) {
      warmed_[size_t(r)] = 1;
      readPixels(*interpolator, reinterpret_cast<Pixel*>(scratch_.data()), 0, r, w);
    }
}

// The turned positions are whole pixels: (C, S) is (1, 0), (0, 1), (-1, 0)
// or (0, -1) for the negated angle. Reads go through the interpolator's row
// cache, which answers outside the layer by the edge mode.
template <class Pixel>
void RotateAction::quarterRun(Pixel* pixels, int x, int y, int count) {
  const int dx = x - centerX, dy = y - centerY;
  switch (quarterTurns) {
    case 0:
      readPixels(*interpolator, pixels, x, y, count);
      return;
    case 2:  // u = cx - dx - i, v = cy - dy
      readPixels(*interpolator, pixels, centerX - dx - (count - 1), centerY - dy, count);
      std::reverse(pixels, pixels + count);
      return;
    case 1:  // C = 0, S = -1: u = cx + dy, v = cy - dx - i
      for (int i = 0; i < count; ++i) readPixels(*interpolator, pixels + i, centerX + dy, centerY - dx - i, 1);
      return;
    default:  // C = 0, S = 1: u = cx - dy, v = cy + dx + i
      for (int i = 0; i < count; ++i) readPixels(*interpolator, pixels + i, centerX - dy, centerY + dx + i, 1);
      return;
  }
}

template <class Pixel>
void RotateAction::turnRun(Pixel* pixels, int x, int y, int count) {
  if (!interpolator) return;
  if (quarterTurns >= 0) return quarterRun(pixels, x, y, count);
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = double(x) - centerX, dy = double(y) - centerY;
  double u = centerX + c * dx - s * dy;
  double v = centerY + s * dx + c * dy;
  warmRows<Pixel>(v, v + s * (count - 1));
  PixelInterpolation& in = *interpolator;
  for (int i = 0; i < count; ++i) {
    geometry::interpolated(in, pixels + i, u, v);
    u += c;
    v += s;
  }
}

void RotateAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { turnRun(pixels, x, y, count); }
void RotateAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { turnRun(pixels, x, y, count); }
