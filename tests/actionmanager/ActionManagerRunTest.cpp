// Running from the window end to end: the shipped basic set opened in its
// window, its convolution run on an open document window with the window's
// intensity and compositing operator, and run as a mask.
#include <gtest/gtest.h>

#include "document/selections/Marquee.h"
#include "ui/tools/ToolEvents.h"

#include <cstring>
#include <map>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "ActionManagerTestSupport.h"
#include "actionmanager/MatrixCallButton.h"
#include "app/DocMgrTestSupport.h"
#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/selections/MarqueeGroup.h"
#include "engine/JobTestSupport.h"
#include "kit/MemoryManagement.h"
#include "ui/WindowFixtures.h"

// Runs actions from the window on a real document and compares its pixels before and after. The
// fixture copies the shipped set to a temporary folder, builds a 40 by 12 document and makes its
// view the context of the installed layer environment, so a click on a run button works on that
// document. Jobs finish while the event loop spins, so the tests wait for the document to be idle
// before they read pixels, undo levels or marquees. Teardown resets the shared state: the context,
// the environment and the expert flag.
extern bool __expert;

using namespace amtest;

namespace {

struct RunFromWindow : ::testing::Test {
  void SetUp() override {
    modules();
    __expert = true;
    LayerEnvironment::install(&environment);
    documents = std::make_unique<DocMgr>();
    documents->awakeFromNib();
    // The shipped set, with one action that can make a selection beside it.
    set = fs::path(testsupport::makeTempDir("run")) / "Basic.omx3";
    // Works on a copy, because the fixture adds a file to the set and a window writes its shelf
    // file there.
    fs::copy(fs::path(ORVELLA_TEST_SOURCE_DIR) / "../resources/Library/Catalogues/Basic.omx3", set,
             fs::copy_options::recursive);
    auto masking = ActionData::engineDataFromFile((set / "Convolution.ovaction").string());
    masking->setCanDefineMask(true);
    masking->setTitle("Masking");
    ASSERT_TRUE(masking->writeEngineDataToFile((set / "Masking.ovaction").string()));
    // A document window over a grey ramp.
    auto bitmap = jobtest::filledBitmap(0, 40, 12);
    std::vector<RGBAPixel> row(40);
    for (int y = 0; y < 12; ++y) {
      // The values stay within a byte: red reaches 39 * 6 = 234, green falls from 200 to 5 and
      // blue reaches 11 * 20 = 220.
      for (int x = 0; x < 40; ++x) row[x] = RGBAPixel{uint8_t(x * 6), uint8_t(200 - x * 5), uint8_t(y * 20), 255};
      bitmap->putRGBAPixel(row.data(), 0, y, 40);
    }
    document = allocWithDedicatedZone<Document>();
    document->setupWithBitmap(bitmap);
    document->spawnView();
    ASSERT_FALSE(document->documentViews().empty());
    // A raw pointer into the document's list of views, so teardown sets it to null before the
    // document closes.
    environment.context = document->documentViews().front().get();
    layer = document->documentViews().front()->toProcessLayer();
    ASSERT_TRUE(layer);
    before = pixels();
  }
  void TearDown() override {
    // The windows go first. Then the jobs are stopped and the edited mark is cleared, so that
    // close meets neither a running job nor unsaved changes.
    ActionManager::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    environment.context = nullptr;
    document->stopAllJobs();
    document->clearEdited();
    document->close();
    documents.reset();
    LayerEnvironment::install(nullptr);
    __expert = false;
  }
  std::vector<RGBAPixel> pixels() const {
    auto bitmap = layer->bitmap();
    // Row y starts at y * width in one flat array, so an index means the same pixel in two
    // snapshots.
    std::vector<RGBAPixel> all(size_t(bitmap->pixelsWide()) * bitmap->pixelsHigh());
    for (int y = 0; y < bitmap->pixelsHigh(); ++y)
      bitmap->getRGBAPixel(&all[size_t(y) * bitmap->pixelsWide()], 0, y, bitmap->pixelsWide());
    return all;
  }

  uifixtures::WindowScope windows;
  docmgrtest::ContextEnvironment environment;
  std::unique_ptr<DocMgr> documents;
  fs::path set;
  std::shared_ptr<Document> document;
  std::shared_ptr<Layer> layer;
  std::vector<RGBAPixel> before;
};

// The identity kernel's result added to the ground, then blended over it at
// the intensity: 128/256 of the selection's full weight 255.
uint8_t addedAtHalf(uint8_t ground) {
  // For a ground of 100 the sum is 200 and the blend (200 * 127 + 100 * 129) >> 8 = 149. For 234
  // the sum is capped at 255 and the blend is 244.
  const int result = std::min(255, 2 * ground);
  const int weight = (255 * 128) >> 8;  // 127
  return uint8_t((result * weight + ground * (256 - weight)) >> 8);
}

TEST_F(RunFromWindow, RunAppliesTheSelectedActionWithTheWindowsSettingsAsOneUndoStep) {
  ActionManager* m = ActionManager::managerWithActionsInPath(set.string());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m->window()));
  EXPECT_EQ(m->browser()->path(), "/Convolution") << "the shelf file of the set selects it";
  // The tag is used as the item index, so the order of the pop-up has to match the tag numbers.
  m->comp()->selectItemWithIndex(ActionData::tagForCompositingNamed("Add"));
  m->intSlider()->setValue(50);
  EXPECT_EQ(m->intField()->text(), "50");
  int busy = 0;
  // The counter's address identifies the observer, and naming the document keeps notices of other
  // objects out. The observer is removed before the counter goes out of scope.
  NotificationCenter::defaultCenter().addObserver(&busy, "DocumentBusy", document.get(),
                                                  [&](const Notification&) { ++busy; });
  const size_t levels = document->undoHistory().undoLevels().size();
  QTest::mouseClick(m->applyButton(), Qt::LeftButton);
  ASSERT_TRUE(docmgrtest::spinUntil([&] { return document->isIdle(); }));
  NotificationCenter::defaultCenter().removeObserver(&busy);
  EXPECT_EQ(busy, 1) << "one job";
  EXPECT_EQ(document->undoHistory().undoLevels().size(), levels + 1) << "one undo step";
  const auto after = pixels();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_EQ(after[i].r, addedAtHalf(before[i].r)) << "pixel " << i;
    ASSERT_EQ(after[i].g, addedAtHalf(before[i].g)) << "pixel " << i;
    ASSERT_EQ(after[i].b, addedAtHalf(before[i].b)) << "pixel " << i;
    ASSERT_EQ(after[i].a, 255);
  }
  // Undo brings the pixels back.
  document->undo();
  EXPECT_EQ(pixels().front().r, before.front().r);
}

TEST_F(RunFromWindow, RunAsMaskMakesASelectionAndLeavesThePixels) {
  ActionManager* m = ActionManager::managerWithActionsInPath(set.string());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m->window()));
  m->selectEntries({m->entryNamed("/Masking")});
  ASSERT_TRUE(m->applyMask()->isVisible());
  const size_t marquees = document->marqueeList().size();
  const size_t levels = document->undoHistory().undoLevels().size();
  // The selection takes the marquee pane's style, as a drawn one does.
  ToolEvents::setMarqueeSettings([](Marquee& marquee) { marquee.setIntensity(0.25); });
  QTest::mouseClick(m->applyMask(), Qt::LeftButton);
  ASSERT_TRUE(docmgrtest::spinUntil([&] { return document->isIdle(); }));
  ToolEvents::setMarqueeSettings(nullptr);
  EXPECT_EQ(document->marqueeList().size(), marquees + 1);
  auto* made = dynamic_cast<Marquee*>(document->marqueeList().back().get());
  ASSERT_TRUE(made);
  EXPECT_DOUBLE_EQ(made->intensity(), 0.25);
  EXPECT_EQ(document->undoHistory().undoLevels().size(), levels) << "a mask run records no undo step";
  const auto after = pixels();
  for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i].r, before[i].r);
}

// Levels from the basic set: the document's darkest colour sample becomes
// black and its lightest white, samples that were equal stay equal, in one
// job and one undo step.
TEST_F(RunFromWindow, LevelsStretchTheDocumentAsOneUndoStep) {
  ActionManager* m = ActionManager::managerWithActionsInPath(set.string());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m->window()));
  m->selectEntries({m->entryNamed("/Levels")});
  const size_t levels = document->undoHistory().undoLevels().size();
  QTest::mouseClick(m->applyButton(), Qt::LeftButton);
  ASSERT_TRUE(docmgrtest::spinUntil([&] { return document->isIdle(); }));
  EXPECT_EQ(document->undoHistory().undoLevels().size(), levels + 1);
  const auto after = pixels();
  ASSERT_EQ(after.size(), before.size());
  // Both start at the opposite end, so the first sample replaces them. The ramp's samples run from
  // 0 to 234, so the stretch has to send 234 to 255.
  int lo = 255, hi = 0;
  std::map<int, int> mapping;
  for (size_t i = 0; i < after.size(); ++i)
    for (auto [in, out] : {std::pair{before[i].r, after[i].r}, std::pair{before[i].g, after[i].g},
                           std::pair{before[i].b, after[i].b}}) {
      lo = std::min<int>(lo, out);
      hi = std::max<int>(hi, out);
      // emplace leaves an existing key alone, so it->second is the first output seen for this
      // input and a different later one fails. Red, green and blue share one map, which demands
      // the same curve for the three channels.
      auto [it, fresh] = mapping.emplace(in, out);
      ASSERT_EQ(it->second, out) << "input " << int(in);
    }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 255);
  auto same = [](const std::vector<RGBAPixel>& a, const std::vector<RGBAPixel>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(RGBAPixel)) == 0;
  };
  EXPECT_FALSE(same(after, before));
  document->undo();
  EXPECT_TRUE(same(pixels(), before));
}

TEST_F(RunFromWindow, WithoutADocumentNothingRuns) {
  // Takes the view away before the window opens, so the click finds no document to run on.
  environment.context = nullptr;
  ActionManager* m = ActionManager::managerWithActionsInPath(set.string());
  QTest::mouseClick(m->applyButton(), Qt::LeftButton);
  // Gives anything the click queued a chance to start before the document is checked.
  QApplication::processEvents();
  EXPECT_TRUE(document->isIdle());
  EXPECT_EQ(pixels().front().r, before.front().r);
}

}  // namespace
