// The pointer over the canvas: a double click with the arrow tool brings
// the object's pane forward, the Position pane follows the pointer, and the
// right-button drag preference drags with the arrow tool.
#include <QRegularExpression>

#include "acceptance/PictureFixture.h"

using namespace acceptance;

using PointerAcceptance = PictureFixture;

namespace {

// The number the Position pane shows after its label ("x:" or "y:").
std::optional<double> positionValue(AcceptanceApp& app, const QString& label) {
  const auto title = app.findElement("^Inspector$", "label", label, 1000);
  if (!title) return std::nullopt;
  const auto value = app.findElementIf("^Inspector$", [&](const UiElement& e) {
    return e.role == "label" && e.rect.left() > title->rect.right() && e.rect.left() < title->rect.right() + 30 &&
           std::abs(e.rect.center().y() - title->rect.center().y()) < 4;
  }, 1000);
  bool ok = false;
  const double number = value ? value->name.toDouble(&ok) : 0;
  return ok ? std::optional<double>(number) : std::nullopt;
}

}  // namespace

TEST_F(PointerAcceptance, DoubleClickWithTheArrowToolShowsTheObjectsPane) {
  open();
  ASSERT_EQ(app.inspectorPane(), "Objects");
  ASSERT_TRUE(app.clickTool(doc, AcceptanceApp::kArrowTools));
  ASSERT_TRUE(app.click(at(150, 100), 1, 2));
  EXPECT_TRUE(waitUntil([&] { return app.inspectorPane() == "Layer"; }, 3000)) << app.inspectorPane().toStdString();

  select(QRect(50, 40, 101, 81));
  ASSERT_TRUE(app.clickTool(doc, AcceptanceApp::kArrowTools));
  ASSERT_TRUE(app.click(at(100, 80), 1, 2));
  EXPECT_TRUE(waitUntil([&] { return app.inspectorPane() == "Selection"; }, 3000)) << app.inspectorPane().toStdString();
}

TEST_F(PointerAcceptance, ThePositionPaneFollowsThePointer) {
  open();
  ASSERT_TRUE(app.showInspectorPane("Position"));
  ASSERT_TRUE(app.activate(doc));
  // Document points, y upwards from the picture's lower edge.
  const struct {
    QPoint pixel;
    double x, y;
  } points[] = {{{10, 20}, 10, 180}, {{250, 150}, 250, 50}, {{120, 60}, 120, 140}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.pixel.x());
    // As a hand moves: small steps around the point (the first readout over
    // the picture sets the titles and blanks the numbers once, and moves
    // that come quickly are taken as one).
    ASSERT_TRUE(app.mouseMove(at(p.pixel.x() - 3, p.pixel.y())));
    std::optional<double> x, y;
    int step = 0;
    waitUntil([&] {
      app.mouseMove(at(p.pixel.x() + (step++ % 2), p.pixel.y()));
      x = positionValue(app, "x:");
      y = positionValue(app, "y:");
      return x && y && std::abs(*x - p.x) <= 1.5 && std::abs(*y - p.y) <= 1.5;
    }, 4000, 100);
    ASSERT_TRUE(x && y) << "the pane shows no position";
    EXPECT_NEAR(*x, p.x, 1.5);
    EXPECT_NEAR(*y, p.y, 1.5);
  }
}

TEST_F(PointerAcceptance, TheRightButtonPreferenceDragsWithTheArrowTool) {
  open("rightMouse = 1;");
  // The brush is the tool; the right button drags the layer 40 to the right.
  ASSERT_TRUE(app.drag(at(150, 100), at(190, 100), 3));
  const QImage shot = app.screenshot();
  int moved = 0, count = 0;
  for (int y : {20, 180})
    for (int x = 60; x < 290; x += 10, ++count) {
      const QRgb seen = shot.pixel(at(x, y));
      moved += near(seen, testPixel(x - 40, y, kSize), 8);
    }
  EXPECT_GT(moved, count * 9 / 10) << moved << " of " << count << " points show the layer moved";
}
