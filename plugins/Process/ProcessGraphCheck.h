#pragma once
// Whether a compound action's graph can run. The run pulls rows through
// the steps recursively, so the graph it builds must be finite and acyclic
// and no deeper than the stack allows; every step must be an action of a
// loaded module that takes its data. Checked when the data is read for a
// run and before an engine is made for it; a refused graph makes no job.
// Inline, so the module's panel and the tests share it without linking.
#include <algorithm>
#include <string>
#include <vector>

#include "ActionData+Process.h"
#include "ProcessIndexAccess.h"
#include "ProcessParameters.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

namespace process {

enum class GraphFault {
  none,
  notACell,       // "UsefulActions" names something that is no cell of the grid
  missingStep,    // a useful tag names a cell that holds no step
  selfInput,      // a step is its own input
  cycle,          // steps feed each other round in a loop
  tooDeep,        // the longest chain of steps, nested graphs included, is too long
  tooManySteps,   // more steps than a run builds, nested graphs included
  missingModule,  // a step's module is not loaded, or it is no action
  stepRefused,    // a step's action does not take its data
};

// The longest chain of steps and the number of steps a run may build,
// counting the steps of nested compound actions; the same bound as the
// grid's rows, since data flows from higher rows to lower ones.
constexpr int kMaxDepth = 1000;
constexpr int kMaxSteps = 1000;
// Compound actions among the steps of compound actions, this many levels.
constexpr int kMaxNesting = 8;

namespace detail {

inline const std::string kCompoundActionClass = "ProcessAction";

struct Measure {
  int steps = 0;
  int depth = 0;
};

// The tags: every useful entry a cell holding a step, no step its own
// input. An input that names no step (an empty cell, a strip, no cell at
// all) counts as no input, as the run's list of steps reads it.
inline GraphFault checkTags(const PlistValue::Array& useful, const PlistValue& mapping) {
  const PlistValue::Dictionary noSteps;
  const PlistValue::Dictionary& cells = mapping.isDictionary() ? mapping.asDictionary() : noSteps;
  auto holdsStep = [&](int tag) {
    const PlistValue* cell = isCellTag(tag) ? objectForIntKey(cells, tag) : nullptr;
    return cell && cell->isDictionary();
  };
  for (const PlistValue& text : useful) {
    if (!text.isString()) return GraphFault::notACell;
    const int t = NumberText::intValue(text.asString());
    if (!isCellTag(t)) return GraphFault::notACell;
    if (!holdsStep(t)) return GraphFault::missingStep;
    for (bool primary : {true, false}) {
      if (sourceIndexForActionIndex(mapping, t, primary) == t) return GraphFault::selfInput;
    }
  }
  return GraphFault::none;
}

inline GraphFault measureGraph(const EngineData& data, int nesting, bool stepsMustLoad, Measure& out);

// Each step's own weight: one, or for a nested compound action one more
// than its longest chain; its steps likewise.
inline GraphFault measureStep(const ActionData& step, int nesting, bool stepsMustLoad, Measure& out) {
  out = {1, 1};
  const auto actionClass = step.actionClass();
  if (!actionClass) return stepsMustLoad ? GraphFault::missingModule : GraphFault::none;
  if (*actionClass == kCompoundActionClass) {
    if (nesting + 1 > kMaxNesting) return GraphFault::tooDeep;
    Measure inner;
    if (GraphFault fault = measureGraph(step, nesting + 1, stepsMustLoad, inner); fault != GraphFault::none)
      return fault;
    out = {inner.steps + 1, inner.depth + 1};
    return GraphFault::none;
  }
  if (!stepsMustLoad) return GraphFault::none;
  auto probe = ClassRegistry::shared().create<Action>(*actionClass);
  if (!probe) return GraphFault::missingModule;
  if (!probe->canWorkWithData(step)) return GraphFault::stepRefused;
  return GraphFault::none;
}

inline GraphFault measureGraph(const EngineData& data, int nesting, bool stepsMustLoad, Measure& out) {
  out = {};
  const PlistValue useful = data.objectForKey(usefulActionsKey);
  if (!useful.isArray()) return GraphFault::none;  // no steps: the source passes through
  if (useful.count() > size_t(kMaxSteps)) return GraphFault::tooManySteps;
  if (GraphFault fault = checkTags(useful.asArray(), data.objectForKey(mappingKey)); fault != GraphFault::none)
    return fault;

  const auto steps = actionDatas(data);
  const int n = static_cast<int>(steps.size());
  const size_t count = steps.size();
  // The inputs by position; the source is no step.
  std::vector<std::vector<int>> inputs(count), readers(count);
  for (int k = 0; k < n; ++k) {
    for (int i : {mainSourceIndex(*steps[size_t(k)]), secondarySourceIndex(*steps[size_t(k)])}) {
      if (i == kSourceTag) continue;
      if (i < 0 || i >= n) return GraphFault::missingStep;
      if (i == k) return GraphFault::selfInput;
      auto& in = inputs[size_t(k)];
      if (std::find(in.begin(), in.end(), i) != in.end()) continue;
      in.push_back(i);
      readers[size_t(i)].push_back(k);
    }
  }
  std::vector<Measure> own(count);
  for (int k = 0; k < n; ++k) {
    if (GraphFault fault = measureStep(*steps[size_t(k)], nesting, stepsMustLoad, own[size_t(k)]);
        fault != GraphFault::none)
      return fault;
    out.steps += own[size_t(k)].steps;
    if (out.steps > kMaxSteps) return GraphFault::tooManySteps;
  }

  // Steps in an order where every input comes first; steps left over lie
  // on a loop. No recursion: the graph may be long.
  std::vector<int> waiting(count), ready, depth(count, 0);
  for (int k = 0; k < n; ++k) {
    waiting[size_t(k)] = static_cast<int>(inputs[size_t(k)].size());
    if (waiting[size_t(k)] == 0) ready.push_back(k);
  }
  int done = 0;
  while (!ready.empty()) {
    const int k = ready.back();
    ready.pop_back();
    ++done;
    int deepestInput = 0;
    for (int i : inputs[size_t(k)]) deepestInput = std::max(deepestInput, depth[size_t(i)]);
    depth[size_t(k)] = deepestInput + own[size_t(k)].depth;
    if (depth[size_t(k)] > kMaxDepth) return GraphFault::tooDeep;
    out.depth = std::max(out.depth, depth[size_t(k)]);
    for (int r : readers[size_t(k)])
      if (--waiting[size_t(r)] == 0) ready.push_back(r);
  }
  if (done < n) return GraphFault::cycle;
  return GraphFault::none;
}

}  // namespace detail

// The first fault found, or none.
inline GraphFault checkGraph(const EngineData& data) {
  detail::Measure measure;
  return detail::measureGraph(data, 0, true, measure);
}

// The same without asking whether the steps' actions can be made and take
// their data: only what makes the run's recursion finite.
inline GraphFault checkGraphShape(const EngineData& data) {
  detail::Measure measure;
  return detail::measureGraph(data, 0, false, measure);
}

// For messages and test output.
inline std::string describe(GraphFault fault) {
  switch (fault) {
    case GraphFault::none:
      return "none";
    case GraphFault::notACell:
      return "not a cell";
    case GraphFault::missingStep:
      return "missing step";
    case GraphFault::selfInput:
      return "self input";
    case GraphFault::cycle:
      return "cycle";
    case GraphFault::tooDeep:
      return "too deep";
    case GraphFault::tooManySteps:
      return "too many steps";
    case GraphFault::missingModule:
      return "missing module";
    case GraphFault::stepRefused:
      return "step refused";
  }
  return "unknown";
}

}  // namespace process
