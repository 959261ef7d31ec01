#pragma once
// The panel of the Mandelbrot set: palette, the window and the iteration limit.
#include "FractalInterface.h"

class MandelbrotInterface : public FractalInterface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
};
