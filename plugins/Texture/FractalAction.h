#pragma once
// What the two escape-time fractals share: the view window fitted to the
// bounds' aspect, the mapping of pixels into the complex plane, the
// optional four-sample average and the colouring by the smooth escape
// count through a 4096-entry palette. Points that never escape are opaque
// black. The fractal supplies smoothValue(u, v) (statically, no virtual
// call per sample).
#include <cmath>

#include "TexturePalette.h"
#include "TextureParameters.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"

template <class Fractal>
class FractalAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override {
    Action::initWithEngineData(data);
    if (!data) return;
    sampling = data->boolForKey(fractal::subsamplingKey);
    umin = data->doubleForKey(fractal::xMinKey);
    umax = data->doubleForKey(fractal::xMaxKey);
    vmin = data->doubleForKey(fractal::yMinKey);
    vmax = data->doubleForKey(fractal::yMaxKey);
    count = data->intForKey(fractal::iterationsKey);
    palette.setSpreadDictionary(data->objectForKey(texture::paletteKey));
  }

  void preLaunchExecThread() override {
    Action::preLaunchExecThread();
    getBounds(&minX, &minY, &maxX, &maxY);
    if (count < 1) count = 1;
    // Keep the vertical range and give the window the bounds' aspect; a
    // single row has no aspect and keeps the window as given.
    if (maxY != minY) {
      const double half = ((vmax - vmin) * (maxX - minX) / (maxY - minY)) / 2;
      const double mid = (umax + umin) / 2;
      umin = mid - half, umax = mid + half;
    }
    palette.fill(texture::kFractalEntries, isCMYKA());
  }

  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override { serve(pixels, x, y, count); }
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override { serve(pixels, x, y, count); }

  // The pixel's point in the plane; a single column or row maps to the
  // middle of the window.
  double uOf(int x) const { return maxX != minX ? (umax - umin) * (x - minX) / (maxX - minX) + umin : (umin + umax) / 2; }
  double vOf(int y) const { return maxY != minY ? (vmax - vmin) * (y - minY) / (maxY - minY) + vmin : (vmin + vmax) / 2; }

  // The value of a pixel: the smooth escape count, or the mean of the
  // escaping ones of four offset samples; -1 when nothing escapes.
  double pixelValue(int x, int y) const {
    const Fractal& f = static_cast<const Fractal&>(*this);
    const double u = uOf(x), v = vOf(y);
    if (!sampling) return f.smoothValue(u, v);
    const double du = maxX != minX ? (umax - umin) * 0.333 / (maxX - minX) : 0.0;
    const double dv = maxY != minY ? (vmax - vmin) * 0.333 / (maxY - minY) : 0.0;
    const double s[4] = {f.smoothValue(u - du, v - dv), f.smoothValue(u - du, v + dv), f.smoothValue(u + du, v - dv),
                         f.smoothValue(u + du, v + dv)};
    double sum = 0;
    int n = 0;
    for (double e : s)
      if (e >= 0) sum += e, ++n;
    return n ? sum / n : -1.0;
  }

  // The palette entry of a value that escaped, kept inside the table (very
  // high iteration limits can reach 4096, odd windows give any number).
  int entryOf(double value) const {
    const double e = HVRound(4096.0 * value / count);
    return e >= 4095 ? 4095 : e > 0 ? int(e) : 0;
  }

  bool sampling = false;
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  int count = 1;
  TexturePalette palette;

 private:
  template <class Pixel>
  void serve(Pixel* pixels, int x, int y, int n) const {
    const Pixel* table = palette.template table<Pixel>();
    Pixel black{};
    uint8_t* b = reinterpret_cast<uint8_t*>(&black);
    b[sizeof(Pixel) - 1] = 255;
    if (sizeof(Pixel) == 5) b[3] = 255;  // CMYKA: K
    for (int i = 0; i < n; ++i) {
      const double value = pixelValue(x + i, y);
      pixels[i] = value >= 0 ? table[entryOf(value)] : black;
    }
  }
};
