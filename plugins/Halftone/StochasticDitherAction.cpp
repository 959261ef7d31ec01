/*
 * Fills the channel matrices from stored tables instead of computing them, and leaves the tiling
 * and level choice to the inherited code.
 */
#include "StochasticDitherAction.h"

#include <algorithm>

#include "StochasticMatrices.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(StochasticDitherAction, Action)

int StochasticDitherAction::halftoneWidth() { return halftone::kStochasticSide; }
int StochasticDitherAction::halftoneHeight() { return halftone::kStochasticSide; }

void StochasticDitherAction::copy(int* matrix, int which, int width, int height) {
  const uint8_t* stored = halftone::stochasticMatrix(which);
  // A smaller target takes the top-left corner of the stored matrix; in a larger one the cells
  // beyond 128 keep what the caller put there, zeros when called from preLaunchExecThread.
  const int w = std::min(width, halftone::kStochasticSide), h = std::min(height, halftone::kStochasticSide);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) matrix[r * width + c] = stored[r * halftone::kStochasticSide + c];
}

void StochasticDitherAction::buildMatrixR(int* m) { copy(m, 1, halftoneWidthR(), halftoneHeightR()); }
void StochasticDitherAction::buildMatrixG(int* m) { copy(m, 2, halftoneWidthG(), halftoneHeightG()); }
void StochasticDitherAction::buildMatrixB(int* m) { copy(m, 3, halftoneWidthB(), halftoneHeightB()); }
void StochasticDitherAction::buildMatrixK(int* m) { copy(m, 4, halftoneWidthK(), halftoneHeightK()); }
// Sharing matrix 4 means that equal K and alpha values at one pixel get the same level.
void StochasticDitherAction::buildMatrixA(int* m) { copy(m, 4, halftoneWidthA(), halftoneHeightA()); }
