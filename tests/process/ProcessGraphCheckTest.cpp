// Which graphs a compound action runs: the run pulls rows through its steps
// recursively, so every graph is checked before an engine is made for it
// and again when the action reads it. A refused graph makes no engine (the
// caller beeps and queues no job).
#include <gtest/gtest.h>

#include "Process/ProcessGraphCheck.h"
#include "engine/core/Action.h"
#include "engine/core/Engine.h"
#include "support/ModuleTestSupport.h"
#include "support/ProcessGraphs.h"

namespace {

using namespace process;
using processgraph::graphData;
using processgraph::Step;
using processgraph::stepData;

// Steps are named by module and looked up among the loaded ones, so the module manager has to
// exist before a graph is checked. Without it even the plain Gamma steps could not be expected to
// pass.
class ProcessGraphCheck : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

std::shared_ptr<ActionData> gamma() { return stepData("Gamma", {{"Gamma", "1.5"}}); }

// A chain of n steps down the first column, the last one final.
std::shared_ptr<ActionData> chain(int n) {
  // Tags run from 0 to n - 1 and each step reads the one before it. chain(3) gives step 0 with no
  // input, 1 reading 0 and 2 reading 1, with 2 as the final step.
  std::vector<Step> steps;
  for (int k = 0; k < n; ++k) steps.push_back({k, gamma(), k == 0 ? kNoCell : k - 1});
  return graphData(steps, n - 1);
}

// A compound action holding another `levels` deep, a one-step graph inside.
std::shared_ptr<ActionData> nested(int levels) {
  // Each round wraps the graph so far as the single step 5 of a new graph. nested(0) is the bare
  // one-step graph, and nested(2) is three graphs with the gamma step in the innermost.
  auto inner = chain(1);
  for (int k = 0; k < levels; ++k) inner = graphData({{5, inner}}, 5);
  return inner;
}

struct Case {
  const char* what;
  // A function rather than finished data, so each graph is built inside the loop, under the trace
  // that names its case.
  std::function<std::shared_ptr<ActionData>()> graph;
  GraphFault fault;
};

TEST_F(ProcessGraphCheck, EveryGraphIsCheckedBeforeAnEngineIsMade) {
  const Case cases[] = {
      {"an empty graph", [] { return graphData({}, kNoCell); }, GraphFault::none},
      {"a chain",
       [] {
         return graphData({{1005, gamma()}, {1004, gamma(), 1005}, {1003, gamma(), 1004}}, 1003);
       },
       GraphFault::none},
      {"a diamond",
       [] {
         // Step 2005 is reached twice, through 1004 and through 3004. Meeting a step again on
         // another path is not a cycle; only meeting it on its own path is.
         return graphData({{2005, gamma()}, {1004, gamma(), 2005}, {3004, gamma(), 2005}, {2003, gamma(), 1004, 3004}},
                          2003);
       },
       GraphFault::none},
      {"the secondary from the source",
       [] {
         return graphData({{4, gamma(), kSourceTag, kSourceTag}}, 4);
       },
       GraphFault::none},
      {"the longest chain", [] { return chain(kMaxSteps); }, GraphFault::none},
      {"compound actions nested as deep as allowed", [] { return nested(kMaxNesting); }, GraphFault::none},
      {"a step that is its own input",
       [] {
         return graphData({{1005, gamma(), 1005}}, 1005);
       },
       GraphFault::selfInput},
      {"a step that is its own secondary input",
       [] {
         return graphData({{1005, gamma(), kSourceTag, 1005}}, 1005);
       },
       GraphFault::selfInput},
      {"two steps feeding each other",
       [] {
         return graphData({{1005, gamma(), 1004}, {1004, gamma(), 1005}}, 1004);
       },
       GraphFault::cycle},
      {"a loop through a secondary input",
       [] {
         // By primary inputs alone this is the plain chain 1, 2, 3. Only the secondary input of 2,
         // which reads 3, closes the loop, so the check has to follow both kinds of input.
         return graphData({{1, gamma()}, {2, gamma(), 1, 3}, {3, gamma(), 2}}, 3);
       },
       GraphFault::cycle},
      {"an input from an empty cell: no input",
       [] {
         return graphData({{1005, gamma(), 4000}}, 1005);
       },
       GraphFault::none},
      {"a secondary input from the result strip: no input",
       [] {
         return graphData({{1005, gamma(), kSourceTag, kResultTag}}, 1005);
       },
       GraphFault::none},
      {"a useful cell without a step",
       [] {
         auto data = graphData({{1005, gamma()}}, 1005);
         // An empty cell is tolerated as an input but not in the useful list: 2000 is listed there
         // with no step behind it.
         data->setObject(PlistValue(PlistValue::Array{PlistValue("1005"), PlistValue("2000")}), usefulActionsKey);
         return data;
       },
       GraphFault::missingStep},
      {"a step whose module is not loaded",
       [] {
         return graphData({{1005, gamma()}, {1004, stepData("NoSuchModule"), 1005}}, 1004);
       },
       GraphFault::missingModule},
      {"a modifier as a step",
       [] {
         return graphData({{1005, stepData("Crop")}}, 1005);
       },
       GraphFault::missingModule},
      {"a step naming the save engine",
       [] {
         auto save = std::make_shared<ActionData>();
         // The engine is named directly under its key here, and it still has to count as a missing
         // module.
         save->setObject(PlistValue("SaveEngine"), engineKey);
         return graphData({{1005, save}}, 1005);
       },
       GraphFault::missingModule},
      {"a step whose action refuses its data",
       [] {
         // The module itself loads, but its action cannot work with the unbalanced formula, which
         // sets this fault apart from a missing module.
         return graphData({{1005, stepData("DistortFunction", {{"Function1", "(("}})}}, 1005);
       },
       GraphFault::stepRefused},
      {"a strip's number among the useful steps",
       [] {
         auto data = graphData({{1005, gamma()}}, 1005);
         PlistValue mapping = data->objectForKey(mappingKey);
         // The strip's number gets a valid step as well as its place in the useful list. With the
         // list entry alone, the case could not be told from a useful cell without a step.
         mapping.setObjectForKey("-3", gamma()->dictionary());
         data->setObject(mapping, mappingKey);
         data->setObject(PlistValue(PlistValue::Array{PlistValue("-3")}), usefulActionsKey);
         return data;
       },
       GraphFault::notACell},
      {"more steps than a run builds", [] { return chain(kMaxSteps + 1); }, GraphFault::tooManySteps},
      {"compound actions nested too deep", [] { return nested(kMaxNesting + 1); }, GraphFault::tooDeep},
      {"a nested graph with a fault",
       [] {
         // The outer graph is sound, so the fault can only come from checking the graph inside
         // step 5.
         return graphData({{5, graphData({{1, gamma(), 1}}, 1)}}, 5);
       },
       GraphFault::selfInput},
  };
  auto probe = ClassRegistry::shared().create<Action>("ProcessAction");
  ASSERT_TRUE(probe);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto data = c.graph();
    // The three answers must agree for each graph: the check names the fault, the action accepts
    // the data only when there is none, and only then is an engine made. The first comparison is
    // between texts, so two faults described alike would pass as equal.
    EXPECT_EQ(describe(checkGraph(*data)), describe(c.fault));
    EXPECT_EQ(probe->canWorkWithData(*data), c.fault == GraphFault::none);
    EXPECT_EQ(data->engineForLevel(1) != nullptr, c.fault == GraphFault::none);
  }
}

TEST_F(ProcessGraphCheck, StepsOutsideTheUsefulOnesAreNotChecked) {
  // The editor keeps steps the result does not depend on; they never run.
  auto data = graphData({{1005, gamma()}}, 1005);
  PlistValue mapping = data->objectForKey(mappingKey);
  // Step 3000 would fail twice over, with an unknown module and itself as input. It is added to
  // the mapping only; the useful list stays as graphData wrote it, and that alone keeps the graph
  // runnable.
  mapping.setObjectForKey("3000", stepData("NoSuchModule")->dictionary());
  setSourceIndex(mapping, 3000, 3000, true);
  data->setObject(mapping, mappingKey);
  EXPECT_EQ(describe(checkGraph(*data)), describe(GraphFault::none));
}

}  // namespace
