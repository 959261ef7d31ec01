// The grid editor drawn into an image: the grid and strips, the steps'
// icons and titles and the routed arrows, each looked for at the place the
// layout puts it. The view's colours are set to ones that tell every part
// apart: the control colour for the ground, the shadow for the grid and
// for second inputs, the text colour for first inputs and titles, and the
// dark shadow and light highlight that frame the cells of a control-drag.
#include "ProcessEditorSupport.h"
#include "Process/ProcessActionViewArrows.h"
#include "app/shell/Orvella3.h"

#include <QFontMetricsF>
#include <QPalette>

#include <algorithm>
#include <cstdlib>

namespace {

using editortest::Editor;
using editortest::step;

// The titles' font: size 8, one pixel per point as the cells are measured.
QFont titleFont() {
  QFont font = Orvella3::baseFontOfSize(8);
  font.setPixelSize(8);
  return font;
}

const QColor ground(200, 200, 200), shadow(0, 0, 255), darkShadow(255, 0, 0), highlight(0, 255, 0),
    text(128, 0, 128);

class ProcessDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e);
    QPalette p = e.view->palette();
    p.setColor(QPalette::Button, ground);
    p.setColor(QPalette::Dark, shadow);
    p.setColor(QPalette::Shadow, darkShadow);
    p.setColor(QPalette::Light, highlight);
    p.setColor(QPalette::ButtonText, text);
    e.view->setPalette(p);
  }
  void render() { image = viewevents::rendered(*e.view); }
  // The pixel whose bottom left corner is the point of the view (y upwards).
  QPoint pixel(double x, double yUp) const { return QPoint(int(x), e.view->height() - 1 - int(yUp)); }
  QColor at(double x, double yUp) const { return image.pixelColor(pixel(x, yUp)); }
  // The colour within a point of the place (lines fall on either side of a coordinate).
  bool near(double x, double yUp, const QColor& colour) const {
    const QPoint c = pixel(x, yUp);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (image.valid(c + QPoint(dx, dy)) && image.pixelColor(c + QPoint(dx, dy)) == colour) return true;
    return false;
  }
  // How many pixels of the colour a rectangle of the view holds.
  int count(double x0, double y0, double x1, double y1, const QColor& colour) const {
    int n = 0;
    for (double y = y0; y < y1; ++y)
      for (double x = x0; x < x1; ++x) n += at(x, y) == colour;
    return n;
  }
  // Pixels of text: the text colour, or its blend with the ground at the
  // glyphs' edges.
  int ink(double x0, double y0, double x1, double y1) const {
    int n = 0;
    for (double y = y0; y < y1; ++y)
      for (double x = x0; x < x1; ++x) {
        const QColor c = at(x, y);
        n += c.red() - c.green() > 20 && c.blue() - c.green() > 20 && std::abs(c.red() - c.blue()) < 20;
      }
    return n;
  }
  // A cell's rectangle (x, y from the bottom, 60 × 50) inset by d.
  QRectF cell(int column, int row, double d = 0) const {
    return QRectF(e.gridX() + 60 * column + d, e.gridY() + 50 * row + d, 60 - 2 * d, 50 - 2 * d);
  }

  Editor e;
  QImage image;
};

TEST_F(ProcessDrawing, TheGridAndTheStripsAreFramedAndLabelled) {
  render();
  ASSERT_EQ(image.size(), QSize(310, 350));
  const double x0 = e.gridX(), y0 = e.gridY();
  EXPECT_EQ(x0, 5);
  EXPECT_EQ(y0, 25);
  for (int c = 0; c <= 5; ++c) EXPECT_TRUE(near(x0 + 60 * c, y0 + 120, shadow)) << "column line " << c;
  for (int r = 0; r <= 6; ++r) EXPECT_TRUE(near(x0 + 100, y0 + 50 * r, shadow)) << "row line " << r;
  // The strips: 14 points high, 3 in from the top and the bottom.
  EXPECT_TRUE(near(100, 333, shadow));
  EXPECT_TRUE(near(100, 347, shadow));
  EXPECT_TRUE(near(100, 3, shadow));
  EXPECT_TRUE(near(100, 17, shadow));
  EXPECT_EQ(at(35, 50), ground);
  EXPECT_EQ(at(100, 21), ground);  // between the grid and the Result strip
  // "Source" and "Result" in the middle of their strips, nothing near the ends.
  EXPECT_GT(ink(125, 330, 185, 350), 20);
  EXPECT_GT(ink(125, 0, 185, 20), 20);
  EXPECT_EQ(ink(0, 0, 100, 20) + ink(210, 0, 310, 20) + ink(0, 330, 100, 350) + ink(210, 330, 310, 350), 0);
}

TEST_F(ProcessDrawing, StepsShowTheirIconsAndArrowsFollowTheirRoutes) {
  auto bright = step("Brightness", "Bright");
  ASSERT_TRUE(e.dropStep(step("BoxBlur", "Blur"), 1, 4));  // A
  ASSERT_TRUE(e.dropStep(bright, 1, 2));                     // B, below A
  ASSERT_TRUE(e.dropStep(step("Sharp", "Sharp"), 3, 1));    // C, right of B and lower
  ASSERT_TRUE(e.dropStep(step("Median", "Median"), 4, 4));  // D, above C
  e.connect(e.source(), e.upper(1, 4));
  e.connect(e.cell(1, 4), e.upper(1, 2));
  e.connect(e.source(), e.lower(1, 2));
  e.connect(e.cell(1, 2), e.upper(3, 1));
  e.connect(e.cell(3, 1), e.upper(4, 4));  // from a lower row: ignored, dashed
  e.connect(e.cell(3, 1), e.result());
  render();

  // The steps' boxes, inset by 9, where the arrows start and end.
  const QRectF a = cell(1, 4, 9), b = cell(1, 2, 9), c = cell(3, 1, 9), d = cell(4, 4, 9);
  // Source into A: straight down into the middle of A's top edge, with a head.
  EXPECT_TRUE(near(a.center().x(), 300, text));
  EXPECT_TRUE(near(a.center().x(), a.bottom() + 2, text));  // bottom(): the top edge, y upwards
  EXPECT_GE(count(a.center().x() - 4, a.bottom(), a.center().x() + 5, a.bottom() + 8, text), 10);
  // A into B: one straight line between them, leaving A under its title.
  EXPECT_TRUE(near(a.center().x(), 200, text));
  EXPECT_TRUE(near(a.center().x(), a.top() - 8, text));
  // The source into B's second input: 18 points right of B, down, and back in.
  EXPECT_TRUE(near(b.right() + 19, 250, shadow));
  EXPECT_TRUE(near(b.right() + 14, b.center().y() - 1, shadow));
  EXPECT_EQ(at(b.right() + 30, 250), ground);
  // B into C: out of B's right side, across, then down into C's top.
  EXPECT_TRUE(near(160, b.center().y(), text));
  EXPECT_TRUE(near(c.center().x(), 140, text));
  // C into D comes from a lower row: the line across is dashed, with gaps
  // in the row it runs along.
  int on = 0, off = 0;
  for (double y = c.center().y() - 1; y <= c.center().y() + 1; ++y) {
    const int row = count(d.left() - 8, y, d.left() + 20, y + 1, text);
    if (row > on) on = row, off = count(d.left() - 8, y, d.left() + 20, y + 1, ground);
  }
  EXPECT_GT(on, 6);
  EXPECT_GT(off, 6);
  // It rises into D from below, not through D to its top.
  EXPECT_TRUE(near(d.center().x(), d.top() - 10, text));
  EXPECT_EQ(at(d.center().x(), d.bottom() + 4), ground);
  // C into the result: straight down through the empty cell below it.
  EXPECT_TRUE(near(c.center().x(), 50, text));
  EXPECT_TRUE(near(c.center().x(), 20, text));
  // Nothing runs through an empty cell that no route crosses.
  EXPECT_EQ(count(cell(0, 0).left() + 2, cell(0, 0).top() + 2, cell(0, 0).right() - 2, cell(0, 0).bottom() - 2, text),
            0);

  // B's icon, at most 24 points, centred in its cell and raised by half
  // the font's height, but kept clear of the arrow heads at the top.
  QImage icon = bright->icon();
  ASSERT_FALSE(icon.isNull());
  if (icon.width() > 24 || icon.height() > 24) icon = icon.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const int fontHeight = int(QFontMetricsF(titleFont()).height());
  const QRectF box = cell(1, 2);
  const int ox = int(box.left() + (60 - icon.width()) / 2.0);
  const int oy = int(std::min(box.top() + (50 - icon.height()) / 2.0 + fontHeight / 2.0, box.bottom() - 10 - icon.height()));
  int opaque = 0, same = 0;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      const QColor colour = icon.pixelColor(x, y);
      if (colour.alpha() != 255) continue;
      ++opaque;
      same += image.pixelColor(pixel(ox + x, oy + icon.height() - 1 - y)) == colour;
    }
  ASSERT_GT(opaque, 0);
  EXPECT_GT(same, opaque * 9 / 10);
  // Its title below the icon, in the text colour.
  EXPECT_GT(ink(box.left() + 3, box.top() + 3, box.right() - 3, box.top() + 3 + fontHeight), 10);
  EXPECT_LE(oy, b.bottom() - icon.height());
}

TEST_F(ProcessDrawing, ALongTitleShowsItsEndInsideItsCell) {
  ASSERT_TRUE(e.dropStep(step("BoxBlur", "A blur with a very long title"), 2, 5));
  render();
  const QRectF box = cell(2, 5), inside = cell(2, 5, 3);
  const int band = int(QFontMetricsF(titleFont()).height());
  // The text fills the cell's width to the inset on both sides, and no further.
  EXPECT_GT(ink(inside.right() - 8, inside.top(), inside.right(), inside.top() + band), 0);
  EXPECT_GT(ink(inside.left(), inside.top(), inside.left() + 8, inside.top() + band), 0);
  EXPECT_EQ(ink(inside.right(), box.top(), box.right() + 30, box.top() + band + 3), 0);
  EXPECT_EQ(ink(box.left() - 30, box.top(), inside.left(), box.top() + band + 3), 0);
  // Nothing of it below the inset, where the next cell's line is.
  EXPECT_EQ(ink(box.left(), box.top() - 4, box.right(), inside.top()), 0);
}

TEST_F(ProcessDrawing, AControlDragShowsWhereItWouldConnect) {
  ASSERT_TRUE(e.dropStep(step("BoxBlur", "Blur"), 1, 4));
  QTest::mousePress(e.view, Qt::LeftButton, Qt::ControlModifier, e.cell(1, 4));
  QTest::mouseMove(e.view, e.cell(2, 4));
  QTest::mouseMove(e.view, e.lower(3, 3));  // an empty cell: shown as a first input whatever the half
  render();
  const QRectF from = cell(1, 4, 3), to = cell(3, 3, 3);
  EXPECT_TRUE(near(to.center().x(), to.top(), darkShadow));
  EXPECT_TRUE(near(to.right(), to.center().y(), darkShadow));
  EXPECT_TRUE(near(from.left(), from.center().y(), highlight));
  EXPECT_TRUE(near(150, from.center().y(), text));  // across from the origin, then down
  EXPECT_TRUE(near(to.center().x(), from.center().y() - 20, text));
  QTest::mouseRelease(e.view, Qt::LeftButton, Qt::ControlModifier, e.lower(3, 3));
  render();
  EXPECT_EQ(count(0, 0, 310, 350, darkShadow) + count(0, 0, 310, 350, highlight), 0);
  EXPECT_FALSE(near(150, from.center().y(), text));
}

}  // namespace

namespace {

// The module's exported arrow procedures, drawn into a small image: a line
// with a head at its end, turned to the line and as big as 1.5 line widths
// make the polygon (0, 0), (-7, 2), (-6, 0), (-7, -2).
TEST(ProcessArrows, TheExportedArrowsEndInAHeadAlongTheirLine) {
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(QPen(Qt::black, 2));
  QPainterPath path;
  path.moveTo(5, 20);
  process::PSArrowLineto(p, path, 50, 20);  // to the right
  EXPECT_EQ(path.elementCount(), 0);
  path.moveTo(10, 5);
  process::PSArrowRLineto(p, path, 0, 40);  // downwards, to (10, 45)
  p.end();
  const QColor black(Qt::black), white(Qt::white);
  // 15 back from the tip the head is about 4 either side of the line.
  EXPECT_EQ(image.pixelColor(35, 17), black);
  EXPECT_EQ(image.pixelColor(35, 23), black);
  EXPECT_EQ(image.pixelColor(35, 14), white);
  EXPECT_EQ(image.pixelColor(22, 17), white);  // the line alone is thin
  EXPECT_EQ(image.pixelColor(20, 20), black);
  EXPECT_EQ(image.pixelColor(53, 20), white);  // nothing past the tip
  EXPECT_EQ(image.pixelColor(7, 30), black);
  EXPECT_EQ(image.pixelColor(13, 30), black);
  EXPECT_EQ(image.pixelColor(7, 12), white);
  EXPECT_EQ(image.pixelColor(10, 48), white);
}

}  // namespace
