/*
 * Supplies the threshold matrices of a halftone screen, one per channel, each with its own angle.
 * initWithEngineData reads the ruling and the angles, preLaunchMainThread corrects the angles for
 * the layer's rotation, and buildChannel combines period, angleFor and windowFor to fill a matrix
 * through buildMatrix.
 */
#include "DiscHalftoneAction.h"

#include <algorithm>
#include <cmath>

#include "HalftoneParameters.h"
#include "HalftoneScreen.h"
#include "document/layers/Layer.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionResolution.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(DiscHalftoneAction, Action)

void DiscHalftoneAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  RegularDitherAction::initWithEngineData(data);
  // Missing data reads as 0, which the limits below bring into range for the ruling and which
  // leaves the angles at 0.
  const auto value = [&](const std::string& key) { return data ? data->doubleForKey(key) : 0.0; };
  lpi = value(halftone::lpiKey);
  if (!(lpi >= halftone::kLeastLpi)) lpi = halftone::kLeastLpi;  // NaN too
  if (lpi > halftone::kMostLpi) lpi = halftone::kMostLpi;
  const double radians = 4.0 * std::atan(1.0) / 180.0;
  const auto angle = [&](const std::string& key) {
    const double a = value(key);
    return std::isfinite(a) ? a * radians : 0.0;
  };
  cyanAngle = angle(halftone::cyanAngleKey);
  magentaAngle = angle(halftone::magentaAngleKey);
  yellowAngle = angle(halftone::yellowAngleKey);
  blackAngle = angle(halftone::blackAngleKey);
  redAngle = angle(halftone::redAngleKey);
  greenAngle = angle(halftone::greenAngleKey);
  blueAngle = angle(halftone::blueAngleKey);
  alphaAngle = angle(halftone::alphaAngleKey);
}

void DiscHalftoneAction::preLaunchMainThread() {
  if (layer) {
    double m[6];
    layer->transform().getMatrix(m);
    // Taking the layer's own rotation off keeps the screen from turning with it: a theta of 15
    // degrees makes a 45 degree screen 30. The fields change in place, so a second launch without
    // a new initWithEngineData would subtract theta again.
    const double theta = std::atan2(m[3], m[0]);
    for (double* a : {&redAngle, &greenAngle, &blueAngle, &alphaAngle, &cyanAngle, &magentaAngle, &yellowAngle,
                      &blackAngle})
      *a -= theta;
  }
  // Runs after the correction so that the base class's preparation meets the final angles.
  RegularDitherAction::preLaunchMainThread();
}

// The length of one screen cell in pixels: a resolution of 300 at 60 lines gives 5.
double DiscHalftoneAction::period() { return actionResolution(*this) / lpi; }

double DiscHalftoneAction::angleFor(Channel c) {
  // In CMYKA the R, G and B slots carry cyan, magenta and yellow, so the same channel picks a
  // different angle. Alpha is the fallback.
  const bool ink = isCMYKA();
  double a = alphaAngle;
  switch (c) {
    case R: a = ink ? cyanAngle : redAngle; break;
    case G: a = ink ? magentaAngle : greenAngle; break;
    case B: a = ink ? yellowAngle : blueAngle; break;
    case K: a = blackAngle; break;
    default: break;
  }
  return correctAngle(a);
}

int DiscHalftoneAction::windowFor(Channel c, int side) {
  // A coarse ruling's window may be longer than the layer, where it repeats
  // nowhere: beyond the usual sizes it stops at the layer's edge, which
  // keeps the matrix within the layer's size.
  constexpr int kUsualWindow = 1024;
  int w = 1, h = 1;
  windowParameters(angleFor(c), period(), &w, &h);
  // For a side of 600 a window of 1500 is cut to 1024; for a side of 3000 it stays 1500.
  return std::min(w, std::max(kUsualWindow, side));
}

// The buffer must hold the product of the two windows, which are limited separately by width and
// height.
void DiscHalftoneAction::buildChannel(int* m, Channel c) {
  buildMatrix(m, windowFor(c, width()), windowFor(c, height()), period(), angleFor(c));
}

// Fills m row by row with thresholds from 0 to 255. With p = 8 and a = 0, pixel (2, 2) lies a
// quarter cell along both axes, where both sines are 1, and gets 255; at (6, 2) one sine is -1 and
// the value is 0.
void DiscHalftoneAction::buildMatrix(int* m, int w, int h, double p, double a) {
  const double twoPi = 8.0 * std::atan(1.0), ca = std::cos(a), sa = std::sin(a);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double u = i / p, v = j / p;
      const double x = u * ca + v * sa, y = v * ca - u * sa;
      m[j * w + i] = int(HVRound(255.0 * (1.0 + std::sin(twoPi * x) * std::sin(twoPi * y)) / 2.0));
    }
}
