#pragma once
// An action run over a whole bitmap as the action engine runs it, on one
// thread: the hooks in order around every row.
#include <memory>
#include <string>

#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"

namespace benchactions {

// The class named `actionClass` on `data`, from `source` into `destination`
// (the same bitmap for an in-place run); false when no loaded module brings it.
inline bool runAction(const std::string& actionClass, const std::shared_ptr<ActionData>& data,
                      const std::shared_ptr<OBitmap>& source, const std::shared_ptr<OBitmap>& destination) {
  std::shared_ptr<Action> action = ClassRegistry::shared().create<Action>(actionClass);
  if (!action) return false;
  action->initWithEngineData(data);
  action->setSource(source);
  action->setDestination(destination);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  const int h = source->height();
  for (int y = 0; y < h; ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  return true;
}

}  // namespace benchactions
