/*
 * Sets up the shared curve panel with a single curve and marks new action data as able to define a
 * mask.
 */
#include "CorrectionCurveAlphaInterface.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CorrectionCurveAlphaInterface, Interface)

using namespace curves;

CorrectionCurveAlphaInterface::CorrectionCurveAlphaInterface()
    : SplineCurveInterface({
          {curveKey, "Alpha", colour(0.4f, 0.4f, 0.9f), colour(0.2f, 0.2f, 0.5f), {}, {}, {}},
      }) {}

void CorrectionCurveAlphaInterface::modifyDataToReflectDefaults(EngineData& data) const {
  SplineCurveInterface::modifyDataToReflectDefaults(data);
  // Engine data that is not an action's fails the cast and goes without the flag.
  if (auto* action = dynamic_cast<ActionData*>(&data)) action->setCanDefineMask(canDefineMask());
}
