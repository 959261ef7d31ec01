#pragma once
// Ordered dithering through the module's stored 128 × 128 dispersed
// matrices: one each for R, G and B (C, M, Y), one shared by K and alpha.
#include "RegularDitherAction.h"

class StochasticDitherAction : public RegularDitherAction {
 public:
  int halftoneWidth() override;
  int halftoneHeight() override;
  void buildMatrixR(int* matrix) override;
  void buildMatrixG(int* matrix) override;
  void buildMatrixB(int* matrix) override;
  void buildMatrixK(int* matrix) override;
  void buildMatrixA(int* matrix) override;

 private:
  void copy(int* matrix, int which, int width, int height);
};
