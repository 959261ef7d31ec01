#pragma once
// The panel of the cyan, magenta, yellow and black curves.
#include "SplineCurveInterface.h"

class CorrectionCurveCMYKInterface : public SplineCurveInterface {
 public:
  CorrectionCurveCMYKInterface();
};
