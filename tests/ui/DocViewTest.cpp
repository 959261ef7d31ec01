// The view controller: visible and selected objects, the main layer, the
// suspended selections, the close question, and what the bitmap view does
// with tools and Services.
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/selections/BezierMarquee.h"
#include "document/selections/MarqueeGroup.h"
#include "kit/MemoryManagement.h"
#include "platform/NotificationCenter.h"
#include "raster/OBitmap.h"
#include "support/ModalAnswers.h"
#include "ui/window/BitmapView.h"
#include "ui/window/CoverView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "WindowFixtures.h"

namespace {

// The document may be null, which gives a layer that belongs to none. The fill is opaque, and the
// colour test relies on its green value of 200.
std::shared_ptr<Layer> layerNamed(Document* document, const std::string& name, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(qRgba(10, 200, 30, 255));
  auto layer = Layer::initWithBitmap(OBitmap::bitmapFromImage(image), document);
  layer->setName(name);
  return layer;
}

// Layers top first: L2, the group G of L3 and L4, L1; selections M2 over M1.
class DocViewTest : public ::testing::Test {
 protected:
  // The contents are built before the view is spawned, so the view starts with all of them. Layers
  // go in bottom first: L1, G, L2 ends as L2 over G over L1. Inside G the index counts from the
  // top, so L3 at 0 lies over L4 at 1.
  void SetUp() override {
    document = allocWithDedicatedZone<Document>();
    Document* d = document.get();
    objects["L1"] = layerNamed(d, "L1", 40);
    auto group = std::make_shared<LayerGroup>();
    group->setName("G");
    objects["G"] = group;
    objects["L3"] = layerNamed(d, "L3", 20);
    objects["L4"] = layerNamed(d, "L4", 30);
    group->insertLayer(objects["L3"], 0);
    group->insertLayer(objects["L4"], 1);
    objects["L2"] = layerNamed(d, "L2", 50);
    d->addLayer(objects["L1"]);
    d->addLayer(group);
    d->addLayer(objects["L2"]);
    for (const char* name : {"M1", "M2"}) {
      auto m = BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(10, 10));
      m->setName(name);
      objects[name] = m;
      d->addMarquee(m);
    }
    // Building the contents must not count as an edit: the drop test requires an unedited document
    // at its start.
    d->clearEdited();
    d->spawnView();
    // A plain pointer that does not keep the view alive. Once its window has closed, a test may
    // look only at the document.
    view = uifixtures::viewOf(*d);
    ASSERT_TRUE(view);
  }
  void TearDown() override { uifixtures::closeAll(document); }

  // Joins the names with spaces, so a whole list can be compared in one string. The root layer
  // group is skipped because a view's lists can contain it: root, L2, G becomes "L2 G". An empty
  // list gives an empty string.
  std::string names(const GroupObjectList& list) const {
    std::string out;
    for (const auto& o : list) {
      if (o.get() == document->rootLayer().get()) continue;
      if (!out.empty()) out += " ";
      out += o->name();
    }
    return out;
  }
  // A missing main layer reads as "-", so a scenario fails with a readable difference instead of
  // dereferencing null.
  std::string mainLayer() { return view->toProcessLayer() ? view->toProcessLayer()->name() : "-"; }
  // The map's operator[] adds a null entry for an unknown key, so a mistyped name puts a null
  // pointer in the list.
  GroupObjectList list(std::initializer_list<const char*> keys) {
    GroupObjectList out;
    for (const char* k : keys) out.push_back(objects[k]);
    return out;
  }
  // The cast is unchecked: use it only with keys whose object came from layerNamed, not with G, M1
  // or M2.
  std::shared_ptr<Layer> layer(const char* key) { return std::static_pointer_cast<Layer>(objects[key]); }

  // Members are destroyed in reverse order, so this one outlives the document and the objects.
  uifixtures::WindowScope windows;
  std::shared_ptr<Document> document;
  // Keeps its own reference to each object, so a test can still name one after the document has
  // removed it.
  std::map<std::string, std::shared_ptr<GroupObject>> objects;
  DocView* view = nullptr;
};

TEST_F(DocViewTest, ANewViewShowsEverythingSelectsNothingAndWorksOnTheTopLayer) {
  // A group comes directly before its members, and everything runs from the top down.
  EXPECT_EQ(names(view->activeLayers()), "L2 G L3 L4 L1");
  EXPECT_EQ(view->activeMarquees().size(), 3u);  // the root group and both selections
  EXPECT_TRUE(view->selectedLayers().empty());
  EXPECT_TRUE(view->selectedMarquees().empty());
  EXPECT_EQ(mainLayer(), "L2");
  // With nothing selected, all visible selections are the ones to process.
  EXPECT_EQ(names(view->toProcessMarquees()), "M2 M1");
  EXPECT_EQ(names(view->allTrueLayers()), "L2 L3 L4 L1");
}

TEST_F(DocViewTest, SelectionScenarios) {
  struct Scenario {
    const char* what;
    std::function<void()> act;
    const char* layers;
    const char* marquees;
  };
  // The steps run in order on one view, and each starts from the state the last one left. L3 is
  // still selected when L4 is toggled on, which completes G; toggling L3 off then drops G too,
  // leaving L4. L1 has a different parent from L4, so toggling it on replaces L4 instead of
  // joining it. Moving a step changes the expectations after it.
  const std::vector<Scenario> scenarios = {
      {"select a layer", [&] { view->selectLayer(objects["L1"]); }, "L1", ""},
      {"a selection drops the layers", [&] { view->selectLayer(objects["M1"]); }, "", "M1"},
      {"a layer drops the selections", [&] { view->selectLayer(objects["L3"]); }, "L3", ""},
      {"every member selects the group", [&] { view->toggleLayer(objects["L4"], true); }, "L3 L4 G", ""},
      {"one member off drops the group", [&] { view->toggleLayer(objects["L3"], false); }, "L4", ""},
      {"another parent's layer drops them", [&] { view->toggleLayer(objects["L1"], true); }, "L1", ""},
      {"selecting a group selects its members", [&] { view->selectLayer(objects["G"]); }, "G L3 L4", ""},
      {"nil empties both", [&] { view->selectLayer(nullptr); }, "", ""},
      {"a list: the first, then toggles", [&] { view->selectLayers(list({"L2", "L1"})); }, "L2 L1", ""},
      {"an empty list changes nothing", [&] { view->selectLayers({}); }, "L2 L1", ""},
  };
  // Both lists are checked after every step, since selecting a layer must empty the selections and
  // the other way round.
  for (const Scenario& s : scenarios) {
    s.act();
    EXPECT_EQ(names(view->selectedLayers()), s.layers) << s.what;
    EXPECT_EQ(names(view->selectedMarquees()), s.marquees) << s.what;
  }
}

TEST_F(DocViewTest, MainLayerScenarios) {
  int layerSelects = 0;
  // Only notifications posted for this view are counted. The callback writes to a local variable,
  // so the observer has to be removed before the test returns.
  NotificationCenter::defaultCenter().addObserver(this, "LayerSelect", view, [&](const Notification&) { ++layerSelects; });
  struct Scenario {
    const char* what;
    std::function<void()> act;
    const char* main;
  };
  auto foreign = layerNamed(nullptr, "X", 5);
  // These steps also build on each other. L3 and L4 stay selected throughout, so they are the
  // first choice whenever the main layer is lost. Unsetting it picks L3, which lies above L4
  // although L4 was listed first. With both hidden no selected layer is visible, and the topmost
  // visible one, L2, takes over. The same rule brings L3 back after showOthers and again after L1
  // is removed.
  const std::vector<Scenario> scenarios = {
      {"a new view sets the topmost layer", [&] { view->selectLayers(list({"L4", "L3"})); }, "L2"},
      {"unset: the topmost selected visible layer", [&] { view->setToProcessLayer(nullptr); }, "L3"},
      {"hiding a layer that is not the main one", [&] { view->makeHidden(list({"L4"})); }, "L3"},
      {"hiding the main layer: the next choice", [&] { view->makeHidden(list({"L3"})); }, "L2"},
      {"showing makes the first shown the main one", [&] { view->makeActive(list({"L4"})); }, "L4"},
      {"a group is no main layer", [&] { view->setToProcessLayer(objects["G"]); }, "L4"},
      {"an explicit main layer", [&] { view->setToProcessLayer(layer("L1")); }, "L1"},
      {"a foreign layer keeps it", [&] { view->setToProcessLayer(foreign); }, "L1"},
      {"only L2 shown", [&] { view->makeExclusive(list({"L2"})); }, "L2"},
      {"the others shown again: a selected one", [&] { view->showOthers(list({"L2"})); }, "L3"},
      {"removing the main layer", [&] { view->setToProcessLayer(layer("L1")), document->removeLayer(objects["L1"]); },
       "L3"},
  };
  for (const Scenario& s : scenarios) {
    s.act();
    EXPECT_EQ(mainLayer(), s.main) << s.what;
  }
  // Every setting announces itself, also one that keeps the main layer.
  const int before = layerSelects;
  // Neither call can change the main layer, as one layer is foreign and the other is a group, yet
  // each must add one notification.
  view->setToProcessLayer(foreign);
  view->setToProcessLayer(objects["G"]);
  EXPECT_EQ(layerSelects, before + 2);
  // L2 is missing because showOthers hides the listed layers while it shows the rest.
  EXPECT_EQ(names(view->activeLayers()), "G L3 L4");  // after showOthers of L2 and removing L1
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(DocViewTest, TheMaskToggleAlternatesAndRestoresTheShownSelections) {
  int updates = 0;
  NotificationCenter::defaultCenter().addObserver(this, "FullInspectorUpdate", view,
                                                  [&](const Notification&) { ++updates; });
  view->toggleMaskActivation();
  EXPECT_TRUE(view->isSuspended());
  EXPECT_TRUE(view->toProcessMarquees().empty());
  // Removed while suspended, so the remembered selections must lose it too: the next toggle brings
  // back M2 alone.
  document->removeMarquee(objects["M1"]);
  view->toggleMaskActivation();
  EXPECT_FALSE(view->isSuspended());
  EXPECT_EQ(names(view->toProcessMarquees()), "M2");
  // One update for each toggle; removing M1 in between adds none for this view.
  EXPECT_EQ(updates, 2);
  // Without any selection it still alternates.
  view->clearAllMarquees();
  // The selections are gone from the document itself, not just unselected in the view.
  EXPECT_TRUE(document->rootMarquee()->layers().empty());
  // With no selections left, the shown list is empty in both states. The view therefore has to
  // keep the state itself and cannot derive it from the list.
  for (bool suspended : {true, false, true}) {
    view->toggleMaskActivation();
    EXPECT_EQ(view->isSuspended(), suspended);
  }
  // The two earlier toggles and these three.
  EXPECT_EQ(updates, 5);
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(DocViewTest, LaterObjectsAreShownInEveryView) {
  document->spawnViewAtWindow(view);
  DocView* second = uifixtures::viewOf(*document, 1);
  ASSERT_TRUE(second);
  // Visibility belongs to each view: L1 goes from the first only, while the new L5 appears in
  // both.
  view->makeHidden(list({"L1"}));
  auto added = layerNamed(document.get(), "L5", 10);
  document->addLayer(added);
  // A later object joins the end of the list, whatever its place in the document.
  EXPECT_EQ(names(view->activeLayers()), "L2 G L3 L4 L5");
  EXPECT_EQ(names(second->activeLayers()), "L2 G L3 L4 L1 L5");
  // The second window opens 22 to the right of the first and 22 below it.
  EXPECT_EQ(second->docWindow()->pos() - view->docWindow()->pos(), QPoint(22, 22));
}

TEST_F(DocViewTest, AContextSwitchToAWindowPutsItsViewFirst) {
  document->spawnViewAtWindow(view);
  DocView* second = uifixtures::viewOf(*document, 1);
  ASSERT_TRUE(second);
  // The application names the new main window by its context.
  NotificationCenter::defaultCenter().postNotificationName("ContextSwitch",
                                                           static_cast<DocumentQuery*>(second->docWindow()));
  // Index 0 is the view whose window was named last, so the order of the views changes with each
  // switch.
  EXPECT_EQ(uifixtures::viewOf(*document, 0), second);
  // The same kind of context, this time passed as a QWidget pointer. With several base classes the
  // two pointers to one window can have different addresses, so the receiver has to recognise
  // both.
  NotificationCenter::defaultCenter().postNotificationName("ContextSwitch", static_cast<QWidget*>(view->docWindow()));
  EXPECT_EQ(uifixtures::viewOf(*document, 0), view);
}

TEST_F(DocViewTest, TheSelectionRedrawRunsWhileTheWindowIsMain) {
  // The events are sent straight to the window, so the test does not wait for the window system to
  // activate it. sendEvent delivers before it returns and does not take ownership, so events on
  // the stack are fine.
  QEvent activate(QEvent::WindowActivate), deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(view->docWindow(), &activate);
  EXPECT_TRUE(view->isMain());
  QApplication::sendEvent(view->docWindow(), &deactivate);
  EXPECT_FALSE(view->isMain());
}

// Closes the window; its close question, which must come, is answered with the button.
bool closeAnswering(QWidget* window, const QString& button) {
  // Must exist before close() is called: the modal question blocks there until something presses a
  // button.
  testsupport::ModalAnswers answers{testsupport::clickInAlert(button)};
  const bool closed = window->close();
  // Without this count, a window that closed without asking could pass as a correct answer.
  EXPECT_EQ(answers.asked(), 1) << "the close question";
  return closed;
}

TEST_F(DocViewTest, TheCloseQuestion) {
  // Marks the document as edited, without which closing would ask nothing.
  document->touch();
  ASSERT_TRUE(view->docWindow()->isWindowModified());
  EXPECT_FALSE(closeAnswering(view->docWindow(), "Cancel"));
  EXPECT_EQ(document->documentViews().size(), 1u);
  EXPECT_TRUE(document->isEdited());
  // Save without a document manager cannot save: the window stays.
  EXPECT_FALSE(closeAnswering(view->docWindow(), "Save"));
  // A save that fails leaves window and document as they were.
  DocView::setAutosaver([](Document&) { return true; });
  // The saver returns true but leaves the document edited. The edited state decides, not the
  // return value.
  EXPECT_FALSE(closeAnswering(view->docWindow(), "Save"));
  // Gives a postponed close the chance to happen before the view is counted.
  QApplication::processEvents();
  EXPECT_EQ(document->documentViews().size(), 1u);
  // A save that succeeds closes the window afterwards, also when the saver
  // runs the event loop until its job has ended.
  DocView::setAutosaver([](Document& d) {
    // The edited mark is cleared from inside the saver's own loop, well before that loop ends
    // after 20 ms. Capturing the document by reference works because the saver does not return
    // until then.
    QTimer::singleShot(0, [&d] { d.clearEdited(); });
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    return true;
  });
  // Even a successful save refuses this close(); the window goes when the event loop next runs.
  EXPECT_FALSE(closeAnswering(view->docWindow(), "Save"));  // not at once
  QApplication::processEvents();
  EXPECT_TRUE(document->documentViews().empty());
  // The saver is shared by all views, so it would otherwise stay set for the tests that follow.
  DocView::setAutosaver(nullptr);
}

TEST_F(DocViewTest, DontSaveClosesAndOneOfTwoWindowsClosesWithoutAsking) {
  document->spawnViewAtWindow(view);
  document->touch();
  DocView* second = uifixtures::viewOf(*document, 1);
  // Closing this one loses nothing, even though the document is edited. The question belongs to
  // the last window.
  EXPECT_TRUE(second->docWindow()->close());  // no question: another window shows the document
  ASSERT_EQ(document->documentViews().size(), 1u);
  // Unlike Save, this answer closes within the same call, so close() returns true.
  EXPECT_TRUE(closeAnswering(view->docWindow(), "Don't Save"));
  EXPECT_TRUE(document->documentViews().empty());
  // Discarding the changes also clears the edited mark.
  EXPECT_FALSE(document->isEdited());
}

// The path of a bitmap another program sends: one undo step that edits the
// document and undoes to the layers as they were.
TEST_F(DocViewTest, ADroppedBitmapIsOneUndoStepThatEditsTheDocument) {
  const size_t before = document->rootLayer()->count();
  ASSERT_FALSE(document->isEdited());
  QImage image(12, 8, QImage::Format_ARGB32);
  image.fill(qRgba(1, 2, 3, 255));
  ASSERT_TRUE(view->bitmapDragged(OBitmap::bitmapFromImage(image), HVCenterPoint));
  EXPECT_EQ(document->rootLayer()->count(), before + 1);
  EXPECT_TRUE(document->isEdited());
  ASSERT_TRUE(document->canUndo());
  document->undo();
  EXPECT_EQ(document->rootLayer()->count(), before);
  EXPECT_EQ(names(document->rootLayer()->layers()), "L2 G L1");
  // A second step left here would mean that the drop was recorded in pieces. It also shows that
  // building the contents in SetUp left nothing to undo.
  EXPECT_FALSE(document->canUndo()) << "more than one step";
}

TEST_F(DocViewTest, CropFrameDashesAdvanceAStepAtEachDrawingAndRepeatEveryFive) {
  // Records the phase of each drawing instead of painting, so the test can compare the steps as
  // numbers.
  struct Frame : CropFrameHandle {
    QRectF frame() const override { return QRectF(1, 2, 3, 4); }
    void drawWithZoom(QPainter&, double, double phase) override { phases.push_back(phase); }
    std::vector<double> phases;
  };
  auto frame = std::make_shared<Frame>();
  BitmapView* bitmap = view->bitmapView();
  bitmap->setCropFrame(frame);
  EXPECT_EQ(bitmap->cropFrame(), QRectF(1, 2, 3, 4));
  QImage image(10, 10, QImage::Format_ARGB32);
  // Declared after the image, so it is destroyed first; a QPainter must end before the device it
  // paints on.
  QPainter painter(&image);
  view->setSelectedTool(0);  // new views take the last tool chosen, perhaps the crop tool
  bitmap->drawCropFrame(painter);  // not the crop tool: nothing
  EXPECT_TRUE(frame->phases.empty());
  view->setSelectedTool(DocView::kCropTool);
  // Ten drawings make two rounds of five, so each phase can be compared with the one a full round
  // later.
  for (int i = 0; i < 10; ++i) bitmap->drawCropFrame(painter);
  ASSERT_EQ(frame->phases.size(), 10u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(frame->phases[size_t(i)], frame->phases[size_t(i + 5)], 1e-9);
  // The phase is shared by every view and goes round: a step is 0.2 of the cycle.
  EXPECT_NEAR(std::fmod(frame->phases[1] - frame->phases[0] + 1.0, 1.0), 0.2, 1e-9);
  // Only the view lets go of the handle; the local pointer still owns it, so the recorded phases
  // remain.
  bitmap->resetCropFrame();
  EXPECT_FALSE(bitmap->hasCropFrame());
  EXPECT_EQ(bitmap->cropFrame(), QRectF());
  // The chosen tool carries over to new views, so the crop tool must not stay chosen for later
  // tests.
  view->setSelectedTool(0);
}

TEST_F(DocViewTest, ServicesOfferTheWindowForTiffAndPostScriptWhileIdle) {
  BitmapView* bitmap = view->bitmapView();
  // The two arguments are judged separately, and both must fit. An empty one asks for nothing in
  // that direction.
  EXPECT_TRUE(bitmap->validRequestor("TIFF", "TIFF"));
  EXPECT_TRUE(bitmap->validRequestor("PostScript", ""));
  EXPECT_TRUE(bitmap->validRequestor("", "TIFF"));
  EXPECT_FALSE(bitmap->validRequestor("PNG", "TIFF"));
  // PostScript is accepted as the first type but not as the second, so the order of the arguments
  // matters.
  EXPECT_FALSE(bitmap->validRequestor("TIFF", "PostScript"));
}

TEST_F(DocViewTest, ThePressEntryPointGetsDocumentCoordinates) {
  BitmapView* bitmap = view->bitmapView();
  // A start value that the click cannot produce by accident, so a handler that never runs shows up
  // as a wrong position.
  QPointF got(-1, -1);
  bitmap->setMousePressHandler([&](BitmapView&, QPointF p, Qt::KeyboardModifiers) {
    got = p;
    return true;
  });
  const QPoint local(5, 7);
  // The click is delivered before this returns, so the position is already set in the next line.
  QTest::mouseClick(bitmap, Qt::LeftButton, Qt::NoModifier, local);
  // Computed with the view's own conversion, so the test holds at whatever zoom and scroll
  // position the window opened.
  const QPointF expected = bitmap->convertPointFromView(QPointF(local), bitmap);
  EXPECT_NEAR(got.x(), expected.x(), 1e-6);
  EXPECT_NEAR(got.y(), expected.y(), 1e-6);
}

TEST_F(DocViewTest, TheColourUnderAPointComesFromTheLayerThere) {
  // L2 is the topmost layer, so nothing covers its centre.
  const QPointF centre = layer("L2")->boundingBox().center();
  const auto colour = view->colorAt(centre);
  ASSERT_TRUE(colour);
  // The fill's green is 200 of 255, about 0.784. The tolerance of 0.01 is about two and a half
  // levels, room for rounding in the colour conversion.
  EXPECT_NEAR(colour->usingColorSpace(Color::Space::CalibratedRGB).greenComponent(), 200 / 255.0, 0.01);
  // A point far outside every layer gives no colour rather than a default one.
  EXPECT_FALSE(view->colorAt(QPointF(-1000, -1000)));
  EXPECT_FALSE(view->imageWithSize(QSizeF(32, 32)).isNull());
}

}  // namespace

namespace {

TEST_F(DocViewTest, ACoverViewMapsItsCoordinatesToTheDocument) {
  CoverView cover;
  cover.setupForView(view->bitmapView());
  // Zooming after the setup shows that the cover follows the view's present scale and does not
  // keep the one it was set up with.
  view->zoomToFactor(2.0, false);
  EXPECT_EQ(cover.geometry(), view->bitmapView()->rect());
  // The cover lies over the bitmap view but must not take the keyboard focus from it.
  EXPECT_EQ(cover.focusPolicy(), Qt::NoFocus);
  // These three points are not on one line, so an affine map that agrees at all of them agrees
  // everywhere. The second has a fraction, which would reveal rounding to whole pixels.
  for (QPointF local : {QPointF(0, 0), QPointF(12.5, 7), QPointF(100, 60)}) {
    const QPointF viaView = view->bitmapView()->convertPointFromView(local, view->bitmapView());
    const QPointF viaCover = cover.documentTransform().map(local);
    EXPECT_NEAR(viaCover.x(), viaView.x(), 1e-6);
    EXPECT_NEAR(viaCover.y(), viaView.y(), 1e-6);
  }
  // The cover has to follow its view when the window grows; running the event loop lets the
  // pending resize through first.
  view->docWindow()->resize(view->docWindow()->width() + 40, view->docWindow()->height());
  QApplication::processEvents();
  EXPECT_EQ(cover.geometry(), view->bitmapView()->rect());
  // A Qt parent deletes its children, but this cover is a local variable. Detaching it leaves the
  // scope as its only owner.
  cover.setParent(nullptr);
}

}  // namespace
