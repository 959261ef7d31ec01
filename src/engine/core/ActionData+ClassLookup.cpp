// ActionData(ClassLookup): the painting and mask-mode engines.
#include "engine/core/ActionData.h"
#include "engine/core/ActionEngine.h"
#include "platform/ClassRegistry.h"

namespace {
// The engine class as an ActionEngine, given the data by one of its
// initialisers; nil when the class is missing, of another kind, or refuses.
std::shared_ptr<ActionEngine> actionEngine(const ActionData& data, bool (ActionEngine::*init)(const ActionData&)) {
  const auto name = data.engineClass();
  if (!name) return nullptr;
  auto engine = ClassRegistry::shared().create<ActionEngine>(*name);
  if (!engine || !((*engine).*init)(data)) return nullptr;
  return engine;
}
}  // namespace

std::shared_ptr<ActionEngine> ActionData::brushEngine() const {
  return actionEngine(*this, &ActionEngine::initBrushWithActionData);
}

std::shared_ptr<ActionEngine> ActionData::maskAction() const {
  return actionEngine(*this, &ActionEngine::initMaskWithActionData);
}
