// Keys typed into a focused document window reach its key handling: tool
// keys, Space, arrow-key moves, Delete, the digits and g.
#include <QRegularExpression>

#include "acceptance/PictureFixture.h"

using namespace acceptance;

using KeysAcceptance = PictureFixture;

namespace {
// The zoom pop-up of the document window shows the zoom in per cent.
std::optional<UiElement> zoomPopup(AcceptanceApp& app, int timeoutMs = 100) {
  return app.findElementIf("^a\\.tif$", [](const UiElement& e) {
    return e.role == "combo box" && QRegularExpression("^\\d+%$").match(e.name).hasMatch();
  }, timeoutMs);
}
// Its text, empty while the search does not find it.
QString zoomName(AcceptanceApp& app) {
  const std::optional<UiElement> popup = zoomPopup(app);
  return popup ? popup->name : QString();
}
}  // namespace

TEST_F(KeysAcceptance, ToolKeyAndSpaceToggleTheZoom) {
  open();
  const std::optional<UiElement> popup = zoomPopup(app, 3000);
  ASSERT_TRUE(popup) << "no zoom pop-up";
  ASSERT_EQ(popup->name, "100%");
  // z chooses the zoom tool; a click with it zooms in.
  ASSERT_TRUE(app.key(doc, "z"));
  ASSERT_TRUE(app.click(at(150, 100)));
  QString zoomed;
  waitUntil([&] { return !(zoomed = zoomName(app)).isEmpty() && zoomed != "100%"; }, 3000);
  ASSERT_FALSE(zoomed.isEmpty() || zoomed == "100%") << "the z key did not choose the zoom tool";
  // Space goes back to the previous zoom and forth again.
  ASSERT_TRUE(app.key(doc, "space"));
  EXPECT_TRUE(waitUntil([&] { return zoomName(app) == "100%"; }, 3000)) << zoomName(app).toStdString();
  ASSERT_TRUE(app.key(doc, "space"));
  EXPECT_TRUE(waitUntil([&] { return zoomName(app) == zoomed; }, 3000)) << zoomName(app).toStdString();
}

TEST_F(KeysAcceptance, ArrowKeysMoveTheSelection) {
  open();
  select(QRect(50, 40, 101, 81));
  // Shift+Right twice: 20 pixels to the right.
  ASSERT_TRUE(app.key(doc, "shift+Right shift+Right"));
  run("Flip");
  const QImage image = saved();
  ASSERT_EQ(image.size(), kSize);
  EXPECT_GT(flipShares(image, QRect(75, 45, 90, 70)).flipped, 0.9) << "the moved selection is flipped";
  EXPECT_GT(flipShares(image, QRect(52, 45, 14, 70)).unchanged, 0.9) << "where the selection was is not";
}

TEST_F(KeysAcceptance, DeleteRemovesTheSelection) {
  open();
  select(QRect(50, 40, 101, 81));
  ASSERT_TRUE(app.key(doc, "Delete"));
  expectFlipTakesTheWholeLayer();
}

TEST_F(KeysAcceptance, DigitSetsTheIntensityAndGRunsTheSelectedOperation) {
  open();
  ASSERT_TRUE(app.clickElement("^Basic", "list item", "Flip"));
  // 5: every action set's intensity becomes 50 %.
  ASSERT_TRUE(app.key(doc, "5"));
  const auto field = app.findElementIf("^Basic", [](const UiElement& e) { return e.role == "text" && e.text == "50"; });
  EXPECT_TRUE(field.has_value()) << "the intensity field does not show 50";
  // g: the selected operation runs on the document, here at half strength.
  ASSERT_TRUE(app.key(doc, "g"));
  const QImage image = saved();
  ASSERT_EQ(image.size(), kSize);
  const QRgb corner = image.pixel(10, 10);  // red 8, its mirror's 247
  EXPECT_NEAR(qRed(corner), (8 + 247) / 2, 12) << qRed(corner);
  // 0 stands for 100 %.
  ASSERT_TRUE(app.key(doc, "0"));
  EXPECT_TRUE(app.findElementIf("^Basic", [](const UiElement& e) { return e.role == "text" && e.text == "100"; }))
      << "the intensity field does not show 100";
}
