/*
 * Runs a graph of saved actions as one action. Initialising turns the data into a step list, makes
 * an action and an output cache per step, then wires the inputs by position in that list. Launch
 * hooks hand the layer's state to the steps, and row requests go to the final step's cache, or to
 * the base class when there is none.
 */
#include "ProcessAction.h"

#include "ActionData+Process.h"
#include "ProcessActionAdapter.h"
#include "ProcessGraphCheck.h"
#include "ProcessParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelCache.h"

OV_REGISTER_CLASS(ProcessAction, Action)

ProcessAction::~ProcessAction() { releaseSteps(); }

void ProcessAction::releaseSteps() {
  // The final cache first: it reaches every step the result depends on.
  mainAdapter.reset();
  actionArray.clear();
  adapterArray.clear();
  sourceAdapter.reset();
}

// Stricter than initWithEngineData, which checks only the graph's shape and copes itself with a
// step whose action cannot be made.
bool ProcessAction::canWorkWithData(const ActionData& data) const {
  return process::checkGraph(data) == process::GraphFault::none;
}

void ProcessAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  // Clears an earlier graph first, so that the early return below leaves no final cache and rows
  // fall back to the base class.
  releaseSteps();
  sourceAdapter = std::make_shared<PixelCache>();
  if (!data || process::checkGraphShape(*data) != process::GraphFault::none) return;

  const auto steps = process::actionDatas(*data);
  const int n = static_cast<int>(steps.size());
  for (const auto& step : steps) {
    std::shared_ptr<Action> action;
    if (const auto name = step->actionClass()) action = ClassRegistry::shared().create<Action>(*name);
    if (!action) {
      // The null entries keep both arrays aligned with the step list, since inputs are stored as
      // positions: if step 1 of three fails, position 2 still means the third step.
      actionArray.push_back(nullptr);
      adapterArray.push_back(nullptr);
      continue;
    }
    action->initWithEngineData(step);
    action->setIgnoreMask(true);
    adapterArray.push_back(std::make_shared<PixelCache>(std::make_shared<ProcessActionAdapter>(action)));
    actionArray.push_back(std::move(action));
  }

  const int f = process::finalActionDataIndex(*data);
  // kNotFound is INT_MAX and so fails the upper bound, leaving mainAdapter null.
  if (f >= 0 && f < n) mainAdapter = adapterArray[size_t(f)];

  // The output of step i, or null when there is no such step.
  auto output = [&](int i) -> std::shared_ptr<PixelCache> {
    return i >= 0 && i < n ? adapterArray[size_t(i)] : nullptr;
  };
  // Wiring needs a second pass, because a step's input may stand later in the list than the step
  // itself.
  for (int k = 0; k < n; ++k) {
    Action* action = actionArray[size_t(k)].get();
    if (!action) continue;
    const int m = process::mainSourceIndex(*steps[size_t(k)]);
    const int g = process::secondarySourceIndex(*steps[size_t(k)]);
    const auto primary = output(m);
    action->setSource(primary ? primary : sourceAdapter);  // also the ground
    // This must follow setSource, which also sets the ground. A secondary position whose step was
    // left out matches neither branch, so the ground stays the primary input.
    if (g == process::kSourceTag)
      action->setGround(sourceAdapter);
    else if (const auto secondary = output(g))
      action->setGround(secondary);
  }
}

void ProcessAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (!sourceAdapter) return;
  // Every step that reads the source reads the layer through this cache.
  sourceAdapter->setSource(source);
  for (const auto& action : actionArray) {
    if (!action) continue;
    action->setMask(mask);
    action->setBrushMode(brushMode);
    action->setLayer(layer);
  }
  // A loop of its own, so that no step's hook runs while a later step still lacks its mask, brush
  // mode and layer.
  for (const auto& action : actionArray)
    if (action) action->preLaunchMainThread();
}

void ProcessAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  for (const auto& action : actionArray)
    if (action) action->preLaunchExecThread();
}

void ProcessAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (mainAdapter)
    mainAdapter->getRGBAPixel(pixels, x, y, count);
  else
    Action::getRGBAPixel(pixels, x, y, count);
}

void ProcessAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (mainAdapter)
    mainAdapter->getCMYKAPixel(pixels, x, y, count);
  else
    Action::getCMYKAPixel(pixels, x, y, count);
}

void ProcessAction::postEndExecThread() {
  Action::postEndExecThread();
  for (const auto& action : actionArray)
    if (action) action->postEndExecThread();
}

// The steps and caches outlive the run; they go at the next initWithEngineData or with the action.
void ProcessAction::postEndMainThread() {
  Action::postEndMainThread();
  for (const auto& action : actionArray)
    if (action) action->postEndMainThread();
}
