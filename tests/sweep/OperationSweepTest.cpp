// Every action of every module the build lays out, with the parameter
// sets its table gives (the defaults, the range ends and in-range mixes),
// over a small layer of every bitmap layout and both pixel kinds: nothing
// may crash, the layer keeps its size and layout, and undo gives the pixels
// back. Modifiers (".M" roots) may change the layer's size, depth and
// colour space, or refuse data they cannot serve; they run with their
// defaults, and undo gives back the bitmap and the placement. New plug-ins
// join the sweep by being built.
#include "document/DocumentTestSupport.h"
#include "engine/JobTestSupport.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/BundleInfo.h"
#include "engine/modules/BundleManager.h"
#include "engine/modules/ParameterTable.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/BitmapShard.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"
#include "support/Bitmaps.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using jobtest::MainLoop;

namespace {

using Layout = testsupport::BitmapLayout;

// White, RGB and CMYK at 1, 8 and 16 bits, with and without alpha, meshed and planar.
std::vector<Layout> everyLayout() {
  return testsupport::packedLayouts({NSDeviceWhiteColorSpace, NSDeviceRGBColorSpace, NSDeviceCMYKColorSpace},
                                    {1, 8, 16});
}

// The actions of all loaded modules whose action class exists; roots listed
// before their classes are delivered are left out.
std::vector<std::string> sweptRoots(BundleManager& manager) {
  std::vector<std::string> roots;
  for (const std::string& root : manager.actionClassRootNames())
    if (ActionData::engineDataForRootName(root)->actionClass()) roots.push_back(root);
  return roots;
}

// The modifiers of all loaded modules whose own engine class exists (data
// naming none falls back to the bare engine, which does nothing).
std::vector<std::string> sweptModifiers(BundleManager& manager) {
  std::vector<std::string> roots;
  for (const std::string& root : manager.modifierClassRootNames())
    if (EngineData::engineDataForRootName(root)->engineClass().value_or("Engine") != "Engine") roots.push_back(root);
  return roots;
}

// A document with one layer of the bitmap, whose jobs run to their end.
struct SweptDocument {
  SweptDocument(const std::string& name, const std::shared_ptr<OBitmap>& bitmap) : name(name) {
    doc = allocWithDedicatedZone<Document>();
    doc->setDocumentName(name);
    doc->spawnView();
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
    notifications.watch(static_cast<const Document*>(doc.get()), name);
    layer = Layer::initWithBitmap(bitmap, doc.get());
    doc->addLayer(layer);
  }
  // Runs the engine as a batch job (no view: the whole layer); NO when the
  // document did not become idle again.
  bool run(const std::shared_ptr<Engine>& engine) {
    engine->setDocument(doc.get());
    const auto idle = std::count(events.begin(), events.end(), name + " DocumentIdle");
    doc->addJob(engine);
    return MainLoop::waitUntil([&] { return std::count(events.begin(), events.end(), name + " DocumentIdle") > idle; });
  }
  std::string name;
  std::vector<std::string> events;
  docsupport::NotificationLog notifications{&events};
  std::shared_ptr<Document> doc;
  std::shared_ptr<Layer> layer;
};

class OperationSweep : public ::testing::Test {
 protected:
  static BundleManager& manager() { return testsupport::sharedManagerWithBuiltModules(); }
  void SetUp() override { Scheduler::sharedInstance().threadPool().setThreadLimit(2); }

  std::vector<std::string> log;
  docsupport::ViewMakerScope views{&log};
};

// Every root a module lists is delivered with its class: none is left out of the sweep.
TEST_F(OperationSweep, EveryListedRootHasItsClass) {
  for (const std::string& root : manager().actionClassRootNames())
    EXPECT_TRUE(ActionData::engineDataForRootName(root)->actionClass()) << root;
  for (const std::string& root : manager().modifierClassRootNames())
    EXPECT_NE(EngineData::engineDataForRootName(root)->engineClass().value_or("Engine"), "Engine") << root;
}

TEST_F(OperationSweep, EveryModuleOfTheBuildLoads) {
  std::vector<std::string> names;
  for (const auto& info : manager().bundles()) {
    EXPECT_TRUE(info->loaded()) << info->bundlePath();
    names.push_back(info->principalClassName());
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "Edge"), names.end());
  for (const std::string& name : testsupport::builtModuleNames())
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " did not load";
}

TEST_F(OperationSweep, EveryActionOverEveryLayoutKeepsTheLayer) {
  const std::vector<std::string> roots = sweptRoots(manager());
  ASSERT_FALSE(roots.empty());
  std::mt19937 rng(2024);
  for (const Layout& l : everyLayout()) {
    // Narrower and shorter than the largest neighbourhoods, so every
    // operation meets the edges.
    const int w = 11, h = 7;
    auto bitmap = testsupport::makeRandomBitmap<OBitmap>(l, w, h, rng);
    ASSERT_TRUE(bitmap) << l.describe();
    SweptDocument swept("S", bitmap);
    auto& doc = swept.doc;
    auto& layer = swept.layer;
    const auto before = testsupport::planeContents(*bitmap);

    for (const std::string& root : roots) {
      const ParameterTable* table = ParameterTable::forRootName(root);
      ASSERT_TRUE(table) << root << " declares no parameter table";
      for (const ParameterTable::ValueSet& set : table->sweepSets()) {
        SCOPED_TRACE(root + " (" + set.name + ") over " + l.describe());
        auto data = ActionData::engineDataForRootName(root);
        table->write(set, *data);
        auto engine = data->engineForLevel(1);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(swept.run(engine));

        const OBitmap& after = *layer->bitmap();
        EXPECT_EQ(after.pixelsWide(), w);
        EXPECT_EQ(after.pixelsHigh(), h);
        EXPECT_EQ(after.bitsPerSample(), l.bps);
        EXPECT_EQ(after.samplesPerPixel(), bitmap->samplesPerPixel());
        EXPECT_EQ(after.isPlanar(), l.planar);
        EXPECT_EQ(after.hasAlpha(), l.alpha);
        ASSERT_TRUE(doc->canUndo());
        doc->undo();
        EXPECT_EQ(testsupport::planeContents(*layer->bitmap()), before);
      }
    }
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
  }
}

// A run cut into bands on several threads gives the bytes of one pass, and
// undoes to the layer, for every action over every layout (an action whose
// rows depend on each other still runs in one pass). Every undo record here
// keeps its tiles in the scratch file, and no operation reads a tile back
// from it while it runs (the rows it let go were finished).
TEST_F(OperationSweep, EveryActionGivesTheSameBytesInBandsAsInOnePass) {
  const std::vector<std::string> roots = sweptRoots(manager());
  ASSERT_FALSE(roots.empty());
  struct CutSmallLayers {
    const int fewest = ActionEngine::minimumBandRows();
    const int64_t spill = BitmapUndoEntry::spillThreshold();
    CutSmallLayers() {
      ActionEngine::setMinimumBandRows(1);
      BitmapUndoEntry::setSpillThreshold(0);
    }
    ~CutSmallLayers() {
      ActionEngine::setMinimumBandRows(fewest);
      BitmapUndoEntry::setSpillThreshold(spill);
      Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    }
  } cutSmallLayers;
  int64_t spilledRecords = 0;
  std::mt19937 rng(2026);
  std::map<std::string, bool> cut;
  for (const Layout& l : everyLayout()) {
    // Tall enough for several chunks a band, and for neighbourhoods that
    // reach into the neighbouring bands.
    const int w = 13, h = 41;
    auto original = testsupport::makeRandomBitmap<OBitmap>(l, w, h, rng);
    ASSERT_TRUE(original) << l.describe();
    const auto before = testsupport::planeContents(*original);
    for (const std::string& root : roots) {
      const ParameterTable* table = ParameterTable::forRootName(root);
      ASSERT_TRUE(table) << root;
      for (const ParameterTable::ValueSet& set : table->sweepSets()) {
        SCOPED_TRACE(root + " (" + set.name + ") over " + l.describe());
        std::vector<std::vector<std::vector<unsigned char>>> results;
        for (int threads : {1, 4}) {
          Scheduler::sharedInstance().threadPool().setThreadLimit(threads);
          SweptDocument swept("B", std::make_shared<OBitmap>(*original));
          auto& doc = swept.doc;
          auto data = ActionData::engineDataForRootName(root);
          table->write(set, *data);
          auto engine = data->engineForLevel(1);
          ASSERT_TRUE(engine);
          const int64_t scratchReads = BitmapShard::scratchReads();
          ASSERT_TRUE(swept.run(engine));
          EXPECT_EQ(BitmapShard::scratchReads(), scratchReads) << "read back from the scratch file while running";
          auto* action = dynamic_cast<ActionEngine*>(engine.get());
          if (threads > 1 && action && action->bands() > 1) cut[root] = true;
          const auto& levels = doc->undoHistory().undoLevels();
          if (auto* record = levels.empty() ? nullptr : dynamic_cast<BitmapUndoEntry*>(levels.back().get()))
            if (record->scratchBytes() > 0) ++spilledRecords;
          results.push_back(testsupport::planeContents(*swept.layer->bitmap()));
          ASSERT_TRUE(doc->canUndo());
          doc->undo();
          EXPECT_TRUE(testsupport::planeContents(*swept.layer->bitmap()) == before) << "undo on " << threads << " threads";
          doc->close();
        }
        EXPECT_TRUE(results[0] == results[1]) << "the bands differ from one pass";
      }
    }
  }
  // The operations a user waits for longest are cut.
  for (const char* root : {"GaussianBlur", "Convolution", "Scale"}) EXPECT_TRUE(cut[root]) << root;
  EXPECT_GT(spilledRecords, 0);
}

// The shipped default preview picture is what an operation without a
// preview of its own is shown on: each action, at one of its parameter
// sets at least, must change it visibly, or the quick preview shows the
// user nothing (a flat grey picture hides blurs, sharpening and edges).
TEST_F(OperationSweep, EveryActionShowsOnTheDefaultPreview) {
  // Left out: the brushes paint only where the user drags; the image fill
  // and tile need a picture file, a compound action a graph and the curves
  // a spline, which no parameter set of theirs names.
  const std::vector<std::string> leftOut = {"Cloning",         "Undo",
                                            "Image",           "Tile",
                                            "Process",         "CorrectionCurve",
                                            "CorrectionCurveAlpha", "CorrectionCurveRGB",
                                            "CorrectionCurveCMYK"};
  const auto picture = OBitmap::imageRepWithContentsOfFile(ORVELLA_TEST_SOURCE_DIR "/../resources/DefaultPreview.tiff");
  ASSERT_TRUE(picture);
  ASSERT_TRUE(picture->hasAlpha());
  const int w = picture->pixelsWide(), h = picture->pixelsHigh();
  SweptDocument swept("P", std::dynamic_pointer_cast<OBitmap>(picture->copy()));
  auto& doc = swept.doc;
  auto& layer = swept.layer;
  auto pixels = [&] {
    std::vector<RGBAPixel> all(size_t(w) * h);
    for (int y = 0; y < h; ++y) layer->bitmap()->getRGBAPixel(&all[size_t(y) * w], 0, y, w);
    return all;
  };
  const auto before = pixels();
  for (const std::string& root : sweptRoots(manager())) {
    if (std::find(leftOut.begin(), leftOut.end(), root) != leftOut.end()) continue;
    SCOPED_TRACE(root);
    const ParameterTable* table = ParameterTable::forRootName(root);
    ASSERT_TRUE(table);
    int most = 0;  // pixels that moved by more than 8 levels, at the best set
    for (const ParameterTable::ValueSet& set : table->sweepSets()) {
      auto data = ActionData::engineDataForRootName(root);
      table->write(set, *data);
      auto engine = data->engineForLevel(1);
      ASSERT_TRUE(engine);
      ASSERT_TRUE(swept.run(engine));
      const auto after = pixels();
      int changed = 0;
      for (size_t i = 0; i < before.size(); ++i) {
        const RGBAPixel &a = before[i], &b = after[i];
        changed += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)}) > 8;
      }
      most = std::max(most, changed);
      if (doc->canUndo()) doc->undo();
    }
    EXPECT_GE(most, w * h / 50) << "at best " << most << " of " << w * h << " pixels changed";
  }
  ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
  doc->close();
}

TEST_F(OperationSweep, EveryModifierOverEveryLayoutUndoesToTheLayer) {
  const std::vector<std::string> roots = sweptModifiers(manager());
  ASSERT_FALSE(roots.empty());
  std::map<std::string, int> ranDefaults;
  std::mt19937 rng(2025);
  for (const Layout& l : everyLayout()) {
    const int w = 11, h = 7;
    auto bitmap = testsupport::makeRandomBitmap<OBitmap>(l, w, h, rng);
    ASSERT_TRUE(bitmap) << l.describe();
    SweptDocument swept("M", bitmap);
    auto& doc = swept.doc;
    auto& layer = swept.layer;
    // Turned and stretched, so placement changes show.
    HVAffineTransform placed = HVAffineTransform::rotationTransform(30);
    placed.appendScaleBy(1.5, 0.75);
    layer->setTransform(placed);
    const auto before = testsupport::planeContents(*bitmap);
    double matrixBefore[6];
    layer->transform().getMatrix(matrixBefore);

    for (const std::string& root : roots) {
      const ParameterTable* table = ParameterTable::forRootName(root);
      ASSERT_TRUE(table) << root << " declares no parameter table";
      for (const ParameterTable::ValueSet& set : table->sweepSets()) {
        SCOPED_TRACE(root + " (" + set.name + ") over " + l.describe());
        auto data = EngineData::engineDataForRootName(root);
        table->write(set, *data);
        auto engine = data->engineForLevel(1);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(swept.run(engine));
        if (set.name == "defaults") {
          // A modifier may refuse a layout it does not serve, and then
          // records nothing; it must serve some layout.
          if (doc->canUndo())
            ++ranDefaults[root];
          else
            EXPECT_TRUE(engine->wasReverted()) << "the defaults must run or be refused";
        }
        if (doc->canUndo()) doc->undo();  // else refused, and nothing may have changed
        const OBitmap& after = *layer->bitmap();
        EXPECT_EQ(after.pixelsWide(), w);
        EXPECT_EQ(after.pixelsHigh(), h);
        EXPECT_EQ(after.bitsPerSample(), l.bps);
        EXPECT_EQ(after.isPlanar(), l.planar);
        EXPECT_EQ(after.hasAlpha(), l.alpha);
        EXPECT_EQ(testsupport::planeContents(*layer->bitmap()), before);
        double matrix[6];
        layer->transform().getMatrix(matrix);
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(matrix[i], matrixBefore[i]) << i;
      }
    }
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
  }
  for (const std::string& root : roots) EXPECT_GT(ranDefaults[root], 0) << root << " ran on no layout";
}

}  // namespace
