// Files and pictures from outside the application, as a user brings them:
// a camera's IMG_0001.JPG given on the command line and chosen in the Open
// panel, and a PNG dragged from another application onto a document window
// and pasted from the clipboard. Results are read back from the windows and
// from what Save As writes.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>

#include "acceptance/AcceptanceSupport.h"

namespace {

// A picture no test TIFF has: green on the left, yellow on the right.
QImage greenAndYellow(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, x < width / 2 ? qRgb(0, 200, 0) : qRgb(230, 230, 0));
  image.setDotsPerMeterX(2835);  // 72 dpi: shown one screen pixel per pixel
  image.setDotsPerMeterY(2835);
  return image;
}

bool isGreenOrYellow(QRgb c) { return qGreen(c) > 150 && qBlue(c) < 80; }

// The camera's picture in the test TIFF's colours, saved as JPEG.
QString writeCameraJpeg(AcceptanceApp& app, const QString& name) {
  QImage tiff = acceptance::readTiff(app.writeTestTiff("camera.tif", 240, 160));
  tiff.setDotsPerMeterX(2835);  // 72 dpi: shown one screen pixel per pixel
  tiff.setDotsPerMeterY(2835);
  const QString path = app.path(name);
  EXPECT_TRUE(tiff.save(path, "JPEG", 95));
  return path;
}

// A window of another program, by its title.
WId waitForForeignWindow(const QString& titleRegex) {
  WId found = 0;
  acceptance::waitUntil(
      [&] {
        const acceptance::ProgramResult r =
            acceptance::runProgram("xdotool", {"search", "--onlyvisible", "--name", titleRegex}, 3000);
        const QList<QByteArray> ids = r.out.trimmed().split('\n');
        found = ids.isEmpty() ? 0 : WId(ids.front().toULongLong());
        return found != 0;
      },
      10000, 100);
  return found;
}

// On the screen a new layer is selected: its outline and knobs cover its
// edge, and it may sit between pixels.
bool nearSize(QSize shown, QSize expected) {
  return std::abs(shown.width() - expected.width()) <= 4 && std::abs(shown.height() - expected.height()) <= 4;
}

bool isTestPicture(QRgb c) { return qGreen(c) < 60 && (qRed(c) > 120 || qBlue(c) > 120); }

// Save As through the panel, as the main road does; the file's pages.
std::vector<QImage> saveAsTiff(AcceptanceApp& app, const QString& name) {
  std::vector<QImage> pages;
  if (!app.clickMenu(app.menuWindow(), {"Document", "Save As..."})) return pages;
  if (!app.findElement("^Save As$", "text", "File name:")) return pages;
  const QString saved = app.path(name);
  if (!app.type(saved) || !app.key("Return") || !app.waitForFile(saved)) return pages;
  for (int page = 0;; ++page) {
    QImage image = acceptance::readTiff(saved, page);
    if (image.isNull()) break;
    pages.push_back(image);
  }
  return pages;
}

}  // namespace

TEST(OutsideFilesAcceptance, AnUpperCaseJpegOpensFromTheCommandLine) {
  AcceptanceApp app;
  const QString jpeg = writeCameraJpeg(app, "IMG_0001.JPG");
  ASSERT_TRUE(app.start({jpeg}));
  const WId doc = app.waitForWindow("^IMG_0001\\.JPG$");
  ASSERT_NE(doc, 0u) << "no window for IMG_0001.JPG";
  EXPECT_EQ(app.findImageRect(doc, isTestPicture).size(), QSize(240, 160));
  EXPECT_TRUE(app.windows("^Cannot Open$").empty());
  EXPECT_TRUE(app.terminate());
}

TEST(OutsideFilesAcceptance, AnUpperCaseJpegOpensFromTheOpenPanel) {
  AcceptanceApp app;
  const QString jpeg = writeCameraJpeg(app, "IMG_0001.JPG");
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Open..."}));
  ASSERT_TRUE(app.findElement("^Open$", "text", "File name:"));
  ASSERT_TRUE(app.type(jpeg));
  ASSERT_TRUE(app.key("Return"));
  const WId doc = app.waitForWindow("^IMG_0001\\.JPG$");
  ASSERT_NE(doc, 0u) << "no window for IMG_0001.JPG";
  EXPECT_EQ(app.findImageRect(doc, isTestPicture).size(), QSize(240, 160));
  EXPECT_TRUE(app.terminate());
}

TEST(OutsideFilesAcceptance, APngDraggedFromAnotherApplicationBecomesALayer) {
  AcceptanceApp app;
  const QString tiff = app.writeTestTiff("a.tif", 300, 200);
  const QString png = app.path("picture.png");
  ASSERT_TRUE(greenAndYellow(60, 40).save(png, "PNG"));
  ASSERT_TRUE(app.start({tiff}));
  const WId doc = app.waitForWindow("^a\\.tif$");
  ASSERT_NE(doc, 0u);
  const QRect canvas = app.findImageRect(doc);
  ASSERT_FALSE(canvas.isEmpty());

  QProcess source;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");  // on the test's X server, as the application is
  source.setProcessEnvironment(environment);
  source.start(ORVELLA_DRAG_SOURCE, {png, "image/png"});
  ASSERT_TRUE(source.waitForReadyRead(10000)) << "the drag source did not start";
  const WId sourceWindow = waitForForeignWindow("^DragSource$");
  ASSERT_NE(sourceWindow, 0u) << source.readAllStandardError().toStdString();
  ASSERT_TRUE(app.activate(sourceWindow));
  const QRect from = app.geometry(sourceWindow);
  ASSERT_TRUE(app.drag(from.center(), canvas.center(), 1, 24));
  QByteArray said;
  ASSERT_TRUE(acceptance::waitUntil(
      [&] {
        source.waitForReadyRead(50);
        said += source.readAllStandardOutput();
        return said.contains("drag ended");
      },
      5000))
      << "no drag started: " << said.toStdString();
  EXPECT_TRUE(said.contains("copied")) << "the window did not take the drop: " << said.toStdString();
  source.kill();
  source.waitForFinished(3000);

  // The picture is drawn where it was dropped, over the TIFF.
  const QSize shown = app.findImageRect(doc, isGreenOrYellow).size();
  EXPECT_TRUE(nearSize(shown, QSize(60, 40))) << shown.width() << "x" << shown.height();
  const std::vector<QImage> pages = saveAsTiff(app, "dropped.tiff");
  ASSERT_EQ(pages.size(), 2u) << "the TIFF and one new layer";
  EXPECT_EQ(pages[1].size(), QSize(60, 40));
  EXPECT_TRUE(isGreenOrYellow(pages[1].pixel(10, 20)));
  EXPECT_TRUE(app.terminate());
}

TEST(OutsideFilesAcceptance, APngOnTheClipboardIsPastedAndMakesANewDocument) {
  AcceptanceApp app;
  const QString tiff = app.writeTestTiff("a.tif", 300, 200);
  const QString png = app.path("clip.png");
  ASSERT_TRUE(greenAndYellow(50, 30).save(png, "PNG"));
  ASSERT_TRUE(app.start({tiff}));
  const WId doc = app.waitForWindow("^a\\.tif$");
  ASSERT_NE(doc, 0u);
  // Another application holds a PNG on the clipboard.
  const acceptance::ProgramResult clip =
      acceptance::runProgram("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", png});
  ASSERT_TRUE(clip.finished && clip.exitCode == 0) << clip.err.toStdString();

  ASSERT_TRUE(app.activate(doc));
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Paste"}));
  const QSize shown = app.findImageRect(doc, isGreenOrYellow).size();
  EXPECT_TRUE(nearSize(shown, QSize(50, 30))) << shown.width() << "x" << shown.height();
  const std::vector<QImage> pages = saveAsTiff(app, "pasted.tiff");
  ASSERT_EQ(pages.size(), 2u) << "the TIFF and the pasted layer";
  EXPECT_EQ(pages[1].size(), QSize(50, 30));

  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Paste as New Document"}));
  const WId made = app.waitForWindow("^Untitled");
  ASSERT_NE(made, 0u) << "no new document from the clipboard";
  const QSize made_shown = app.findImageRect(made, isGreenOrYellow).size();
  EXPECT_TRUE(nearSize(made_shown, QSize(50, 30))) << made_shown.width() << "x" << made_shown.height();
}
