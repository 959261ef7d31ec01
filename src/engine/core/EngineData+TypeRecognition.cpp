/*
 * Data counts as action data when its panel reports type 0 or no panel can be made.
 */
#include "engine/core/EngineData.h"

#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"

bool EngineData::isActionData() const {
  const auto name = interfaceClass();
  if (!name) return true;
  auto panelClass = ClassRegistry::shared().create<Interface>(*name);
  return !panelClass || panelClass->interfaceType() == 0;
}
