// What the engine gives the compound action reaches every step: the mask,
// the layer and the brush mode, and every lifecycle hook once per run, in
// the order of the step list. Steps ignore the selection themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/layers/Layer.h"
#include "document/masks/Mask.h"
#include "engine/core/Action.h"
#include "raster/OBitmap.h"
#include "support/ModuleTestSupport.h"
#include "support/ProcessGraphs.h"

namespace {

// One log shared by all the spies, so the order between steps shows as well as the order within
// one. It outlives a test and has to be cleared before each use.
std::vector<std::string> gLog;
std::vector<std::string> gRows;  // "name row" for every request of a step's own rows

// Passes its source on and writes down what it was given.
class ProcessSpyAction : public Action {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override {
    Action::initWithEngineData(data);
    // The title tells the spies apart in the logs; data without a title, or no data, logs as a
    // question mark.
    name = data ? data->title().value_or("?") : "?";
  }
  void preLaunchMainThread() override {
    Action::preLaunchMainThread();
    gLog.push_back(name + " main");
    // Read at the first hook, so whatever the compound action hands down must have reached the
    // step by then. The pointers are kept only for comparison and own nothing; the test holds the
    // objects.
    seenMask = getMask().get();
    seenLayer = getLayer().get();
    seenBrush = getBrushMode();
    seenIgnore = getIgnoreMask();
  }
  // Counts requests that reach the step itself. Only y is logged, so a row fetched in two pieces
  // would count twice.
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override {
    gRows.push_back(name + " " + std::to_string(y));
    Action::getRGBAPixel(pixels, x, y, count);
  }
  void preLaunchExecThread() override {
    Action::preLaunchExecThread();
    gLog.push_back(name + " exec");
  }
  void postEndExecThread() override {
    gLog.push_back(name + " end exec");
    Action::postEndExecThread();
  }
  void postEndMainThread() override {
    gLog.push_back(name + " end main");
    Action::postEndMainThread();
    // Added in the last hook, so a step that never gets that far leaves no entry and the size
    // check in the test catches it.
    gSeen.push_back({seenMask, seenLayer, seenBrush, seenIgnore});
  }
  struct Seen {
    const Mask* mask;
    const Layer* layer;
    bool brush, ignore;
  };
  static inline std::vector<Seen> gSeen;

 private:
  std::string name;
  const Mask* seenMask = nullptr;
  const Layer* seenLayer = nullptr;
  bool seenBrush = false, seenIgnore = false;
};
// Registration lets the registry make the spies from data. The steps below name the module as
// ProcessSpy, without the Action ending, just as ProcessAction serves the module Process.
OV_REGISTER_CLASS(ProcessSpyAction, Action)

TEST(ProcessStepWiring, TheEnginesSettingsAndHooksReachEveryStepInListOrder) {
  testsupport::sharedManagerWithBuiltModules();
  gLog.clear();
  ProcessSpyAction::gSeen.clear();
  auto spy = [](const char* name) {
    auto data = processgraph::stepData("ProcessSpy");
    data->setTitle(name);
    return data;
  };
  // The list order a, b, c runs against the cell numbers 2, 1, 0, so hooks called in cell order
  // would start with c and fail.
  auto graph = processgraph::graphData({{2, spy("a")}, {1, spy("b"), 2}, {0, spy("c"), 1, 2}}, 0);
  auto action = ClassRegistry::shared().create<Action>("ProcessAction");
  ASSERT_TRUE(action);
  auto source = std::make_shared<processgraph::RowImage>(4, 3, false);
  auto out = std::make_shared<processgraph::RowImage>(4, 3, false);
  auto mask = std::make_shared<Mask>(0, 0, 4, 3);
  auto layer = Layer::initWithBitmap(
      HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 4, 3, 8, 4, true, false, NSDeviceRGBColorSpace), nullptr);
  ASSERT_TRUE(layer);
  // The data comes first, then the settings, then the hooks: the spies record their settings in
  // the first hook, so a setter called later would go unseen.
  action->initWithEngineData(graph);
  action->setSource(source);
  action->setDestination(out);
  action->setMask(mask);
  action->setLayer(layer);
  action->setBrushMode(true);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = 0; y < 3; ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();

  // Each hook finishes for all three steps before the next one begins, and the end hooks run in
  // the same order as the launch hooks, not in reverse.
  const std::vector<std::string> want = {"a main",     "b main",     "c main",     "a exec",
                                         "b exec",     "c exec",     "a end exec", "b end exec",
                                         "c end exec", "a end main", "b end main", "c end main"};
  EXPECT_EQ(gLog, want);
  ASSERT_EQ(ProcessSpyAction::gSeen.size(), 3u);
  for (const auto& seen : ProcessSpyAction::gSeen) {
    EXPECT_EQ(seen.mask, mask.get());
    EXPECT_EQ(seen.layer, layer.get());
    EXPECT_TRUE(seen.brush);
    // The test never sets this on the compound action, so the steps can only have it from the
    // action's own wiring.
    EXPECT_TRUE(seen.ignore);
  }
  // The spies change no pixels, so the rows must come through all three steps unaltered.
  EXPECT_EQ(out->bytes(), source->bytes());
}

TEST(ProcessStepWiring, AStepReadByTwoOthersComputesEachRowOnce) {
  testsupport::sharedManagerWithBuiltModules();
  // The other test also fills this log when it composites its rows, and leftovers would upset the
  // counts.
  gRows.clear();
  auto spy = [](const char* name) {
    // Reading the ground makes d ask for c, its secondary input, as well as for b. In a mode that
    // skips the ground, c might never be asked for a row.
    auto data = processgraph::stepData("ProcessSpy", {}, "Difference");  // a mode that reads the ground
    data->setTitle(name);
    return data;
  };
  // a feeds b and c, which both feed d.
  auto graph = processgraph::graphData({{2005, spy("a")}, {1004, spy("b"), 2005}, {3004, spy("c"), 2005},
                                        {2003, spy("d"), 1004, 3004}},
                                       2003);
  auto source = std::make_shared<processgraph::RowImage>(4, 3, false);
  ASSERT_TRUE(processgraph::runAction(graph, source));
  // Exactly one request for each of the 12 pairs of step and row. Without a cache between the
  // steps, a would be asked at least twice for each row, by b and by c; a count of zero fails too,
  // as it means a step was skipped.
  for (const char* name : {"a", "b", "c", "d"})
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(std::count(gRows.begin(), gRows.end(), std::string(name) + " " + std::to_string(y)), 1)
          << name << " row " << y;
}

}  // namespace
