/*
 * Backs the undo brush's panel and keeps one tally, shared by the whole program, of the brush's
 * actions. Selecting the panel zeroes the tally, and the static functions let other code raise and
 * read it without a panel at hand.
 */
#include "UndoInterface.h"

#include <atomic>

#include "BasicParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(UndoInterface, Interface)
OV_REGISTER_NIB("Undo.nib", buildParameterRowsNib)

namespace {
// Atomic, so that increments from different threads are not lost. The local static is built on
// first use, whatever the order of static initialisation.
std::atomic<int>& counter() {
  static std::atomic<int> n{0};
  return n;
}
}  // namespace

const ParameterTable& UndoInterface::parameters() const { return undobrush::parameters(); }

std::string UndoInterface::labelFor(const std::string& key) const {
  if (key == undobrush::undoLevelKey) return "Undo level";
  if (key == undobrush::levelAdjustKey) return "Skip the undo brush's own steps";
  return key;
}

void UndoInterface::modifyDataToReflectDefaults(EngineData& data) const {
  ParameterRowsInterface::modifyDataToReflectDefaults(data);
  // Only action data carries the mask flag; for other engine data the cast gives null.
  if (auto* action = dynamic_cast<ActionData*>(&data)) action->setCanDefineMask(canDefineMask());
}

void UndoInterface::interfaceSelected() const { resetUndoCounter(); }

int UndoInterface::undoCounter() { return counter().load(); }
void UndoInterface::incrementUndoCounter() { ++counter(); }
void UndoInterface::resetUndoCounter() { counter() = 0; }
