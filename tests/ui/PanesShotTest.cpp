// Not a check: a two-layer document in its window with a few undo steps,
// and an inspector panel showing one of the information panes, kept up for
// looking at on a virtual display. Run with --gtest_also_run_disabled_tests;
// ORVELLA_SHOT_PANE picks the pane shown (an index in registration order).
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document/documents/Document.h"
#include "document/layers/LayerGroup.h"
#include "raster/UndoHistory.h"
#include "ui/window/DocView.h"
#include "ui/widgets/FloatSwitchPanel.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/FillInspector.h"
#include "ui/inspectors/HistogramInspector.h"
#include "ui/inspectors/LayerInspector.h"
#include "ui/inspectors/Navigator.h"
#include "ui/inspectors/Position.h"
#include "ui/inspectors/MarqueeInspector.h"
#include "document/selections/BezierMarquee.h"
#include "ui/inspectors/SyncInspector.h"
#include "ui/inspectors/UndoInspector.h"
#include "InspectorFixtures.h"

namespace {

// Puts a document window and one inspector panel on screen for a set time and asserts nothing.
// NamedStep is an undo entry made of just a title and a size, enough to give the undo pane rows to
// list. The test fills the history, adds a selected star outline, registers the panes with one
// synchronizer and detaches the chosen one as a panel. After the wait it closes the panels first
// and then deactivates the panes.
class NamedStep : public UndoEntry {
 public:
  NamedStep(std::string title, int64_t size) : title_(std::move(title)), size_(size) {}
  int64_t size() const override { return size_; }
  std::string title() const override { return title_; }

 private:
  std::string title_;
  int64_t size_;
};

using PanesShot = inspectorfixtures::ActiveDocument;

TEST_F(PanesShot, DISABLED_ShowPane) {
  const char* steps[] = {"Brightness", "Gaussian Blur", "Move", "Brush Stroke"};
  int64_t size = 14000;
  // The size is tripled before each entry is made, so the four steps carry 42000, 126000, 378000
  // and 1134000.
  for (const char* step : steps) document->undoHistory().addUndoEntry(std::make_shared<NamedStep>(step, size *= 3));
  // Steps back over "Brush Stroke", so the history has an undone step as well as done ones.
  document->undo();
  view->setToProcessLayer(document->rootLayer()->layers().at(0));
  auto star = BezierMarquee::initStarMarqueeWithAnchor(QPointF(30, 25), 0.45, 8);
  star->setIsOutline(true);
  star->setOutline(3);
  document->addMarquee(star);
  view->selectLayers({star});

  view->window()->resize(420, 340);
  view->zoomToFactor(2.0, true, QPointF(25, 20));
  InspectorSynchronizer inspector;
  InspectorClient* panes[] = {&LayerInspector::sharedInstance(), &MarqueeInspector::sharedInstance(),
                             &FillInspector::sharedInstance(), &HistogramInspector::sharedInstance(), &Navigator::sharedInstance(),
                             &Position::sharedInstance(), &UndoInspector::sharedInstance()};
  for (InspectorClient* pane : panes) pane->registerWithInspector(&inspector);
  // An unset variable gives 0, and so does text that is not a number, because atoi returns 0 for
  // it: both pick the layer pane.
  inspector.detachWithPreferredTag(std::getenv("ORVELLA_SHOT_PANE") ? std::atoi(std::getenv("ORVELLA_SHOT_PANE")) : 0);
  // The list is tested first because front() on an empty container is undefined.
  if (!inspector.openPanels().empty()) inspector.openPanels().front()->panel()->move(700, 40);
  // qWait keeps handling events, so the windows go on painting while they are held.
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
  for (SyncInspector* panel : inspector.openPanels()) panel->panel()->close();
  for (InspectorClient* pane : panes) pane->deactivate();
}

}  // namespace
