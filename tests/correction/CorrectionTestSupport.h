#pragma once
// Running a correction action over a row image as the engine does, row by row.
#include "engine/Action.h"
#include "engine/ActionData.h"
#include "engine/ActionFixtures.h"
#include "platform/ClassRegistry.h"

#include <memory>
#include <string>

namespace correctiontest {

using Image = action_fixtures::RowImage;

// The result image, or null when the module brings no action class for the root.
inline std::shared_ptr<Image> run(const std::shared_ptr<ActionData>& data, const std::shared_ptr<Image>& source) {
  auto action = ClassRegistry::shared().create<Action>(data->module().value_or("") + "Action");
  if (!action) return nullptr;
  auto out = std::make_shared<Image>(source->width(), source->height(), source->isCMYKA());
  action->initWithEngineData(data);
  action->setSource(source);
  action->setDestination(out);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = 0; y < source->height(); ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  return out;
}

}  // namespace correctiontest
