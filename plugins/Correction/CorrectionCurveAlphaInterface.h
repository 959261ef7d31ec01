#pragma once
// The panel of the alpha curve.
#include "SplineCurveInterface.h"

class CorrectionCurveAlphaInterface : public SplineCurveInterface {
 public:
  CorrectionCurveAlphaInterface();
  // The operation may define a mask: its alpha curve is a selection's weights.
  static bool canDefineMask() { return true; }
  // The defaults say so too.
  void modifyDataToReflectDefaults(EngineData& data) const override;
};
