// Drops onto a document window (real drag events with a pasteboard of our
// making), the edit commands, the Delete key and the right-button layer menu.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Edge/ConvolutionParameters.h"
#include "actionmanager/RightClickMenu.h"
#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/selections/BezierMarquee.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/jobs/ThreadPool.h"
#include "platform/Pasteboard.h"
#include "raster/UndoHistory.h"
#include "support/ModuleTestSupport.h"
#include "support/TestSupport.h"
#include "ui/tools/ToolEvents.h"
#include "InspectorFixtures.h"
#include "ToolFixtures.h"

namespace {

using toolfixtures::paletteOf;

// The window is the application's active context, which the objects pane reads.
class DropAndEditTest : public toolfixtures::ToolsTest {
 protected:
  void SetUp() override {
    toolfixtures::ToolsTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only, so without this
    // check the lines below would run on a view that may not have been set.
    if (HasFatalFailure()) return;
    env.context = view;
    LayerEnvironment::install(&env);
  }
  void TearDown() override {
    // Uninstalled before the base class tears down the document, so that the environment is no
    // longer reachable once the view in env.context goes away.
    LayerEnvironment::install(nullptr);
    toolfixtures::ToolsTest::TearDown();
  }
  // A member rather than a local of SetUp, because its address stays installed for the whole test.
  inspectorfixtures::FixedContext env;
};

// Answers the path so that a call can stand where the path is needed. The temporary stream is
// destroyed at the end of its statement, which flushes and closes the file before anyone reads it.
std::string write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Reads the file in binary mode and passes the length along, so zero bytes inside a TIFF do not
// cut it short. The extra parentheses around the first iterator keep the line from being parsed as
// a function declaration.
QByteArray bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return QByteArray(s.data(), qsizetype(s.size()));
}

// Sends enter, move and drop; answers the action offered and whether the drop was taken.
struct DropResult {
  Qt::DropAction offered = Qt::IgnoreAction;
  bool accepted = false;
};
// sendEvent delivers at once, so each event can be asked for its outcome right after it was sent,
// and data, which stays the caller's, need only live as long as the call.
DropResult dropOn(QWidget* target, QMimeData* data, QPoint at, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
  DropResult r;
  QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  // A refused enter ends the drag here, as it would for a real one: no move or drop follows, and
  // the result keeps its defaults of IgnoreAction and not accepted.
  if (!enter.isAccepted()) return r;
  r.offered = enter.dropAction();
  QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  r.accepted = drop.isAccepted();
  return r;
}

TEST_F(DropAndEditTest, EachPasteboardTypeBecomesItsEdit) {
  ASSERT_TRUE(testsupport::loadBuiltModule("Edge"));
  Scheduler::sharedInstance().threadPool().setThreadLimit(2);
  const std::string dir = testsupport::makeTempDir("drops");
  const std::string tiff = dir + "/dropped.tiff";
  ASSERT_TRUE(uifixtures::writeTwoLayerTiff(tiff, 40, 30));
  auto action = ActionData::engineDataForRootName(convolution::rootName);
  ASSERT_TRUE(action);
  action->setDouble(0.3, convolution::biasKey);
  // The file holds the action's own description as text, with the changed bias in it.
  const std::string ovaction = write(dir + "/blur.ovaction", action->description());
  const std::string save = write(dir + "/save.ovengine", "{ EngineName = SaveEngine; ModuleName = Save; }");
  const std::string unknown = write(dir + "/unknown.ovengine", "{ EngineName = NoSuchEngine; ModuleName = Nothing; }");
  const std::string text = write(dir + "/notes.txt", "hello");

  // One row for each kind of pasteboard. The fill functions capture the paths and the document by
  // reference, so they may only run inside this test. The two engine files that cannot be run are
  // still offered a copy and beep once, while the text file and the document's own file are
  // refused without a beep.
  struct Case {
    const char* what;
    std::function<void(QMimeData&)> fill;
    Qt::DropAction offered;
    // How many layers the drop adds: the same TIFF gives one as raw data and two as a file.
    int newLayers;
    bool beeps;
    bool job;
  } cases[] = {
      {"colour", [](QMimeData& d) { d.setColorData(QColor(Qt::red)); }, Qt::MoveAction, 0, false, false},
      {"TIFF data", [&](QMimeData& d) { d.setData("image/tiff", bytesOf(tiff)); }, Qt::CopyAction, 1, false, false},
      {"TIFF file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString(tiff))}); },
       Qt::CopyAction, 2, false, false},
      {"action file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString(ovaction))}); },
       Qt::CopyAction, 0, false, true},
      {"SaveEngine file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString(save))}); },
       Qt::CopyAction, 0, true, false},
      {"unknown engine", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString(unknown))}); },
       Qt::CopyAction, 0, true, false},
      {"unreadable file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString(text))}); },
       Qt::IgnoreAction, 0, false, false},
      {"own file",
       [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString(document->documentName()))}); },
       Qt::IgnoreAction, 0, false, false},
  };
  std::vector<std::shared_ptr<EngineData>> history;
  // The handler is static and refers to the local vector, so it has to be taken out again before
  // this function returns.
  DocMgr::setActionHistory([&](const std::shared_ptr<EngineData>& d) { history.push_back(d); });
  const QPoint at(100, 80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one document, which keeps the layers of earlier drops. Each row therefore
    // notes the counts before its drop, and only the differences are compared.
    const size_t layers = view->allTrueLayers().size();
    const size_t levels = document->undoHistory().undoLevels().size();
    const int beeps = DocMgr::beeps();
    const auto paper = view->paperColor();
    QMimeData data;
    c.fill(data);
    const DropResult r = dropOn(bitmap(), &data, at);
    EXPECT_EQ(r.offered, c.offered);
    // The subtraction is unsigned; the conversion to int turns a lost layer into -1 instead of a
    // huge number.
    EXPECT_EQ(int(view->allTrueLayers().size() - layers), c.newLayers);
    EXPECT_EQ(DocMgr::beeps() - beeps, c.beeps ? 1 : 0);
    if (c.newLayers) {
      EXPECT_TRUE(r.accepted);
      // Centred on the drop point, one undo step, the main layer.
      auto added = view->toProcessLayer();
      EXPECT_NEAR(added->centerPoint().x(), docOf(at).x(), 1.0);
      EXPECT_NEAR(added->centerPoint().y(), docOf(at).y(), 1.0);
      // One level even for the TIFF file, which adds two layers: a single undo takes back the
      // whole drop.
      EXPECT_EQ(document->undoHistory().undoLevels().size(), levels + 1);
      EXPECT_EQ(view->selectedTool(), ToolPalette::kArrow);
    }
    if (c.job) {
      EXPECT_TRUE(r.accepted);
      // The job is in the action history and runs to its end.
      EXPECT_EQ(history.size(), 1u);
      // qWaitFor keeps the event loop turning while it waits, for at most five seconds. The next
      // row then starts with an idle document.
      EXPECT_TRUE(QTest::qWaitFor([&] { return document->isIdle(); }, 5000));
    } else {
      EXPECT_TRUE(history.empty());
    }
    // Emptied after each row, so that the count of one above belongs to that row's job alone.
    history.clear();
    if (std::string(c.what) == "colour") {
      ASSERT_TRUE(view->paperColor());
      EXPECT_NE(view->paperColor(), paper);
    }
    if (std::string(c.what) == "TIFF file") {
      EXPECT_EQ(view->toProcessLayer()->name(), "dropped.tiff");
    }
  }
  DocMgr::setActionHistory(nullptr);
}

TEST_F(DropAndEditTest, CopyAndPasteALayerAndAPastedCopyLandsTenFurther) {
  auto layer = view->toProcessLayer();
  ASSERT_TRUE(layer);
  view->selectLayer(layer);
  const QPointF centre = layer->centerPoint();
  const size_t layers = view->allTrueLayers().size();
  ASSERT_TRUE(ToolEvents::performEditCommand(view, "copy"));
  Pasteboard& pb = Pasteboard::generalPasteboard();
  // The general pasteboard is shared by the whole process, so the paste below reads what this copy
  // has put there.
  ASSERT_TRUE(pb.hasType(NSTIFFPboardType));
  EXPECT_TRUE(ToolEvents::performEditCommand(view, "paste"));
  ASSERT_EQ(view->allTrueLayers().size(), layers + 1);
  // Copied from this very document: 10 further in x and y.
  EXPECT_NEAR(view->toProcessLayer()->centerPoint().x(), centre.x() + 10, 1e-3);
  EXPECT_NEAR(view->toProcessLayer()->centerPoint().y(), centre.y() + 10, 1e-3);
  EXPECT_NE(view->toProcessLayer(), layer);
  // Cut removes what it copied, as one undo step.
  const size_t levels = document->undoHistory().undoLevels().size();
  // The pasted layer is the main one by now; it is selected so that the cut takes it and not the
  // layer it was copied from.
  view->selectLayer(view->toProcessLayer());
  ASSERT_TRUE(ToolEvents::performEditCommand(view, "cut"));
  EXPECT_EQ(view->allTrueLayers().size(), layers);
  EXPECT_EQ(document->undoHistory().undoLevels().size(), levels + 1);
  // Nothing usable: a beep.
  pb.declareTypes({"text/plain"}, nullptr);
  // The declaration above replaces the types left by the cut. If the TIFF were still on the
  // pasteboard, the paste would find a layer and not beep.
  pb.setString("words", "text/plain");
  const int beeps = DocMgr::beeps();
  ToolEvents::performEditCommand(view, "paste");
  EXPECT_EQ(DocMgr::beeps(), beeps + 1);
  // An unknown command is answered with false, whereas the paste above is judged by its beep
  // alone.
  EXPECT_FALSE(ToolEvents::performEditCommand(view, "frobnicate"));
}

TEST_F(DropAndEditTest, DeleteRemovesTheSelectedObjectsAndBeepsWithNothingToRemove) {
  auto m = BezierMarquee::initRectangularMarqueeWithAnchor(view->visibleRect().center());
  // The marquee starts from a single anchor point; moving a knob 30 by 20 away from it gives it an
  // extent.
  m->scaleBoundsKnob(8, view->visibleRect().center() + QPointF(30, 20), false, false);
  document->addMarquee(m);
  view->selectLayer(m);
  typeKey(Qt::Key_Delete);
  EXPECT_TRUE(marquees().empty());
  // Undo brings the marquee back, so the second Delete has an object in the document that it must
  // leave alone when nothing is selected.
  document->undo();
  EXPECT_EQ(marquees().size(), 1u);
  view->selectLayer(nullptr);
  const int beeps = DocMgr::beeps();
  typeKey(Qt::Key_Delete);
  EXPECT_EQ(DocMgr::beeps(), beeps + 1);
  EXPECT_EQ(marquees().size(), 1u);
}

TEST_F(DropAndEditTest, TheRightButtonListsTheLayersUnderItAndTheChoiceBecomesTheMainLayer) {
  const auto layers = view->allTrueLayers();
  // The test indexes both layers and later picks the other one of two menu rows, so any other
  // count has to stop it here.
  ASSERT_EQ(layers.size(), 2u);
  // Both layers lie under the middle of the smaller one.
  const QPoint at = localOf(layers[0]->boundingBox().intersected(layers[1]->boundingBox()).center());
  // Makes the first layer the main one, so that choosing the other row is a visible change.
  view->setToProcessLayer(layers[0]);
  // The callback fills these in. If it never runs or finds no menu, they keep 0 and -1 and the
  // checks after the click fail.
  int rows = 0, preselected = -1;
  // Has to be queued before the press. The checks follow the click without waiting, so the
  // callback must get its turn from an event loop that runs while the click is being handled. With
  // bitmap() as context, Qt drops the call if that widget is gone.
  QTimer::singleShot(50, bitmap(), [&] {
    RightClickMenu* menu = RightClickMenu::current();
    if (!menu) return;
    rows = menu->numberOfRows();
    preselected = menu->selectedRow();
    // One row up from the preselected one, then release there.
    const int target = preselected == 0 ? 1 : 0;
    const QPoint p = menu->rowFrame(target).center();
    // For a move, Qt expects NoButton as the button that changed and the right button among those
    // held. The release below is the reverse: the right button changed and none is held any more.
    QMouseEvent move(QEvent::MouseMove, p, menu->mapToGlobal(p), Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(menu, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, p, menu->mapToGlobal(p), Qt::RightButton, Qt::NoButton, {});
    QApplication::sendEvent(menu, &up);
  });
  QTest::mousePress(bitmap(), Qt::RightButton, {}, at);
  // Completes the press for the bitmap widget; the menu was sent a release of its own in the
  // callback.
  QTest::mouseRelease(bitmap(), Qt::RightButton, {}, at);
  EXPECT_EQ(rows, 2);
  ASSERT_GE(preselected, 0);
  EXPECT_EQ(view->toProcessLayer(), layers[1]);
  EXPECT_TRUE(layers[1]->isHighlightedInContext(view));
}

TEST_F(DropAndEditTest, AServiceAnswerReplacesTheSelectedLayersOrLandsAtTheCentre) {
  auto layer = view->toProcessLayer();
  ASSERT_TRUE(layer);
  view->selectLayer(layer);
  ToolEvents* events = paletteOf(view)->events();
  // Request and answer are pasteboards of their own, so the general one plays no part in this
  // exchange.
  Pasteboard request;
  // Plain text is refused, so the caller learns that there is nothing to send.
  EXPECT_FALSE(events->writeSelectionToPasteboard(request, {"text/plain"}));
  ASSERT_TRUE(events->writeSelectionToPasteboard(request, {NSTIFFPboardType}));
  ASSERT_TRUE(request.hasType(NSTIFFPboardType));
  const auto tiff = request.dataForType(NSTIFFPboardType);
  ASSERT_TRUE(tiff);
  Pasteboard answer;
  // The type is declared before its data is set, the order a pasteboard expects.
  answer.declareTypes({NSTIFFPboardType}, nullptr);
  answer.setData(*tiff, NSTIFFPboardType);
  const size_t layers = view->allTrueLayers().size();
  ASSERT_TRUE(events->readSelectionFromPasteboard(answer));
  const auto all = view->allTrueLayers();
  ASSERT_EQ(all.size(), layers);
  // The count alone could not tell a replacement from doing nothing, so the old layer is looked
  // for by its pointer and the new one by the name it takes over.
  EXPECT_EQ(std::find(all.begin(), all.end(), layer), all.end());  // replaced
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& l) { return l->name() == layer->name(); }));
  document->undo();
  const auto back = view->allTrueLayers();
  // Undo restores the very same layer object, not a lookalike.
  EXPECT_NE(std::find(back.begin(), back.end(), layer), back.end());
  // Nothing selected: a new layer at the centre; nothing readable: NO.
  view->selectLayer(nullptr);
  // The same answer is read again; without a selection it adds a layer instead of replacing one.
  ASSERT_TRUE(events->readSelectionFromPasteboard(answer));
  EXPECT_EQ(view->allTrueLayers().size(), layers + 1);
  Pasteboard empty;
  EXPECT_FALSE(events->readSelectionFromPasteboard(empty));
}

}  // namespace
