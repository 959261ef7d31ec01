// The arrow and rotate tools driven by real mouse and key events on a
// document window: selection by click, moves, knob drags, arrow keys.
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QRegularExpression>
#include <filesystem>
#include <gtest/gtest.h>

#include <cmath>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/selections/BezierMarquee.h"
#include "raster/UndoHistory.h"
#include "platform/Pasteboard.h"
#include "ui/inspectors/NestMatrix.h"
#include "ui/tools/ToolEvents.h"
#include "ui/window/RulerView.h"
#include "ToolFixtures.h"

namespace {

using toolfixtures::paletteOf;

// Each test starts with the arrow tool chosen in the window's palette, places rectangle selections
// in document points, turns those points into widget points with localOf and sends clicks, drags
// or keys there. It then compares anchors, transforms, highlights and undo levels with the values
// read before the input. Two static hooks take the place of the outside world: ToolEvents' pane
// opener records what would be opened, and NestMatrix's drag runner receives the finished QDrag.
// Both are given lambdas that refer to locals of a test, so they must be reset before those locals
// are gone.
class ArrowToolTest : public toolfixtures::ToolsTest {
 protected:
  void SetUp() override {
    toolfixtures::ToolsTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // palette would be looked up for a view that may not exist.
    if (HasFatalFailure()) return;
    paletteOf(view)->selectTool(ToolPalette::kArrow);
  }
  void TearDown() override {
    // The opener a test installs holds references to its locals, which are already gone here, so
    // it is dropped before the window is torn down.
    ToolEvents::setPaneOpener(nullptr);
    toolfixtures::ToolsTest::TearDown();
  }
  // A rectangle selection over document points, active in the window.
  std::shared_ptr<BezierMarquee> addRectangle(QRectF r) {
    // The marquee begins as a point at one corner and knob 8 is then pulled to the opposite one,
    // so a 40 x 30 rectangle at (20, 20) spans 20 to 60 and 20 to 50.
    auto m = BezierMarquee::initRectangularMarqueeWithAnchor(r.topLeft());
    m->scaleBoundsKnob(8, r.bottomRight(), false, false);
    document->addMarquee(m);
    return m;
  }
  // Needs at least one undo level, since back() of an empty list is undefined; the tests check the
  // count before they ask for the title.
  std::string lastUndoTitle() const { return document->undoHistory().undoLevels().back()->title(); }
  size_t undoCount() const { return document->undoHistory().undoLevels().size(); }
  static std::string localized(const char* key) { return LayerEnvironment::current().localizedString(key); }
};

// An affine map is fixed by its images of three points not on a line: the origin gives the
// translation, and the two unit points give the columns. Agreement at these three within 1e-6 is
// therefore agreement of the whole transform.
bool sameTransform(const HVAffineTransform& a, const HVAffineTransform& b) {
  const QPointF probes[] = {{0, 0}, {1, 0}, {0, 1}};
  for (QPointF p : probes) {
    const QPointF d = a.transformPoint(p) - b.transformPoint(p);
    if (std::abs(d.x()) > 1e-6 || std::abs(d.y()) > 1e-6) return false;
  }
  return true;
}

TEST_F(ArrowToolTest, ClicksSelectShiftTogglesAndADoubleClickOpensThePaneOfTheKind) {
  const QRectF v = view->visibleRect();
  // The rectangles leave a gap from 60 to 100 right of the visible edge, and both end 50 past its
  // top, so the point (80, 120) used further down hits neither.
  auto a = addRectangle(QRectF(v.left() + 20, v.top() + 20, 40, 30));
  auto b = addRectangle(QRectF(v.left() + 100, v.top() + 20, 40, 30));
  std::vector<std::shared_ptr<GroupObject>> opened;
  ToolEvents::setPaneOpener([&](const std::shared_ptr<GroupObject>& o) { opened.push_back(o); });
  auto selected = [this](const std::shared_ptr<GroupObject>& o) { return o->isHighlightedInContext(view); };

  click(localOf(a->boundingBox().center()));
  EXPECT_TRUE(selected(a));
  EXPECT_FALSE(selected(b));
  click(localOf(b->boundingBox().center()), Qt::ShiftModifier);
  EXPECT_TRUE(selected(a));
  EXPECT_TRUE(selected(b));
  // The second Shift click on a takes out only a; b must stay selected.
  click(localOf(a->boundingBox().center()), Qt::ShiftModifier);
  EXPECT_FALSE(selected(a));
  EXPECT_TRUE(selected(b));
  EXPECT_TRUE(opened.empty());

  // A Shift double click is a plain one: it selects b alone and opens its pane.
  doubleClick(localOf(a->boundingBox().center()), Qt::ShiftModifier);
  // The two presses of a double click ask for the pane once, not twice.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], a);
  EXPECT_TRUE(selected(a));  // the double click's first press was a Shift click
  // Nowhere near a selection: the layer under the mouse.
  doubleClick(localOf(QPointF(v.left() + 80, v.top() + 120)), {});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<Layer>(opened[1]));
  // A click on a layer makes it the main layer too.
  click(localOf(QPointF(v.left() + 80, v.top() + 120)));
  // The object the double click reported at this same point serves as the expected layer.
  EXPECT_EQ(view->toProcessLayer(), opened[1]);
}

TEST_F(ArrowToolTest, ADragMovesTheSelectedLayerAndSelectionTogetherWithOneUndoAndRulerLines) {
  const QRectF v = view->visibleRect();
  auto m = addRectangle(QRectF(v.left() + 30, v.top() + 30, 40, 30));
  auto layer = view->toProcessLayer();
  ASSERT_TRUE(layer);
  view->selectLayer(layer);
  view->toggleLayer(m, true);
  const QPointF layerAnchor = layer->anchor(), marqueeAnchor = m->anchor();
  const size_t before = undoCount();

  // Less than 3 points: a click, nothing moves.
  const QPoint start = localOf(m->boundingBox().center());
  // The farthest point is (2, 2) from the press, a distance of about 2.83, just under the limit.
  drag(start, {start + QPoint(2, 1), start + QPoint(2, 2)});
  EXPECT_EQ(m->anchor(), marqueeAnchor);
  EXPECT_EQ(undoCount(), before);

  // The short drag counted as a click and may have changed the selection, so both objects are
  // selected again.
  view->selectLayer(layer);
  view->toggleLayer(m, true);
  size_t linesDuring = 0;
  bool faded = false;
  // This fires only if the event loop runs while the drag below is still under way. If it came too
  // late, linesDuring would still be 0 and faded false, and the checks would fail instead of
  // passing unnoticed.
  QTimer::singleShot(800, bitmap(), [&] {
    linesDuring = view->horizontalRuler()->rulerlines().size();
    faded = std::static_pointer_cast<Layer>(layer)->doesFade();
  });
  drag(start, {start + QPoint(10, 5), start + QPoint(30, 20), start + QPoint(30, 20)});
  // Both ends are converted before subtracting, so the zoom and the upward y axis are in d. The
  // move is the last point less the press, not the sum of the steps.
  const QPointF d = docOf(start + QPoint(30, 20)) - docOf(start);
  EXPECT_NEAR((m->anchor() - marqueeAnchor).x(), d.x(), 1e-6);
  EXPECT_NEAR((m->anchor() - marqueeAnchor).y(), d.y(), 1e-6);
  EXPECT_NEAR((layer->anchor() - layerAnchor).x(), d.x(), 1e-6);
  EXPECT_NEAR((layer->anchor() - layerAnchor).y(), d.y(), 1e-6);
  EXPECT_LT(d.y(), 0);  // the document's y grows upwards
  EXPECT_EQ(linesDuring, 4u);  // two edges of each of the two objects
  EXPECT_TRUE(faded);
  EXPECT_TRUE(view->horizontalRuler()->rulerlines().empty());
  EXPECT_FALSE(std::static_pointer_cast<Layer>(layer)->doesFade());
  ASSERT_EQ(undoCount(), before + 1);
  EXPECT_EQ(lastUndoTitle(), localized("GOMoveUndo"));
  // One level covers both objects, so a single undo must bring back both anchors.
  document->undo();
  EXPECT_EQ(m->anchor(), marqueeAnchor);
  EXPECT_EQ(layer->anchor(), layerAnchor);
}

TEST_F(ArrowToolTest, KnobsResizeWithTheArrowAndRotateWithTheRotateToolFromThePressTransform) {
  const QRectF v = view->visibleRect();
  const QRectF box(v.left() + 60, v.top() + 60, 80, 40);
  struct Row {
    int tool;
    const char* title;
  } rows[] = {{ToolPalette::kArrow, "MarqResizeUndo"}, {ToolPalette::kRotate, "MarqRotateUndo"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.title);
    auto m = addRectangle(box);
    view->selectLayer(m);
    paletteOf(view)->selectTool(r.tool);
    const HVAffineTransform pressed = m->transform();
    const QSizeF size = m->size();
    // Bounds knob 2: the lower right corner.
    const QPoint knob = localOf(QPointF(m->boundingBox().right(), m->boundingBox().top()));
    // Out and back to the knob: each step restarts from the press transform.
    drag(knob, {knob + QPoint(50, 50), knob + QPoint(-20, 10), knob});
    // Were each step applied to the result of the one before, the detour could leave a remainder
    // here.
    EXPECT_TRUE(sameTransform(m->transform(), pressed));
    // Counted after the round trip, so it doesn't matter whether that drag left an undo level.
    const size_t before = undoCount();
    drag(knob, {knob + QPoint(20, 10), knob + QPoint(40, 30)});
    ASSERT_EQ(undoCount(), before + 1);
    EXPECT_EQ(lastUndoTitle(), localized(r.title));
    if (r.tool == ToolPalette::kArrow) {
      // Only the last offset counts: 80 + 40 gives 120 wide and 40 + 30 gives 70 high, with a
      // point of slack for whole-pixel mouse positions.
      EXPECT_NEAR(m->boundingBox().width(), box.width() + 40, 1.0);
      EXPECT_NEAR(m->boundingBox().height(), box.height() + 30, 1.0);
      EXPECT_NEAR(m->angle(), 0.0, 1e-6);
    } else {
      EXPECT_GT(std::abs(m->angle()), 1.0);
      EXPECT_NEAR(m->size().width(), size.width(), 1e-3);  // turned, not scaled
      EXPECT_NEAR(m->size().height(), size.height(), 1e-3);
    }
    document->undo();
    EXPECT_TRUE(sameTransform(m->transform(), pressed));
    // The next row puts its rectangle in the same place, where an old one could take the press.
    view->clearAllMarquees();
  }
}

TEST_F(ArrowToolTest, ArrowKeysMoveTheSelectionByOneOrTenWithAnUndoStepEach) {
  const QRectF v = view->visibleRect();
  auto m = addRectangle(QRectF(v.left() + 30, v.top() + 30, 40, 30));
  view->selectLayer(m);
  const QPointF start = m->anchor();
  const size_t before = undoCount();
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QPointF moved;
  } keys[] = {{Qt::Key_Up, {}, {0, 1}},    {Qt::Key_Down, Qt::ShiftModifier, {0, -10}},
              {Qt::Key_Left, {}, {-1, 0}}, {Qt::Key_Right, Qt::ShiftModifier, {10, 0}}};
  QPointF expected = start;
  for (const Key& k : keys) {
    typeKey(k.key, k.mods);
    expected += k.moved;
    EXPECT_EQ(m->anchor(), expected);
  }
  // Key presses in a row aren't merged. Together they move by (9, -9), and undoing the last leaves
  // (-1, -9).
  EXPECT_EQ(undoCount(), before + 4);
  EXPECT_EQ(lastUndoTitle(), localized("GOMoveUndo"));
  document->undo();
  EXPECT_EQ(m->anchor(), expected - QPointF(10, 0));
}

}  // namespace

// A move that leaves the visible area becomes a drag-and-drop of the
// objects: they go back to where they were and are offered by their kind.
TEST_F(ArrowToolTest, AMoveOutOfTheViewDragsTheObjectsFromWhereTheyWere) {
  const QRectF v = view->visibleRect();
  auto m = addRectangle(QRectF(v.left() + 30, v.top() + 30, 40, 30));
  auto layer = view->toProcessLayer();
  ASSERT_TRUE(layer);
  const struct {
    bool withLayer;
    std::vector<std::string> offered, notOffered;
  } cases[] = {
      {true, {"LayerGroupReferenceType", "LayerGroupType", NSTIFFPboardType, NSFilenamesPboardType},
       {"SelGroupReferenceType"}},
      {false, {"SelGroupReferenceType", "SelGroupType", NSFilenamesPboardType},
       {"LayerGroupReferenceType", NSTIFFPboardType}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withLayer ? "layer and selection" : "selection");
    view->selectLayer(c.withLayer ? layer : std::shared_ptr<GroupObject>(m));
    if (c.withLayer) view->toggleLayer(m, true);
    const QPointF layerAnchor = layer->anchor(), marqueeAnchor = m->anchor();
    QStringList formats;
    bool backDuringDrag = false, hasImage = false, fileDuringDrag = false;
    std::string file;
    // The runner is called in place of a real drag, which would wait for the platform. What the
    // checks need is copied out here, while the QDrag and its data exist.
    NestMatrix::setDragRunner([&](QDrag& drag) {
      formats = drag.mimeData()->formats();
      hasImage = !drag.pixmap().isNull();
      // Read during the drag, this shows that the objects went back before it began, not merely
      // after it ended.
      backDuringDrag = layer->anchor() == layerAnchor && m->anchor() == marqueeAnchor;
      // Another application asks for the file.
      const QList<QUrl> urls = QUrl::fromStringList(
          QString::fromUtf8(drag.mimeData()->data(QString::fromStdString(NSFilenamesPboardType))).split(
              QRegularExpression("[\\r\\n]+"), Qt::SkipEmptyParts));
      if (!urls.isEmpty()) file = urls.front().toLocalFile().toStdString();
      fileDuringDrag = !file.empty() && std::filesystem::exists(file);
    });
    const QPoint start = localOf(m->boundingBox().center());
    const QPoint outside = localOf(QPointF(v.left() - 40, v.center().y()));
    // The first step stays inside the view and begins an ordinary move; the next leaves by the
    // left edge, which turns it into a drag.
    drag(start, {start + QPoint(10, 5), outside, outside + QPoint(-5, 0)});
    NestMatrix::setDragRunner(nullptr);
    for (const std::string& type : c.offered) EXPECT_TRUE(formats.contains(QString::fromStdString(type))) << type;
    for (const std::string& type : c.notOffered) EXPECT_FALSE(formats.contains(QString::fromStdString(type))) << type;
    EXPECT_TRUE(backDuringDrag);
    EXPECT_TRUE(hasImage);
    EXPECT_TRUE(fileDuringDrag) << file;
    EXPECT_FALSE(std::filesystem::exists(file)) << "the drag's file goes when the drag has ended";
    EXPECT_EQ(layer->anchor(), layerAnchor);
    EXPECT_EQ(m->anchor(), marqueeAnchor);
    EXPECT_TRUE(NestMatrix::dragPasteboard().types().empty());
  }
}
