// Not a check: a document with nested layer groups and two selections in
// its window, and an inspector panel showing the objects pane, kept up for
// looking at on a virtual display. Run with --gtest_also_run_disabled_tests;
// ORVELLA_SHOT_PANE picks the pane shown (an index).
#include <QAbstractButton>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/selections/BezierMarquee.h"
#include "engine/JobTestSupport.h"
#include "ui/inspectors/BrushInspector.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/SelectionInspector.h"
#include "ui/inspectors/SyncInspector.h"
#include "ui/widgets/FloatSwitchPanel.h"
#include "ui/window/DocView.h"
#include "InspectorFixtures.h"

using ObjectListsShot = inspectorfixtures::ActiveDocument;

// Builds the tree through the pane's own grouping command, so the lists show what that command
// produces, then opens the pane in a detached panel and waits. It asserts nothing, and the
// DISABLED_ prefix keeps it out of ordinary runs.
TEST_F(ObjectListsShot, DISABLED_ShowObjectsPane) {
  SelectionInspector& pane = SelectionInspector::sharedInstance();
  // A copy of the list, taken before grouping changes the root's members: layers[0] and layers[1]
  // go on meaning the two original layers, though both then lie inside the group.
  const auto layers = document->rootLayer()->layers();
  view->selectLayers(layers);
  pane.groupLayers();
  document->rootLayer()->layers().at(0)->setName("Rings and gradient");
  auto inner = Layer::initWithBitmap(jobtest::filledBitmap(200, 30, 20), document.get());
  inner->setName("Grey patch");
  document->addLayer(inner);
  view->selectLayers({layers[1]});
  pane.groupLayers();  // a group inside the group
  auto marquee = BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(40, 30));
  HVAffineTransform t = HVAffineTransform::translationTransform(20, 20);
  t.appendScaleBy(30, 20);
  marquee->setTransform(t);
  document->addMarquee(marquee);
  document->addMarquee(BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(10, 10)));
  view->setToProcessLayer(layers[0]);
  view->selectLayer(inner);
  // One hidden layer among shown ones, so the status column has both states to show.
  view->makeHidden({inner});

  InspectorSynchronizer inspector;
  pane.registerWithInspector(&inspector);
  // Unset means pane 0, and so does text that is no number, since atoi answers 0 for it.
  inspector.detachWithPreferredTag(std::getenv("ORVELLA_SHOT_PANE") ? std::atoi(std::getenv("ORVELLA_SHOT_PANE")) : 0);
  if (!inspector.openPanels().empty()) inspector.openPanels().front()->panel()->move(700, 40);
  // qWait keeps the event loop running, so the panel is drawn and answers the mouse meanwhile; a
  // plain sleep would block both. The default is six seconds.
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
  for (SyncInspector* panel : inspector.openPanels()) panel->panel()->close();
  pane.deactivate();
}

// The brush pane in a panel; ORVELLA_SHOT_KIND picks the brush kind shown
// (3 lists a few brush files made here).
TEST(BrushPaneShot, DISABLED_ShowBrushPane) {
  const std::string folder = BrushInspector::brushFolder();
  QDir().mkpath(QString::fromStdString(folder));
  // Type, width, height and smoothness, kept as text because they are pasted into the file as they
  // stand.
  const char* sizes[][4] = {{"0", "6", "6", "0"},   {"0", "14", "14", "4"}, {"1", "20", "8", "2"},
                            {"0", "28", "12", "6"}, {"1", "10", "24", "0"}, {"0", "24", "24", "10"},
                            {"1", "16", "16", "5"}};
  int n = 0;
  // n numbers the files brush0 to brush6. Each stream is a temporary that closes at the end of its
  // statement, so the files are complete before the pane is asked for.
  for (const auto& s : sizes)
    std::ofstream(folder + "/brush" + std::to_string(n++) + ".ovbrush")
        << "{ BrushType = " << s[0] << "; BrushWidth = " << s[1] << "; BrushHeight = " << s[2]
        << "; BrushSmooth = " << s[3] << "; }";
  InspectorSynchronizer inspector;
  SelectionInspector::sharedInstance().registerWithInspector(&inspector);
  BrushInspector& pane = BrushInspector::sharedInstance();
  pane.registerWithInspector(&inspector);
  const int kind = std::getenv("ORVELLA_SHOT_KIND") ? std::atoi(std::getenv("ORVELLA_SHOT_KIND")) : 0;
  // The number is used unchanged, so it has to name a button the pane has.
  pane.modeButton(kind)->click();
  inspector.detachWithPreferredTag(1);
  if (!inspector.openPanels().empty()) inspector.openPanels().front()->panel()->move(700, 40);
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
  for (SyncInspector* panel : inspector.openPanels()) panel->panel()->close();
}
