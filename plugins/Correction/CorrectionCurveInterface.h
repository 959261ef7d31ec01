#pragma once
// The panel of the one curve for red, green and blue.
#include "SplineCurveInterface.h"

class CorrectionCurveInterface : public SplineCurveInterface {
 public:
  CorrectionCurveInterface();
};
