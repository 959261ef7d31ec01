#pragma once
// The panel of the Julia set: palette, the constant c, the window and the iteration limit.
#include "FractalInterface.h"

class JuliaSetInterface : public FractalInterface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
};
