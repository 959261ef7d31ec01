/*
 * Adds the constant c to the settings read by the shared fractal code, and holds the one
 * instantiation of that code which the header declares extern.
 */
#include "JuliaSetAction.h"

#include "platform/ClassRegistry.h"

template class FractalAction<JuliaSetAction>;

OV_REGISTER_CLASS(JuliaSetAction, Action)

void JuliaSetAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  FractalAction::initWithEngineData(data);
  if (!data) return;
  cx = data->doubleForKey(fractal::cxKey);
  cy = data->doubleForKey(fractal::cyKey);
}

