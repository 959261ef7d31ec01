/*
 * Takes the larger of the distances to the two sets of turned grid lines, so the cells below a
 * threshold form squares around the grid points.
 */
#include "SquareHalftoneAction.h"

#include <algorithm>
#include <cmath>

#include "LineHalftoneAction.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(SquareHalftoneAction, Action)

void SquareHalftoneAction::buildMatrix(int* m, int w, int h, double p, double a) {
  const double ca = std::cos(a), sa = std::sin(a);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double u = i / p, v = j / p;
      const double most = std::max(distanceToWhole(u * ca + v * sa), distanceToWhole(v * ca - u * sa));
      // Squaring makes dot area follow the threshold: a distance of 0.25 encloses a quarter of the
      // grid cell and gives about 64.
      m[j * w + i] = int(HVRound(255.0 * (2 * most) * (2 * most)));
    }
}
