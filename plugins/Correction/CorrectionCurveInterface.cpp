/*
 * Sets up the shared curve panel with a single curve, drawn in greys and stored under curveKey.
 */
#include "CorrectionCurveInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CorrectionCurveInterface, Interface)

using namespace curves;

CorrectionCurveInterface::CorrectionCurveInterface()
    : SplineCurveInterface({
          {curveKey, "Curve", colour(0.6f, 0.6f, 0.6f), colour(0.4f, 0.4f, 0.4f), {}, {}, {}},
      }) {}

