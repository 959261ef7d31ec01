// Running a compound action: the steps' results feed each other through
// row caches, and the whole graph is one job with one undo step whose
// pixels are those of the steps applied one after another by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Process/ProcessGraphCheck.h"
#include "app/documents/DocMgr.h"
#include "document/SelectionFixtures.h"
#include "document/masks/Mask.h"
#include "engine/core/Action.h"
#include "support/FilterJobCheck.h"
#include "support/ModuleTestSupport.h"
#include "support/ProcessGraphs.h"

namespace {

using namespace process;
using processgraph::graphData;
using processgraph::runAction;
using processgraph::RowImage;
using processgraph::Step;
using processgraph::stepData;

std::shared_ptr<ActionData> blur() { return stepData("GaussianBlur", {{"StandardDeviation", "1.5"}}); }
std::shared_ptr<ActionData> brighten() {
  return stepData("Brightness", {{"Brightness", "0.2"}, {"Contrast", "0.3"}});
}
// Its result set against its ground by difference.
std::shared_ptr<ActionData> gammaDifference() { return stepData("Gamma", {{"Gamma", "1.3"}}, "Difference"); }

// A document whose layer holds the fixture's noise and gradients.
class ProcessRun : public filtertest::FilterJob {
 protected:
  void SetUp() override {
    testsupport::sharedManagerWithBuiltModules();
    FilterJob::SetUp();
  }
  // The graph as the action manager applies it: one job of the document.
  void apply(const std::shared_ptr<ActionData>& data) {
    auto engine = data->engineForLevel(1);
    ASSERT_TRUE(engine);
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    run(engine);
  }
};

TEST_F(ProcessRun, ThreeStepsGiveTheOperationsAppliedOneAfterAnother) {
  // Source -> blur -> brightness -> gamma, which is set against the source.
  auto graph = graphData({{1005, blur()}, {1004, brighten(), 1005}, {1003, gammaDifference(), 1004, kSourceTag}}, 1003);
  graph->setTitle("Graph");
  const auto blurred = runAction(blur(), source);
  const auto brightened = runAction(brighten(), blurred);
  const auto want = runAction(gammaDifference(), brightened, source);
  ASSERT_TRUE(want);

  const std::vector<uint8_t> original = layerBytes();
  const size_t levels = doc->undoHistory().undoLevels().size();
  apply(graph);
  EXPECT_EQ(layerBytes(), want->bytes());
  EXPECT_NE(want->bytes(), original);
  ASSERT_EQ(doc->undoHistory().undoLevels().size(), levels + 1);
  EXPECT_EQ(doc->undoHistory().undoLevels().back()->title(), "Graph");
  doc->undo();
  EXPECT_EQ(layerBytes(), original);
}

TEST_F(ProcessRun, TwoStepsInSequenceEqualTwoJobsOneAfterTheOther) {
  apply(blur());
  apply(brighten());
  const std::vector<uint8_t> byHand = layerBytes();
  doc->undo();
  doc->undo();
  apply(graphData({{2, blur()}, {1, brighten(), 2}}, 1));
  EXPECT_EQ(layerBytes(), byHand);
}

TEST_F(ProcessRun, TheSelectionAndTheIntensityApplyOnceToTheResult) {
  auto shown = selfix::rectangle(at(11.3, 8.6), 6.4, 5.2);
  doc->addMarquee(shown);
  view->active.push_back(shown);
  auto alone = blur();
  alone->setIntensity(0.6);
  apply(alone);
  const std::vector<uint8_t> byHand = layerBytes();
  doc->undo();
  auto graph = graphData({{1005, blur()}}, 1005);
  graph->setIntensity(0.6);
  apply(graph);
  EXPECT_EQ(layerBytes(), byHand);
}

TEST_F(ProcessRun, WithoutAUsefulFinalStepTheLayerIsLeftAsItWas) {
  const std::vector<uint8_t> original = layerBytes();
  auto unconnected = graphData({{1005, blur()}}, kNoCell);
  auto finalNotUseful = graphData({{1005, blur()}}, 1005);
  finalNotUseful->setObject(PlistValue(PlistValue::Array()), usefulActionsKey);
  for (const auto& graph : {graphData({}, kNoCell), unconnected, finalNotUseful}) {
    apply(graph);
    EXPECT_EQ(layerBytes(), original);
  }
}

// Older or hand-edited entries may name an empty cell, a strip or no cell
// at all as an input: the step then reads the source (primary) or its
// primary input (secondary), and the graph runs.
TEST_F(ProcessRun, AnInputThatNamesNoStepCountsAsNoInput) {
  auto olderForm = blur();
  olderForm->setObject(PlistValue("4000"), mainSourceKey);  // inside the step, no input tables
  const struct {
    const char* what;
    std::shared_ptr<ActionData> graph;
    std::shared_ptr<RowImage> want;
  } cases[] = {
      {"primary from an empty cell", graphData({{1005, blur(), 4000}}, 1005), runAction(blur(), source)},
      {"primary from the result strip", graphData({{1005, blur(), kResultTag}}, 1005), runAction(blur(), source)},
      {"the older form", graphData({{1005, olderForm}}, 1005), runAction(blur(), source)},
      {"secondary from an empty cell",
       graphData({{1005, blur()}, {1004, gammaDifference(), 1005, 2000}}, 1004),
       runAction(gammaDifference(), runAction(blur(), source), runAction(blur(), source))},
      {"secondary from no cell at all",
       graphData({{1004, gammaDifference(), kSourceTag, -77}}, 1004),
       runAction(gammaDifference(), source, source)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.want);
    apply(c.graph);
    EXPECT_EQ(layerBytes(), c.want->bytes());
    doc->undo();
  }
}

TEST_F(ProcessRun, AStepThatCannotBeMadeIsLeftOutAndReadersTakeTheSource) {
  // Refused before any engine is made; the action itself, given the graph
  // anyway, builds the other steps.
  auto graph = graphData({{1005, brighten()}, {1004, stepData("NoSuchModule"), 1005}, {1003, blur(), 1004}}, 1003);
  ASSERT_FALSE(graph->engineForLevel(1));
  const auto got = runAction(graph, source);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes(), runAction(blur(), source)->bytes());
}

TEST_F(ProcessRun, AGraphThatCannotRunBuildsNoStepAndPassesTheSourceThrough) {
  for (const auto& graph : {graphData({{1005, blur(), 1004}, {1004, blur(), 1005}}, 1004),
                            graphData({{1005, blur(), 1005}}, 1005)}) {
    const auto got = runAction(graph, source);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes(), source->bytes());
  }
}

TEST_F(ProcessRun, TheLongestChainRunsAsAJobLikeItsStepsOneAfterAnother) {
  // Rows are pulled through every step on the worker's stack.
  auto step = [](int k) {
    return k % 2 ? stepData("GaussianBlur", {{"StandardDeviation", "0.6"}}) : stepData("Gamma", {{"Gamma", "1.01"}});
  };
  std::vector<Step> steps;
  std::shared_ptr<RowImage> byHand = source;
  for (int k = 0; k < kMaxSteps; ++k) {
    steps.push_back({k, step(k), k == 0 ? kNoCell : k - 1});
    byHand = runAction(step(k), byHand);
  }
  apply(graphData(steps, kMaxSteps - 1));
  EXPECT_EQ(layerBytes(), byHand->bytes());
}

TEST_F(ProcessRun, TheShippedEntriesRunAsOneJob) {
  const std::filesystem::path set =
      std::filesystem::path(ORVELLA_TEST_SOURCE_DIR) / "../resources/Library/Catalogues/Expert.omx3/Process.omx3";
  auto empty = ActionData::engineDataFromFile((set / "Process.ovaction").string());
  auto glow = ActionData::engineDataFromFile((set / "Soft Glow.ovaction").string());
  ASSERT_EQ(empty->module(), "Process");
  ASSERT_EQ(glow->module(), "Process");
  // The sample's steps by hand: a blur, then brightness lightening the source.
  const PlistValue mapping = glow->objectForKey(mappingKey);
  auto step = [&](const char* tag) {
    return ActionData::engineDataFromDescription(PropertyList::toText(mapping.objectForKey(tag)));
  };
  const auto want = runAction(step("1004"), runAction(step("1005"), source), source);
  ASSERT_TRUE(want);

  const std::vector<uint8_t> original = layerBytes();
  struct Case {
    std::shared_ptr<ActionData> data;
    std::vector<uint8_t> pixels;
  } cases[] = {{empty, original}, {glow, want->bytes()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data->title().value_or(""));
    apply(c.data);
    EXPECT_EQ(layerBytes(), c.pixels);
    ASSERT_TRUE(doc->canUndo());
    doc->undo();
    EXPECT_EQ(layerBytes(), original);
  }
  EXPECT_NE(want->bytes(), original);
}

TEST_F(ProcessRun, AGraphThatCannotRunBeepsAndQueuesNoJob) {
  DocMgr documents;
  for (const auto& graph : {graphData({{1005, blur(), 1004}, {1004, blur(), 1005}}, 1004),
                            graphData({{1005, blur()}, {1004, stepData("NoSuchModule"), 1005}}, 1004)}) {
    const int beeps = DocMgr::beeps();
    documents.processEngine({doc}, graph);
    EXPECT_EQ(DocMgr::beeps(), beeps + 1);
    EXPECT_TRUE(doc->isIdle());
    EXPECT_TRUE(doc->undoHistory().undoLevels().empty());
  }
}

}  // namespace
