#include "FlipAction.h"

#include "GeometryParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <algorithm>

OV_REGISTER_CLASS(FlipAction, Action)
OV_REGISTER_PARAMETERS(geometry::flip::parameters)

void FlipAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  type = data ? data->intForKey(geometry::flip::flipTypeKey) : 0;
}

void FlipAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  getBounds(&minX, &minY, &maxX, &maxY);
  int x0, y0, x1, y1;
  getLayerBounds(&x0, &y0, &x1, &y1);
  minX = std::max(minX, x0);
  minY = std::max(minY, y0);
  maxX = std::min(maxX, x1);
  maxY = std::min(maxY, y1);
}

// The result at (x, y) inside the rectangle is the source at (minX + maxX -
// x, minY + maxY - y) for the mirrored axes. Reads stay inside the
// rectangle or at the pixel's own place, so none leaves the layer.
template <class Pixel>
void FlipAction::flipRun(Pixel* pixels, int x, int y, int count) {
  if (!source || count <= 0) return;
  const bool mirrorX = (type & 1) != 0, mirrorY = (type & 2) != 0;
  if (minX > maxX || y < minY || y > maxY || !(mirrorX || mirrorY)) {
    readPixels(*source, pixels, x, y, count);
    return;
  }
  const int sy = mirrorY ? minY + maxY - y : y;
  const int end = x + count;  // one past the run
  const int first = std::clamp(x, minX, maxX + 1), last = std::clamp(end, minX, maxX + 1);
  if (first > x) readPixels(*source, pixels, x, y, first - x);
  if (last > first) {
    Pixel* inside = pixels + (first - x);
    const int n = last - first;
    if (mirrorX) {
      readPixels(*source, inside, minX + maxX + 1 - first - n, sy, n);
      std::reverse(inside, inside + n);
    } else {
      readPixels(*source, inside, first, sy, n);
    }
  }
  if (end > last) readPixels(*source, pixels + (last - x), last, y, end - last);
}

void FlipAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { flipRun(pixels, x, y, count); }
void FlipAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { flipRun(pixels, x, y, count); }
