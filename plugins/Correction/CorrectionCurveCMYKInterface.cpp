/*
 * Describes the four ink curves to the shared curve panel, each by its data key, label and pair of
 * colours.
 */
#include "CorrectionCurveCMYKInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CorrectionCurveCMYKInterface, Interface)

using namespace curves;

// Four entries make the nib lay the editors out in two rows of two.
CorrectionCurveCMYKInterface::CorrectionCurveCMYKInterface()
    : SplineCurveInterface({
          {cyanCurveKey, "Cyan", colour(0.4f, 0.5f, 0.5f), colour(0.6f, 0.8f, 0.8f), {}, {}, {}},
          {magentaCurveKey, "Magenta", colour(0.5f, 0.4f, 0.5f), colour(0.8f, 0.6f, 0.8f), {}, {}, {}},
          {yellowCurveKey, "Yellow", colour(0.5f, 0.5f, 0.4f), colour(0.8f, 0.8f, 0.6f), {}, {}, {}},
          {blackCurveKey, "Black", colour(0.4f, 0.4f, 0.4f), colour(0.6f, 0.6f, 0.6f), {}, {}, {}},
      }) {}

