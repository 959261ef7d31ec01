// The document window as a user sees it on a 1680 x 1050 screen: deep
// images show their picture, windows lie inside the screen, Fit leaves
// nothing to scroll, a drag selects or crops exactly what it spans, and the
// inspector's panes come in their order.
#include <QDir>
#include <QThread>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "acceptance/AcceptanceSupport.h"
#include "acceptance/TestPicture.h"

using namespace acceptance;

namespace {

// A screenshot kept for a person to look at when ORVELLA_ACCEPTANCE_SHOTS
// names a folder.
void keepShot(AcceptanceApp& app, const QString& name) {
  const QString folder = qEnvironmentVariable("ORVELLA_ACCEPTANCE_SHOTS");
  if (!folder.isEmpty()) app.screenshot().save(QDir(folder).filePath(name));
}

// The zoom pop-up of a document window: the combo box showing a percentage.
std::optional<UiElement> zoomPopup(AcceptanceApp& app, const QString& title, int timeoutMs = 3000) {
  return app.findElementIf(title, [](const UiElement& e) {
    return e.role == "combo box" && QRegularExpression("^(\\d+%|Fit)$").match(e.name).hasMatch();
  }, timeoutMs);
}

// Chooses an item of a document window's zoom pop-up with two clicks.
bool chooseZoom(AcceptanceApp& app, const QString& title, const QString& item) {
  const auto popup = zoomPopup(app, title);
  if (!popup || !app.click(popup->rect.center())) return false;
  const auto entry = app.findElementIf("", [&](const UiElement& e) {
    return e.name == item && (e.role == "list item" || e.role == "menu item") && !popup->rect.contains(e.rect);
  }, 3000);
  return entry && app.click(entry->rect.center());
}

// The bounding box of the pixels that differ between two images of one size.
QRect changedArea(const QImage& a, const QImage& b) {
  int left = a.width(), top = a.height(), right = -1, bottom = -1;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Starts the application on a test picture of this size shown at 100 %:
// its window and where the picture lies on the screen.
struct Opened {
  WId doc = 0;
  QRect canvas;
};
Opened openPicture(AcceptanceApp& app, const QString& name, QSize size) {
  Opened o;
  if (!app.start({app.writeTestTiff(name + ".tif", size.width(), size.height())})) return o;
  o.doc = app.waitForWindow("^" + name + "\\.tif$");
  if (o.doc) o.canvas = app.findImageRect(o.doc);
  return o;
}

}  // namespace

// A 16-bit image, meshed or planar, with or without alpha, in grey, RGB or
// CMYK, shows on the screen exactly what the 8-bit image of the same
// picture shows (the low bytes are noise that must not show).
TEST(DocumentWindowAcceptance, SixteenBitImagesShowWhatTheirEightBitPictureShows) {
  constexpr int kW = 300, kH = 200;
  AcceptanceApp app;
  QStringList files;
  const QStringList layouts = {"rgb", "greyalpha-planar", "cmyk"};
  for (const QString& layout : layouts)
    for (int bits : {8, 16}) files << app.writeLayoutTestTiff(QString("%1-%2.tif").arg(layout).arg(bits), layout, bits, kW, kH);
  ASSERT_TRUE(app.start(files));
  for (const QString& layout : layouts) {
    SCOPED_TRACE(layout.toStdString());
    const WId eight = app.waitForWindow("^" + layout + "-8\\.tif$");
    const WId deep = app.waitForWindow("^" + layout + "-16\\.tif$");
    ASSERT_TRUE(eight && deep);
    ASSERT_EQ(app.geometry(eight).size(), app.geometry(deep).size());
    ASSERT_TRUE(app.activate(eight));
    const QImage shown8 = app.screenshot(app.geometry(eight));
    ASSERT_TRUE(app.activate(deep));
    QThread::msleep(300);
    const QImage shown16 = app.screenshot(app.geometry(deep));
    if (layout == "rgb") {
      EXPECT_EQ(app.findImageRect(deep).size(), QSize(kW, kH)) << "the 16-bit picture is not on the screen";
      keepShot(app, "sixteen-bit.png");
    }
    const QRect differs = changedArea(shown8, shown16);
    EXPECT_TRUE(differs.isEmpty()) << "differs in " << differs.x() << "," << differs.y() << " " << differs.width()
                                   << "x" << differs.height();
  }
  EXPECT_TRUE(app.terminate());
}

// A window for a picture far larger than the screen lies inside the screen,
// title bar, zoom pop-up and scroll bars included, also when it opens at
// the cascade point a first window left.
TEST(DocumentWindowAcceptance, ABigImagesWindowLiesInsideTheScreen) {
  AcceptanceApp app;
  const QString small = app.writeTestTiff("small.tif", 300, 200);
  const QString big = app.writeTestTiff("big.tif", 6000, 6000);
  ASSERT_TRUE(app.start({small, big}));
  const WId doc = app.waitForWindow("^big\\.tif$", 30000);
  ASSERT_NE(doc, 0u);
  const QRect screen = app.screenRect();
  ASSERT_EQ(screen.size(), QSize(1680, 1050));
  QRect frame;
  waitUntil([&] { return screen.contains(frame = app.frameGeometry(doc)); }, 3000);
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  const auto popup = zoomPopup(app, "^big\\.tif$");
  ASSERT_TRUE(popup.has_value());
  EXPECT_TRUE(screen.contains(popup->rect));
  keepShot(app, "big-image.png");
  EXPECT_TRUE(app.terminate());
}

// Five windows opened in a row cascade, each inside the screen: the
// cascade goes back to the top left instead of past the bottom edge.
TEST(DocumentWindowAcceptance, FiveWindowsCascadeInsideTheScreen) {
  AcceptanceApp app;
  QStringList files;
  for (int i = 1; i <= 5; ++i) files << app.writeTestTiff(QString("w%1.tif").arg(i), 1200, 800);
  ASSERT_TRUE(app.start(files));
  const QRect screen = app.screenRect();
  std::vector<QPoint> corners;
  for (int i = 1; i <= 5; ++i) {
    const WId doc = app.waitForWindow(QString("^w%1\\.tif$").arg(i));
    ASSERT_NE(doc, 0u) << i;
    const QRect frame = app.frameGeometry(doc);
    EXPECT_TRUE(screen.contains(frame)) << "window " << i << " at " << frame.x() << "," << frame.y() << " "
                                        << frame.width() << "x" << frame.height();
    corners.push_back(frame.topLeft());
  }
  for (size_t i = 1; i < corners.size(); ++i) EXPECT_NE(corners[i], corners[i - 1]) << "windows " << i << " and " << i + 1;
  keepShot(app, "cascade.png");
  EXPECT_TRUE(app.terminate());
}

// After Fit the whole picture is in view and the scroll arrows move nothing.
TEST(DocumentWindowAcceptance, FitLeavesNothingToScroll) {
  for (QSize size : {QSize(1200, 800), QSize(2999, 2001)}) {
  SCOPED_TRACE(size.width());
  AcceptanceApp app;
  const WId doc = openPicture(app, "fit", size).doc;
  ASSERT_NE(doc, 0u);
  ASSERT_TRUE(app.activate(doc));
  ASSERT_TRUE(chooseZoom(app, "^fit\\.tif$", "Fit"));
  QThread::msleep(300);
  const QRect before = app.findImageRect(doc);
  ASSERT_FALSE(before.isEmpty());
  const QRect inside = app.geometry(doc);
  int arrows = 0;
  for (int pass = 0; pass < 3; ++pass)
    for (const QString& bar : {QString("horizontal"), QString("vertical")}) {
      const auto scroll = app.findElementIf("^fit\\.tif$", [&](const UiElement& e) {
        return e.role == "scroll bar" && (bar == "horizontal" ? e.rect.width() > e.rect.height() : e.rect.height() > e.rect.width());
      }, 2000);
      ASSERT_TRUE(scroll.has_value()) << bar.toStdString();
      // The far arrow of the bar: the right end, or the bottom end.
      const QPoint arrow = bar == "horizontal" ? QPoint(scroll->rect.right() - 6, scroll->rect.center().y())
                                               : QPoint(scroll->rect.center().x(), scroll->rect.bottom() - 6);
      ASSERT_TRUE(inside.contains(arrow));
      ASSERT_TRUE(app.click(arrow));
      ++arrows;
    }
  QThread::msleep(300);
  EXPECT_EQ(app.findImageRect(doc), before) << "the fitted picture scrolled";
  EXPECT_EQ(arrows, 6);
  EXPECT_TRUE(app.terminate());
  }
}

namespace {

// The 600 x 400 picture with the tool chosen and dragged over picture
// pixels (50, 40) to (450, 340) in `steps` moves, `then` done, saved as
// TIFF and read back; a null image when a step failed.
QImage dragThenSave(AcceptanceApp& app, AcceptanceApp::ToolButton tool, int steps, const std::function<bool(WId)>& then) {
  const Opened o = openPicture(app, "p", QSize(600, 400));
  EXPECT_EQ(o.canvas.size(), QSize(600, 400));
  if (o.canvas.size() != QSize(600, 400) || !app.clickTool(o.doc, tool)) return {};
  if (!app.drag(o.canvas.topLeft() + QPoint(50, 40), o.canvas.topLeft() + QPoint(450, 340), 1, steps)) return {};
  if (!then(o.doc)) return {};
  const QString saved = app.path("out.tiff");
  return app.saveAs(saved) ? acceptance::readTiff(saved).convertToFormat(QImage::Format_RGB32) : QImage();
}

}  // namespace

// A rectangle dragged over 400 x 300 picture pixels selects exactly those:
// an operation run on it changes them and nothing else.
TEST(DocumentWindowAcceptance, ARectangleDragSelectsExactlyWhatItSpans) {
  AcceptanceApp app;
  const QImage image = dragThenSave(app, AcceptanceApp::kMarqueeTools, 12, [&](WId) {
    return app.clickElement("^Basic", "list item", "Flip") && app.clickElement("^Basic", "push button", "Run");
  });
  ASSERT_EQ(image.size(), QSize(600, 400));
  QImage original(image.size(), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) original.setPixel(x, y, testPixel(x, y, original.size()));
  EXPECT_EQ(changedArea(original, image), QRect(50, 40, 400, 300));
  EXPECT_TRUE(app.terminate());
}

// A crop frame dragged quickly over 400 x 300 picture pixels and released
// at once crops to exactly those.
TEST(DocumentWindowAcceptance, AQuickCropDragCropsExactlyWhatItSpans) {
  AcceptanceApp app;
  const QImage image = dragThenSave(app, AcceptanceApp::kCropTool, 2, [&](WId doc) {
    const bool clicked = app.clickTool(doc, AcceptanceApp::kSizeOrCropButton);
    QThread::msleep(500);
    return clicked;
  });
  EXPECT_EQ(image.size(), QSize(400, 300));
  if (image.size() == QSize(400, 300)) {
    EXPECT_TRUE(near(image.pixel(0, 0), testPixel(50, 40, QSize(600, 400))));
    EXPECT_TRUE(near(image.pixel(399, 299), testPixel(449, 339, QSize(600, 400))));
  }
  EXPECT_TRUE(app.terminate());
}

// The inspector's panes come as objects, layer, selection, histogram, fill,
// navigator, position, brush, undo: Ctrl+4 shows the histogram, and a
// stored layout comes back with the panes it named.
TEST(DocumentWindowAcceptance, InspectorPanesComeInTheirOrder) {
  struct Case {
    QString defaults;
    QString keys;  // typed into the menu window, when any
    QString pane;
  };
  const Case cases[] = {
      {"NotFirstLaunch = YES;", "ctrl+4", "Histogram"},
      {"NotFirstLaunch = YES;", "ctrl+8", "Brush"},
      {"NotFirstLaunch = YES; InspectorSettings = \"(3)\"; InspectorSettingsOrder = 2;", "", "Histogram"},
      // Stored by a build with the earlier order, where 3 was the brush pane.
      {"NotFirstLaunch = YES; InspectorSettings = \"(3)\";", "", "Brush"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.defaults + " " + c.keys).toStdString());
    AcceptanceApp app;
    ASSERT_TRUE(app.start({}, c.defaults));
    if (!c.keys.isEmpty()) {
      ASSERT_TRUE(app.key(app.menuWindow(), c.keys));
    }
    QString shown;
    waitUntil([&] { return (shown = app.inspectorPane()) == c.pane; }, 5000, 200);
    EXPECT_EQ(shown, c.pane);
    EXPECT_TRUE(app.terminate());
  }
}
