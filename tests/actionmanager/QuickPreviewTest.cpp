// The quick preview's states with its timers driven by hand, the preview of
// a convolution computed in its own document, dropped preview images, and
// the halo caption's rendering.
#include <gtest/gtest.h>

#include <QTest>

#include "ActionManagerTestSupport.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/ObjMgrEntry.h"
#include "actionmanager/QuickPreView.h"
#include "engine/jobs/PreviewDocument.h"
#include "engine/jobs/PreviewThread.h"
#include "kit/HVDefaults.h"
#include "platform/UserDefaults.h"
#include "ui/widgets/HVHaloTextView.h"

using namespace amtest;

namespace {

// Opens a set of two convolution actions in a fresh folder and takes the preview that belongs to
// its manager. The pointers are not owned here and are dead after closeAll.
struct Preview : ::testing::Test {
  void SetUp() override {
    modules();
    HVInitDefaults();
    // Mode 2 shows the preview without using the current layer, so no open document is needed.
    UserDefaults::standardUserDefaults().setInteger(2, "previewMode3");
    base = testsupport::makeTempDir("qp");
    set = base / "Q.omx3";
    writeAction(set / "Soft.ovaction", "Convolution", "Soft");
    writeAction(set / "Hard.ovaction", "Convolution", "Hard");
    m = ActionManager::managerWithActionsInPath(set.string());
    view = m->preView();
    // With its own timers off the view changes state when a test calls delayTimer or refreshTimer,
    // so the states can be checked one by one.
    view->setUsesTimers(false);
  }
  void TearDown() override {
    // Walks over a copy, because aborting an inspector can change the list of busy ones during the
    // loop.
    for (auto* inspector : std::vector<EngineInspector*>(EngineInspector::busyInspectors())) inspector->abort();
    UserDefaults::standardUserDefaults().removeObjectForKey("previewMode3");
    ActionManager::closeAll();
    // No event loop runs between tests, so objects marked for later deletion are deleted here and
    // do not reach into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  fs::path base, set;
  ActionManager* m = nullptr;
  QuickPreView* view = nullptr;
};

TEST_F(Preview, ComputesTheSelectedConvolutionThenBlinksAndSettles) {
  // The preview thread takes requests once it can reach the main thread.
  ASSERT_TRUE(view->document()->thread().waitForMainThreadChannel(std::chrono::seconds(30)));
  m->selectEntries({m->entryNamed("/Soft")});
  // Lets the work started by the selection finish first, so that the state checked below comes
  // from the setEntries call alone.
  ASSERT_TRUE(amtest::runUntilIdle());
  view->setEntries(m->selectedEntries());
  ASSERT_EQ(view->state(), QuickPreView::State::Computing);
  EXPECT_FALSE(view->haloView()->title().isEmpty());
  ASSERT_FALSE(view->sourceImage().isNull());
  EXPECT_LE(view->sourceImage().width(), QuickPreView::kPreviewSide);
  EXPECT_LE(view->sourceImage().height(), QuickPreView::kPreviewSide);
  // While the result is being computed the unprocessed picture stands in for it.
  EXPECT_EQ(view->shownImage(), view->sourceImage());
  // The result comes from another thread. The wait keeps the event loop running and gives up after
  // a minute.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->document()->result() != nullptr; }, 60000));
  // Has to come after the result has arrived, since this step takes it over, clears the caption
  // and starts the blinking.
  view->delayTimer();
  EXPECT_EQ(view->state(), QuickPreView::State::Blinking);
  EXPECT_TRUE(view->haloView()->title().isEmpty());
  EXPECT_EQ(view->processedImage().size(), view->sourceImage().size());
  // Result, source, then the result for good.
  EXPECT_EQ(view->shownImage(), view->processedImage());
  // The first step goes back to the source, and the second ends on the result and leaves the
  // blinking state.
  view->refreshTimer();
  EXPECT_EQ(view->shownImage(), view->sourceImage());
  view->refreshTimer();
  EXPECT_EQ(view->state(), QuickPreView::State::Done);
  EXPECT_EQ(view->shownImage(), view->processedImage());
}

TEST_F(Preview, SwitchedOffEmptyAndModuleStates) {
  // More than one selected entry gives no preview, and neither does the root folder below.
  m->selectEntries({m->entryNamed("/Soft"), m->entryNamed("/Hard")});
  view->setEntries(m->selectedEntries());
  EXPECT_EQ(view->state(), QuickPreView::State::Empty);
  EXPECT_TRUE(view->haloView()->title().isEmpty());
  view->setEntries({m->tree().rootEntry()});
  EXPECT_EQ(view->state(), QuickPreView::State::Empty);
  m->newAction();
  auto pseudo = std::dynamic_pointer_cast<ObjMgrDirectory>(m->entryNamed("/Untitled"));
  auto all = pseudo ? std::dynamic_pointer_cast<ObjMgrDirectory>(pseudo->entryNamed("All")) : nullptr;
  // Also protects the front() call that follows, which is undefined on an empty list.
  ASSERT_TRUE(all && !all->entries().empty());
  view->setEntries({all->entries().front()});
  // Both states are accepted, because which one applies depends on whether the first module in the
  // list has a picture.
  EXPECT_TRUE(view->state() == QuickPreView::State::Module || view->state() == QuickPreView::State::NoPreview);
  UserDefaults::standardUserDefaults().setInteger(0, "previewMode3");
  // The same entry could be previewed before. The stored mode is looked at again here, so
  // switching it off works without reopening the set.
  view->setEntries({m->entryNamed("/Soft")});
  EXPECT_EQ(view->state(), QuickPreView::State::Off);
  // Switched off, the box shows the switched-off picture, not nothing.
  const QImage off = view->shownImage();
  ASSERT_FALSE(off.isNull());
  view->resize(100, 110);
  // grab() renders the widget into an image, so the real painting is tested without showing a
  // window.
  const QImage shown = view->grab().toImage();
  const QColor background = view->palette().color(QPalette::Window);
  int drawn = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) drawn += QColor(shown.pixel(x, y)) != background;
  // More than half of the picture's area must differ from the background. For one of 80 by 80 that
  // means over 3200 pixels, which leaves room for parts in the background colour.
  EXPECT_GT(drawn, off.width() * off.height() / 2);
}

// The pictures the preview and the shelf name are shipped and readable.
TEST(PreviewImages, EveryNamedPictureIsShipped) {
  const struct { const char* name; QSize size; } pictures[] = {
      {"PreviewDeactivated", {80, 80}}, {"Action_Folder_Opened", {32, 32}}, {"Action_Folder", {32, 32}},
      {"DefaultPreview", {80, 80}}};
  // A picture that cannot be loaded gives a null image of size 0 by 0, so the comparison of sizes
  // also catches a missing file.
  for (const auto& p : pictures) {
    const QImage image = ObjMgrEntry::resourceImage(p.name);
    EXPECT_EQ(image.size(), p.size) << p.name;
  }
}

TEST_F(Preview, DroppedImagesBecomeScaledPreviewsUnlessTheEntryIsInEdit) {
  // The longer side decides: 200 by 100 is scaled by 0.4 to 80 by 40. The smaller picture below
  // already fits and is not enlarged. The pixels are left unset, as just the sizes matter.
  EXPECT_EQ(QuickPreView::scaledImage(QImage(200, 100, QImage::Format_ARGB32), {80, 80}).size(), QSize(80, 40));
  EXPECT_EQ(QuickPreView::scaledImage(QImage(40, 30, QImage::Format_ARGB32), {80, 80}).size(), QSize(40, 30));
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const std::string file = (base / "pic.png").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));
  auto soft = std::dynamic_pointer_cast<ActionEntry>(m->entryNamed("/Soft"));
  view->setEntries({soft});
  EXPECT_FALSE(view->acceptsImageFiles({file, file}));
  EXPECT_FALSE(view->acceptsImageFiles({(base / "x.txt").string()}));
  // Inspecting the entry puts it in edit, which blocks the drop of a file that is accepted once
  // the inspector has been aborted.
  ActionInspector::inspectEngine(soft);
  EXPECT_FALSE(view->dropImageFile(file));
  EngineInspector::busyInspectors().front()->abort();
  ASSERT_TRUE(view->dropImageFile(file));
  // Read back from the disk and not from the entry in memory, so the drop must have saved the
  // action's file.
  auto stored = EngineData::engineDataFromFile((set / "Soft.ovaction").string());
  const PlistValue name = stored->objectForKey("PreviewFileName");
  ASSERT_TRUE(name.isString());
  EXPECT_EQ(view->sourceImage().size(), QSize(80, 40));
}

TEST(HaloText, ElementReductionAndHalo) {
  // The cone: 0 in the middle, 255 outside the disk.
  const auto element = HVHaloTextView::buildStructureElement(5);
  // The element is stored row by row, so row 2, column 2 is the middle of the 5 by 5 square, index
  // 0 is a corner and column 1 is the middle's left neighbour.
  EXPECT_EQ(element[2 * 5 + 2], 0);
  EXPECT_EQ(element[0], 255);
  EXPECT_GT(element[2 * 5 + 1], 0);
  EXPECT_LT(element[2 * 5 + 1], 255);
  // The nonzero sides are all odd, which gives the element a middle pixel. A ratio of zero or a
  // very small font gives no halo, as in 0.12 at size 2.
  struct Case {
    double ratio, size;
    int side;
  } sides[] = {{0.12, 14, 13}, {0, 14, 0}, {0.12, 2, 0}, {2.0, 14, 63}, {0.12, 12, 13}};
  for (const auto& c : sides) EXPECT_EQ(HVHaloTextView::haloSide(c.ratio, c.size), c.side) << c.ratio << " " << c.size;

  QImage big(8, 4, QImage::Format_ARGB32);
  big.fill(Qt::transparent);
  // Each 4 by 4 block becomes one pixel, and x 5 falls into the second block.
  big.setPixel(5, 1, qRgba(255, 255, 255, 255));
  const QImage small = HVHaloTextView::buildResampledImage(big);
  ASSERT_EQ(small.size(), QSize(2, 1));
  EXPECT_EQ(small.pixel(0, 0), qRgba(0, 0, 0, 0));
  // One opaque pixel out of 16 gives an alpha of 255 / 16, cut to 15. The colour stays full white,
  // because the transparent pixels do not darken it.
  EXPECT_EQ(small.pixel(1, 0), qRgba(255, 255, 255, 15));

  // One opaque black pixel in the middle: the halo colour around, fading out.
  QImage dot(9, 9, QImage::Format_ARGB32);
  dot.fill(Qt::transparent);
  dot.setPixel(4, 4, qRgba(0, 0, 0, 255));
  const QImage halo = HVHaloTextView::haloBitmap(dot, 5, Qt::white);
  // The drawing lies on top of its halo, so the pixel itself keeps its black.
  EXPECT_EQ(halo.pixel(4, 4), qRgba(0, 0, 0, 255));
  EXPECT_EQ(qRed(halo.pixel(5, 4)), 255);
  EXPECT_GT(qAlpha(halo.pixel(5, 4)), qAlpha(halo.pixel(6, 4)));
  // An element of side 5 reaches two pixels from its middle, and this one is four away.
  EXPECT_EQ(qAlpha(halo.pixel(8, 4)), 0);
  EXPECT_EQ(qAlpha(halo.pixel(6, 4)), qAlpha(halo.pixel(2, 4)));  // the same on both sides

  HVHaloTextView view;
  view.resize(60, 20);
  view.setTitle(QString());
  // Setting the title just marks the picture as out of date. It is built when image() is asked
  // for.
  EXPECT_FALSE(view.imageIsValid());
  const QImage empty = view.image();
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0);
  view.setTitle("Busy");
  // The picture made by the image() call above has become stale through the new title.
  EXPECT_FALSE(view.imageIsValid());
  int covered = 0;
  const QImage shown = view.image();
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) covered += qAlpha(shown.pixel(x, y)) > 0;
  // A low bound, since the exact number of covered pixels depends on the font in use.
  EXPECT_GT(covered, 20);
}

}  // namespace
