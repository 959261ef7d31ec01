// The action engine: an inverting test action applied to a document's layer
// through the scheduler, in mask mode and as a brush, checked pixel by pixel
// against the blend computed here; and the engines that parameter
// dictionaries make by name.
#include "engine/core/ActionEngine.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "document/DocumentTestSupport.h"
#include "document/SelectionFixtures.h"
#include "document/masks/MutableIntensityMap.h"
#include "document/masks/RectangularBrushShape.h"
#include "document/selections/BitmapMarquee.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/MarqueeQuery.h"
#include "engine/ActionJobFixtures.h"
#include "engine/JobTestSupport.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelRow.h"

using jobtest::MainLoop;

namespace {

constexpr int kW = 24, kH = 32;

// What the test action saw, and the points where it holds, stops or pauses
// its engine. Shared between the test and the worker.
struct Probe {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> rows;
  std::vector<double> progress;  // the engine's, as each row was computed
  std::vector<bool> paused;
  std::vector<QPointF> brushDowns;
  Engine* engine = nullptr;
  int gateRow = -1;  // the action waits in this row until the gate opens
  bool gateReached = false;
  bool gateOpen = false;
  int abortRow = -1;  // the action asks its engine to stop in this row
  int pauseRow = -1;  // the action pauses its engine in this row

  void row(int y) {
    std::unique_lock<std::mutex> hold(lock);
    rows.push_back(y);
    progress.push_back(engine ? engine->progress() : -1);
    paused.push_back(engine && engine->isPaused());
    if (engine && y == abortRow) engine->abortEngine();
    if (engine && y == pauseRow) engine->setIsPaused(true);
    if (y == gateRow) {
      gateReached = true;
      MainLoop::poke();
      changed.wait(hold, [this] { return gateOpen; });
    }
    MainLoop::poke();
  }
  void open() {
    {
      std::lock_guard<std::mutex> hold(lock);
      gateOpen = true;
    }
    changed.notify_all();
  }
  std::vector<int> seenRows() {
    std::lock_guard<std::mutex> hold(lock);
    return rows;
  }
  bool reachedGate() {
    std::lock_guard<std::mutex> hold(lock);
    return gateReached;
  }
};
Probe* gProbe = nullptr;

// Inverts the colours. With "AlphaFromRed" its alpha is 255 minus the
// source's red, which mask mode turns into coverage.
class AETestInvertAction : public Action {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override {
    Action::initWithEngineData(data);
    alphaFromRed_ = data && data->boolForKey("AlphaFromRed");
  }
  void getRGBAPixel(RGBAPixel* p, int x, int y, int count) override {
    source->getRGBAPixel(p, x, y, count);
    for (int i = 0; i < count; ++i) {
      if (alphaFromRed_) p[i].a = uint8_t(255 - p[i].r);
      p[i].r = uint8_t(255 - p[i].r);
      p[i].g = uint8_t(255 - p[i].g);
      p[i].b = uint8_t(255 - p[i].b);
    }
    if (gProbe) gProbe->row(y);
  }
  void brushDownAt(float x, float y) override {
    if (gProbe) gProbe->brushDowns.emplace_back(x, y);
  }

 private:
  bool alphaFromRed_ = false;
};
OV_REGISTER_CLASS(AETestInvertAction, Action)

// The same, with rows that may be cut into bands.
class AETestBandedInvertAction : public AETestInvertAction {
 public:
  bool rowsAreIndependent() const override { return true; }
};
OV_REGISTER_CLASS(AETestBandedInvertAction, Action)

// Holds its document's job list until opened.
class GateEngine : public Engine {
 public:
  void runEngine() override {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

using actionjob::blend;
using actionjob::Image;
using actionjob::pixels;
using actionjob::Px;

std::shared_ptr<OBitmap> patternBitmap() {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kW, kH, 8, 4, true, false, NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(kW);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x)
      row[x] = RGBAPixel{uint8_t(x * 9 + y), uint8_t(y * 7 + 3 * x), uint8_t(x * y + 40), 255};
    b->putRGBAPixel(row.data(), 0, y, kW);
  }
  return b;
}

Image expectedInversion(const Image& original, const std::vector<int>& weights) {
  Image out = original;
  for (size_t i = 0; i < out.size(); ++i) {
    const Px& o = original[i];
    const int m = weights[i];
    out[i] = Px{blend(255 - o.r, o.r, m), blend(255 - o.g, o.g, m), blend(255 - o.b, o.b, m), 255};
  }
  return out;
}

std::vector<int> rowWeights(int y0, int y1) {
  std::vector<int> w(size_t(kW) * kH, 0);
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < kW; ++x) w[size_t(y) * kW + x] = 255;
  return w;
}

std::vector<int> range(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

class ActionEngineTest : public actionjob::ActionJobTest {
 protected:
  void SetUp() override {
    gProbe = &probe;
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    setUpDocument("A", patternBitmap());
    original = pixels(*layer->bitmap());
    data = ActionData::engineDataForRootName("AETestInvert");
    data->setTitle("Invert");
  }
  void TearDown() override {
    probe.open();
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
    gProbe = nullptr;
  }

  // A selection of whole rows y0 .. y1, in the document and shown in the view.
  std::shared_ptr<BitmapMarquee> rowSelection(int y0, int y1, bool shown = true) {
    auto map = MutableIntensityMap::initWithSize(kW, kH);
    const std::vector<unsigned char> block(size_t(kW) * (y1 - y0 + 1), 255);
    map->compositeMax(block.data(), 0, y0, kW, y1 - y0 + 1);
    auto m = BitmapMarquee::initWithIntensityMap(map, layer->transform());
    doc->addMarquee(m);
    if (shown) view->active.push_back(m);
    return m;
  }
  std::shared_ptr<Engine> job(const std::shared_ptr<Engine>& engine) {
    if (!engine) return engine;
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    probe.engine = engine.get();
    return engine;
  }
  // The hooks in their order on this thread, as the brush tool and services do.
  static void runHere(Engine& engine) {
    engine.preLaunchMainThread();
    engine.preLaunchExecThread();
    engine.runEngine();
    engine.postEndExecThread();
    engine.postEndMainThread();
  }
  Image now() { return pixels(*layer->bitmap()); }

  Probe probe;
  Image original;
  std::shared_ptr<ActionData> data;
};

TEST_F(ActionEngineTest, ApplyChangesOnlyTheActiveSelectionAsOneUndoStep) {
  // A soft-edged rectangle is shown; a selection of the whole layer exists
  // but is not shown, so it plays no part.
  auto shown = selfix::rectangle(at(11.3, 14.6), 6.4, 5.2);
  doc->addMarquee(shown);
  view->active.push_back(shown);
  rowSelection(0, kH - 1, false);
  const std::vector<int> weights = selfix::weights(shown->maskForLayer(layer->placement()), kW, kH);
  ASSERT_GT(std::count_if(weights.begin(), weights.end(), [](int w) { return w > 0 && w < 255; }), 0);

  auto engine = job(data->engineForLevel(1));
  ASSERT_TRUE(engine);
  run(engine);

  const Image result = expectedInversion(original, weights);
  EXPECT_EQ(now(), result);
  ASSERT_EQ(doc->undoHistory().undoLevels().size(), 1u);
  EXPECT_EQ(doc->undoHistory().undoLevels()[0]->title(), "Invert");
  doc->undo();
  EXPECT_EQ(now(), original);
  doc->redo();
  EXPECT_EQ(now(), result);
}

TEST_F(ActionEngineTest, SelectedRowsAreProcessedBottomUpWithTheirProgress) {
  rowSelection(10, 20);
  auto engine = job(data->engineForLevel(1));
  run(engine);

  EXPECT_EQ(probe.seenRows(), range(10, 20));
  ASSERT_EQ(probe.progress.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_DOUBLE_EQ(probe.progress[size_t(i)], i / 11.0) << i;
  EXPECT_DOUBLE_EQ(engine->progress(), 1.0);
  const auto state = engine->threadState();
  EXPECT_TRUE(state->isAction);
  EXPECT_EQ(state->scanLine, 20);
  EXPECT_EQ(now(), expectedInversion(original, rowWeights(10, 20)));
}

TEST_F(ActionEngineTest, WithoutAShownSelectionOrWithoutAViewTheWholeLayerIsProcessed) {
  rowSelection(10, 20, false);  // in the document, not shown
  run(job(data->engineForLevel(1)));
  EXPECT_EQ(probe.seenRows(), range(0, kH - 1));
  EXPECT_EQ(now(), expectedInversion(original, rowWeights(0, kH - 1)));

  // A job without a view (batch, services) copies no selection at all.
  view->active = doc->rootMarquee()->layers();
  probe.rows.clear();
  auto batch = data->engineForLevel(1);
  batch->setDocument(doc.get());
  probe.engine = batch.get();
  run(batch);
  EXPECT_EQ(probe.seenRows(), range(0, kH - 1));
  EXPECT_EQ(now(), original);  // inverted twice
}

TEST_F(ActionEngineTest, ASelectionBesideTheLayerProcessesNoRow) {
  auto beside = selfix::rectangle(at(-200, 10), 5, 5);
  doc->addMarquee(beside);
  view->active.push_back(beside);
  auto engine = job(data->engineForLevel(1));
  run(engine);
  EXPECT_TRUE(probe.seenRows().empty());
  EXPECT_EQ(now(), original);
  EXPECT_DOUBLE_EQ(engine->progress(), 1.0);
}

TEST_F(ActionEngineTest, ChangingTheSelectionAfterQueueingDoesNotChangeTheArea) {
  auto gate = std::make_shared<GateEngine>();
  doc->addJob(gate);  // holds the document's list: the action job waits behind it
  auto first = rowSelection(10, 20);
  auto engine = job(data->engineForLevel(1));
  const int idle = idleCount();
  doc->addJob(engine);

  doc->removeMarquee(first);
  view->active.clear();
  rowSelection(0, 5);
  first->setIsActive(false);
  gate->open();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleCount() > idle; }));

  EXPECT_EQ(probe.seenRows(), range(10, 20));
  EXPECT_EQ(now(), expectedInversion(original, rowWeights(10, 20)));
}

TEST_F(ActionEngineTest, MaskModeAddsOneSelectionShownAloneAndLeavesPixelsAndUndo) {
  auto shown = selfix::rectangle(at(11.3, 14.6), 6.4, 5.2);
  doc->addMarquee(shown);
  view->active.push_back(shown);
  const std::vector<int> weights = selfix::weights(shown->maskForLayer(layer->placement()), kW, kH);
  data->setBool(true, "AlphaFromRed");
  const size_t before = doc->rootMarquee()->count();
  log.clear();

  auto engine = job(data->maskAction());
  ASSERT_TRUE(engine);
  run(engine);

  EXPECT_EQ(now(), original);
  EXPECT_FALSE(doc->canUndo());
  ASSERT_EQ(doc->rootMarquee()->count(), before + 1);
  auto made = std::dynamic_pointer_cast<BitmapMarquee>(doc->rootMarquee()->layers().front());
  ASSERT_TRUE(made);
  EXPECT_EQ(view->modified, std::vector<Marquee*>{made.get()});
  ASSERT_EQ(view->exclusive.size(), 1u);
  EXPECT_EQ(view->exclusive[0], GroupObjectList{made});
  // Added inactive: the document's own views were not told of it.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("A marqueePlus", 0) == 0; }),
            0);

  // Coverage: the mask weight, lowered by the action's alpha.
  std::vector<int> expected(weights.size());
  for (size_t i = 0; i < weights.size(); ++i) {
    const int alpha = 255 - original[i].r;
    expected[i] = alpha < 255 ? (weights[i] * (alpha + (alpha >> 7))) >> 8 : weights[i];
  }
  EXPECT_EQ(selfix::weights(made->maskForLayer(layer->placement()), kW, kH), expected);
}

TEST_F(ActionEngineTest, AStoppedMaskJobAddsTheSelectionItMade) {
  probe.gateRow = 3;
  const size_t before = doc->rootMarquee()->count();
  auto engine = job(data->maskAction());
  const int idle = idleCount();
  doc->addJob(engine);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return probe.reachedGate(); }));
  doc->stopAllJobs();
  probe.open();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleCount() > idle; }));
  ASSERT_EQ(doc->rootMarquee()->count(), before + 1);
  auto made = std::dynamic_pointer_cast<BitmapMarquee>(doc->rootMarquee()->layers().front());
  ASSERT_TRUE(made);
  ASSERT_EQ(view->exclusive.size(), 1u);
  EXPECT_EQ(view->exclusive[0], GroupObjectList{made});
  EXPECT_EQ(now(), original);
  EXPECT_FALSE(doc->canUndo());
}

// A job the scheduler stops keeps the rows it wrote, under one undo step, and
// leaves its document edited.
TEST_F(ActionEngineTest, AJobStoppedByTheSchedulerKeepsItsRowsUndoably) {
  doc->clearEdited();
  probe.gateRow = 12;
  auto engine = job(data->engineForLevel(1));
  const int idle = idleCount();
  doc->addJob(engine);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return probe.reachedGate(); }));
  doc->stopAllJobs();
  probe.open();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleCount() > idle; }));

  EXPECT_EQ(probe.seenRows(), range(0, 12));  // stopped before the next row
  EXPECT_EQ(now(), expectedInversion(original, rowWeights(0, 12)));
  EXPECT_TRUE(doc->isEdited());
  ASSERT_TRUE(doc->canUndo());
  doc->undo();
  EXPECT_EQ(now(), original);
  EXPECT_FALSE(doc->canUndo());
}

// Outside the scheduler an aborted run keeps the rows it wrote, undoably.
TEST_F(ActionEngineTest, AnAbortOutsideTheSchedulerKeepsTheRowsDoneUndoably) {
  probe.abortRow = 5;
  auto engine = job(data->engineForLevel(1));
  runHere(*engine);
  EXPECT_EQ(probe.seenRows(), range(0, 5));
  EXPECT_EQ(now(), expectedInversion(original, rowWeights(0, 5)));
  ASSERT_TRUE(doc->canUndo());
  doc->undo();
  EXPECT_EQ(now(), original);
}

// Cut into bands, a job stops at once: after the row in which it is told to
// stop, every other band computes at most the row it had begun; the rows
// written stay, under one undo step.
TEST_F(ActionEngineTest, AJobInBandsStopsAtOnceAndKeepsItsRowsUndoably) {
  struct InBands {
    const int fewest = ActionEngine::minimumBandRows();
    InBands() {
      ActionEngine::setMinimumBandRows(4);
      Scheduler::sharedInstance().threadPool().setThreadLimit(4);
    }
    ~InBands() {
      ActionEngine::setMinimumBandRows(fewest);
      Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    }
  } inBands;
  data = ActionData::engineDataForRootName("AETestBandedInvert");
  probe.abortRow = 17;
  auto engine = job(data->engineForLevel(1));
  const int idle = idleCount();
  doc->addJob(engine);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleCount() > idle; }));
  EXPECT_EQ(dynamic_cast<ActionEngine&>(*engine).bands(), 4);

  const std::vector<int> seen = probe.seenRows();
  const auto stop = std::find(seen.begin(), seen.end(), 17);
  ASSERT_NE(stop, seen.end());
  // How many rows came before the stop depends on how the bands were timed;
  // after it, each other band finishes at most the row it had begun.
  EXPECT_LE(seen.end() - stop - 1, 3) << "rows begun after the stop";
  std::vector<int> weights(size_t(kW) * kH, 0);
  for (int y : seen) std::fill_n(weights.begin() + ptrdiff_t(y) * kW, kW, 255);
  EXPECT_EQ(now(), expectedInversion(original, weights));
  ASSERT_TRUE(doc->canUndo());
  doc->undo();
  EXPECT_EQ(now(), original);
}

TEST_F(ActionEngineTest, APausedJobWaitsBetweenRowsUntilResumed) {
  probe.pauseRow = 3;
  auto engine = job(data->engineForLevel(1));
  const int idle = idleCount();
  doc->addJob(engine);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return probe.seenRows().size() >= 4; }));
  EXPECT_TRUE(engine->isPaused());
  EXPECT_EQ(probe.seenRows(), range(0, 3));  // held after the row it was paused in
  Scheduler::sharedInstance().threadPool().resumeEngineWithUniqueStamp(engine->uniqueStamp());
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idleCount() > idle; }));

  EXPECT_EQ(probe.seenRows(), range(0, kH - 1));
  for (size_t i = 4; i < probe.paused.size(); ++i) EXPECT_FALSE(probe.paused[i]) << i;
  EXPECT_EQ(now(), expectedInversion(original, rowWeights(0, kH - 1)));
}

TEST_F(ActionEngineTest, BrushStepsPaintTheTouchedPixelsInsideTheSelectionAsOneUndoStep) {
  rowSelection(10, 20);
  auto engine = data->brushEngine();
  ASSERT_TRUE(engine);
  job(engine);
  engine->preLaunchMainThread();
  engine->preLaunchExecThread();

  engine->brushDownAt(at(3.5, 12.25).x(), at(3.5, 12.25).y());
  ASSERT_EQ(probe.brushDowns.size(), 1u);
  EXPECT_NEAR(probe.brushDowns[0].x(), 3.5, 1e-4);
  EXPECT_NEAR(probe.brushDowns[0].y(), 12.25, 1e-4);

  std::vector<int> painted(size_t(kW) * kH, 0);
  auto paint = [&](int x, int y) { painted[size_t(y) * kW + x] = 255; };
  engine->applyBrushAt(at(3.5, 12.5).x(), at(3.5, 12.5).y());  // the default 1 × 1 footprint
  paint(3, 12);
  EXPECT_EQ(probe.seenRows(), std::vector<int>{12});  // only the touched row
  engine->applyBrushAt(at(2.5, 3.5).x(), at(2.5, 3.5).y());  // outside the selection: nothing
  const QPointF from = at(5.5, 15.5), to = at(15.5, 15.5);
  engine->applyBrushAt(from.x(), from.y(), to.x(), to.y());
  for (int x = 5; x <= 15; ++x) paint(x, 15);
  EXPECT_EQ(now(), expectedInversion(original, painted));

  RectangularBrushShape square;
  square.setWidth(3);
  square.setHeight(3);
  engine->setBrushShape(square);
  engine->applyBrushAt(at(20.5, 18.5).x(), at(20.5, 18.5).y());
  for (int y = 17; y <= 19; ++y)
    for (int x = 19; x <= 21; ++x) paint(x, y);
  engine->postEndExecThread();
  engine->postEndMainThread();

  EXPECT_EQ(now(), expectedInversion(original, painted));
  ASSERT_EQ(doc->undoHistory().undoLevels().size(), 1u);
  doc->undo();
  EXPECT_EQ(now(), original);
}

TEST(ActionEngineBrush, SegmentsStampBothEndsAndOneStampPerPixelOfTheLongerSide) {
  struct Case {
    int x0, y0, x1, y1;
    size_t stamps;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 2},     // a point still stamps twice
      {0, 0, 10, 0, 11},   // ten pixels long: eleven stamps
      {4, 9, 4, -1, 11},   // downwards
      {0, 0, 3, -7, 8},    // the longer side counts
      {-5, 2, 5, 6, 11},
  };
  for (const Case& c : cases) {
    const auto stamps = ActionEngine::brushStampsFrom(c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(stamps.size(), c.stamps) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_EQ(stamps.front(), QPoint(c.x0, c.y0));
    EXPECT_EQ(stamps.back(), QPoint(c.x1, c.y1));
    for (size_t i = 1; i < stamps.size(); ++i) {
      EXPECT_LE(std::abs(stamps[i].x() - stamps[i - 1].x()), 1);
      EXPECT_LE(std::abs(stamps[i].y() - stamps[i - 1].y()), 1);
    }
  }
}

// Engines made by name from parameter dictionaries.
TEST(EngineCreation, DefaultEngineClassesAndTheirModes) {
  auto data = ActionData::engineDataForRootName("AETestInvert");
  data->setTitle("Invert it");
  EXPECT_EQ(data->actionClass(), "AETestInvertAction");

  auto engine = data->engineForLevel(1);
  auto* action = dynamic_cast<ActionEngine*>(engine.get());
  ASSERT_TRUE(action);
  EXPECT_EQ(action->actionMode(), ActionEngine::kApplyMode);
  EXPECT_EQ(action->title(), "Invert it");
  EXPECT_TRUE(dynamic_cast<ActionEngine*>(data->engineForLevel(0).get()));  // the level does not matter
  ASSERT_TRUE(data->brushEngine());
  EXPECT_EQ(data->brushEngine()->actionMode(), ActionEngine::kBrushMode);
  ASSERT_TRUE(data->maskAction());
  EXPECT_EQ(data->maskAction()->actionMode(), ActionEngine::kMaskMode);

  // The engine keeps its own copy of the data.
  data->setTitle("Changed");
  EXPECT_EQ(action->actionData()->title(), "Invert it");

  // A plain parameter dictionary makes a plain engine, and has no action
  // class even when its module has one.
  auto plain = EngineData::engineDataForRootName("AETestInvert");
  EXPECT_EQ(plain->actionClass(), std::nullopt);
  auto plainEngine = plain->engineForLevel(1);
  ASSERT_TRUE(plainEngine);
  EXPECT_EQ(typeid(*plainEngine), typeid(Engine));
  // Asked for an action engine, it has no action to run.
  plain->setObject(PlistValue("ActionEngine"), engineKey);
  EXPECT_EQ(plain->engineForLevel(1), nullptr);

  EXPECT_TRUE(ClassRegistry::shared().isKindOf<Engine>("ActionEngine"));
  EXPECT_TRUE(ClassRegistry::shared().isKindOf<ActionEngine>("ActionEngine"));
}

TEST(EngineCreation, NamesOfNoEngineOrOfTheWrongKindGiveNone) {
  struct Case {
    const char* engineName;
    bool engineForLevel;  // a plain engine is still an engine
  };
  const Case cases[] = {
      {"NoSuchEngine", false},
      {"AETestInvertAction", false},  // an action, not an engine
      {"Document", false},
      {"Engine", true},  // an engine, but no action engine
  };
  for (const Case& c : cases) {
    auto data = ActionData::engineDataForRootName("AETestInvert");
    data->setObject(PlistValue(std::string(c.engineName)), engineKey);
    auto engine = data->engineForLevel(1);
    EXPECT_EQ(engine != nullptr, c.engineForLevel) << c.engineName;
    if (engine) {
      EXPECT_EQ(typeid(*engine), typeid(Engine)) << c.engineName;
    }
    EXPECT_EQ(data->brushEngine(), nullptr) << c.engineName;
    EXPECT_EQ(data->maskAction(), nullptr) << c.engineName;
  }
}

TEST(EngineCreation, ActionDataWithoutARegisteredActionMakesNoEngine) {
  for (const char* module : {"NoSuchModule", ""}) {
    auto data = ActionData::engineDataForRootName(module);
    EXPECT_EQ(data->actionClass(), std::nullopt) << module;
    EXPECT_EQ(data->engineForLevel(1), nullptr) << module;
    EXPECT_EQ(data->brushEngine(), nullptr) << module;
    EXPECT_EQ(data->maskAction(), nullptr) << module;
  }
  auto none = std::make_shared<ActionData>();  // no "ModuleName" at all
  EXPECT_EQ(none->engineForLevel(1), nullptr);
}

}  // namespace
