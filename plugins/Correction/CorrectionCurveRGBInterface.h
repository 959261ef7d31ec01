#pragma once
// The panel of the red, green and blue curves.
#include "SplineCurveInterface.h"

class CorrectionCurveRGBInterface : public SplineCurveInterface {
 public:
  CorrectionCurveRGBInterface();
};
