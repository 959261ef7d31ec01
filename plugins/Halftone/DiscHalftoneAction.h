#pragma once
// A halftone screen of growing round dots: each channel's threshold matrix
// is the screen's spot function over a window after which the angled screen
// repeats, tiled by the common ordered dithering. Angles follow the image's
// colour model and are measured on the page.
#include "RegularDitherAction.h"

class DiscHalftoneAction : public RegularDitherAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;

  int halftoneWidthR() override { return windowFor(R, width()); }
  int halftoneWidthG() override { return windowFor(G, width()); }
  int halftoneWidthB() override { return windowFor(B, width()); }
  int halftoneWidthK() override { return windowFor(K, width()); }
  int halftoneWidthA() override { return windowFor(A, width()); }
  int halftoneHeightR() override { return windowFor(R, height()); }
  int halftoneHeightG() override { return windowFor(G, height()); }
  int halftoneHeightB() override { return windowFor(B, height()); }
  int halftoneHeightK() override { return windowFor(K, height()); }
  int halftoneHeightA() override { return windowFor(A, height()); }
  void buildMatrixR(int* m) override { buildChannel(m, R); }
  void buildMatrixG(int* m) override { buildChannel(m, G); }
  void buildMatrixB(int* m) override { buildChannel(m, B); }
  void buildMatrixK(int* m) override { buildChannel(m, K); }
  void buildMatrixA(int* m) override { buildChannel(m, A); }

  // Fills w × h thresholds row by row for a screen of period p pixels at
  // angle a (radians).
  virtual void buildMatrix(int* matrix, int w, int h, double p, double a);

  // A channel's screen angle in layer pixels, rounded, and its period.
  double angleFor(Channel c);
  double period();

 protected:
  using RegularDitherAction::buildMatrix;
  double lpi = 50.0;
  double redAngle = 0, greenAngle = 0, blueAngle = 0, alphaAngle = 0;
  double cyanAngle = 0, magentaAngle = 0, yellowAngle = 0, blackAngle = 0;

 private:
  // The channel's window along a side of the layer `side` pixels long.
  int windowFor(Channel c, int side);
  void buildChannel(int* matrix, Channel c);
};
