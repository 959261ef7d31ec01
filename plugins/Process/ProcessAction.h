#pragma once
// The action of the "Process" root: a compound action. It builds one
// action per useful step of its graph, wires each step's source and ground
// to the outputs of other steps or to the unprocessed source, and answers
// rows with the final step's output. Rows are pulled: a request on the
// final step asks its inputs for the rows it needs, each step's output
// behind a row cache of its own, so a step read by several others or by a
// neighbourhood filter is computed once per row.
//
// The engine gives the compound action its source, mask, layer and brush
// mode before preLaunchMainThread; that hook hands them on to every step
// before the steps' own hooks run.
#include <memory>
#include <vector>

#include "engine/core/Action.h"

class PixelCache;

class ProcessAction : public Action {
 public:
  ProcessAction() = default;
  ~ProcessAction() override;

  // Refuses a graph that cannot run (ProcessGraphCheck.h).
  bool canWorkWithData(const ActionData& data) const override;
  // Main thread. A graph whose run would not end builds no step and passes
  // the source through; a step whose action cannot be made is left out,
  // and inputs from it count as no input.
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndExecThread() override;
  void postEndMainThread() override;

  // The steps, in the order of the run's step list (null where a step was
  // left out), and the cache of the final step (null when there is none).
  const std::vector<std::shared_ptr<Action>>& stepActions() const { return actionArray; }
  const std::shared_ptr<PixelCache>& finalCache() const { return mainAdapter; }

 private:
  void releaseSteps();

  std::vector<std::shared_ptr<PixelCache>> adapterArray;  // per step: the cache on its output
  std::vector<std::shared_ptr<Action>> actionArray;
  std::shared_ptr<PixelCache> sourceAdapter;  // the unprocessed source, for every step reading it
  std::shared_ptr<PixelCache> mainAdapter;    // the final step's cache, or null
};
