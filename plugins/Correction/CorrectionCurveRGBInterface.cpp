/*
 * Describes the three light curves to the shared curve panel, each in two shades of its own
 * colour.
 */
#include "CorrectionCurveRGBInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CorrectionCurveRGBInterface, Interface)

using namespace curves;

// Three entries make the nib place the editors side by side in one row.
CorrectionCurveRGBInterface::CorrectionCurveRGBInterface()
    : SplineCurveInterface({
          {redCurveKey, "Red", colour(0.8f, 0.6f, 0.6f), colour(0.5f, 0.4f, 0.4f), {}, {}, {}},
          {greenCurveKey, "Green", colour(0.6f, 0.8f, 0.6f), colour(0.4f, 0.5f, 0.4f), {}, {}, {}},
          {blueCurveKey, "Blue", colour(0.6f, 0.6f, 0.8f), colour(0.4f, 0.4f, 0.5f), {}, {}, {}},
      }) {}

