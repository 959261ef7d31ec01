/*
 * Sends an HVColorSpreadView synthetic mouse and drag events, then checks its spread, the shared
 * colour panel and rendered pixels. The fixture fixes the view's size, so expected positions
 * follow from x = 200 l. Drop tests pack a colour into mime data, enter, hover, drop and count the
 * stops; mouse tests press on or beside a swatch and tell a click from a drag by how far the
 * pointer moves. Each test gets a fresh view, but the colour panel is shared, so tests that read
 * it set it first.
 */
#include "engine/modules/HVColorSpreadView.h"
#include "kit/ColorDragging.h"

#include "engineviews/ViewEvents.h"
#include "platform/SharedColorPanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <gtest/gtest.h>

#include <cmath>

using namespace viewevents;

namespace {

// 201 pixels wide, so location l lies at x = 200 l; 60 high: ruler rows 0..5,
// band rows 6..41, swatch strip rows 42..59 with the swatches at rows 45..56.
constexpr int kWidth = 201, kHeight = 60;
constexpr int kBandTop = 6, kBandBottom = 41, kSwatchTop = 45;

class ColorSpreadViewTest : public ::testing::Test {
 protected:
  ColorSpreadViewTest() { view.resize(kWidth, kHeight); }

  // The caller owns the data and must keep it alive through enter, move and drop, which take it by
  // reference.
  std::unique_ptr<QMimeData> colorData(const Color& c) {
    auto data = std::make_unique<QMimeData>();
    writeColorToMimeData(*data, c);
    return data;
  }
  // A spread of the given stops, shown in the view.
  void show(std::initializer_list<std::pair<Color, double>> stops, bool interpolate = true) {
    auto spread = std::make_shared<HVColorSpread>();
    // A new spread already holds a black and a white stop. They go first, so that indices follow
    // the order of the list.
    spread->clear();
    for (auto& [c, l] : stops) spread->addColor(c, l);
    spread->setInterpolate(interpolate);
    view.setColorSpread(spread);
  }

  HVColorSpreadView view;
};

QRgb rgb8(double r, double g, double b) { return QColor::fromRgbF(r, g, b).rgb(); }

// Lets each channel be one step off, as rounding to 8 bits may differ: 0.5 is 127.5 and can come
// out as 127 or 128. Alpha is not compared.
void expectNear(QRgb actual, QRgb expected, const char* what) {
  EXPECT_LE(std::abs(qRed(actual) - qRed(expected)), 1) << what;
  EXPECT_LE(std::abs(qGreen(actual) - qGreen(expected)), 1) << what;
  EXPECT_LE(std::abs(qBlue(actual) - qBlue(expected)), 1) << what;
}

TEST_F(ColorSpreadViewTest, StartsWithBlackToWhiteAndKeepsASpreadAlways) {
  auto spread = view.colorSpread();
  ASSERT_TRUE(spread);
  ASSERT_EQ(spread->count(), 2);
  EXPECT_EQ(spread->colorAtIndex(0), Color::blackColor());
  EXPECT_EQ(spread->colorAtIndex(1), Color::whiteColor());
  EXPECT_DOUBLE_EQ(spread->locationAtIndex(1), 1.0);
  // Null is ignored and the view keeps the object it had. A real spread is held by pointer, not
  // copied.
  view.setColorSpread(nullptr);
  EXPECT_EQ(view.colorSpread(), spread);
  auto other = std::make_shared<HVColorSpread>();
  view.setColorSpread(other);
  EXPECT_EQ(view.colorSpread(), other);
}

TEST_F(ColorSpreadViewTest, InterpolationFollowsTheSenderAndClearRemovesStops) {
  QCheckBox box;
  box.setChecked(false);
  view.setInterpolationFrom(&box);
  EXPECT_FALSE(view.colorSpread()->interpolate());
  // With no sender there is no state to read; interpolation must stay off here.
  view.setInterpolationFrom(nullptr);
  EXPECT_FALSE(view.colorSpread()->interpolate());
  box.setChecked(true);
  view.setInterpolationFrom(&box);
  EXPECT_TRUE(view.colorSpread()->interpolate());
  view.clear();
  EXPECT_EQ(view.colorSpread()->count(), 0);
}

TEST_F(ColorSpreadViewTest, DroppedColourBecomesAStopAtThePointer) {
  const Color red = Color::calibratedRGB(1, 0, 0, 1);
  auto data = colorData(red);
  const DropAnswer enter = dragEnter(view, {50, 20}, *data);
  EXPECT_TRUE(enter.accepted);
  EXPECT_EQ(enter.action, Qt::CopyAction);
  const DropAnswer hover = dragMove(view, {50, 20}, *data);
  EXPECT_TRUE(hover.accepted);
  EXPECT_EQ(hover.action, Qt::CopyAction);
  EXPECT_TRUE(drop(view, {50, 20}, *data).accepted);
  auto spread = view.colorSpread();
  ASSERT_EQ(spread->count(), 3);
  // 50 / 200 = 0.25. The stop is appended at index 2 although it lies between the stops at 0 and
  // 1: indices do not follow location.
  EXPECT_DOUBLE_EQ(spread->locationAtIndex(2), 0.25);
  const Color got = *spread->colorAtIndex(2);
  EXPECT_NEAR(got.redComponent(), 1.0, 1e-4);
  EXPECT_NEAR(got.greenComponent(), 0.0, 1e-4);
}

TEST_F(ColorSpreadViewTest, DropsOnAStopAreRefused) {
  // The default stops lie at x = 0 and x = 200; within 0.95 pixels counts as on them.
  struct Case {
    double x;
    bool taken;
  };
  // The positions 1.0 and 198.9 are 1 and 1.1 pixels from a stop, just beyond the limit.
  const Case cases[] = {{0.0, false}, {0.9, false}, {199.1, false}, {200.0, false}, {1.0, true}, {198.9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Each case starts again from the two default stops, or a stop added by one case would upset
    // the next count.
    view.setColorSpread(std::make_shared<HVColorSpread>());
    auto data = colorData(Color::calibratedRGB(0, 1, 0, 1));
    // Hover events carry whole pixels only; a drop follows a hover.
    const DropAnswer enter = dragEnter(view, {std::round(c.x), 20}, *data);
    const DropAnswer hover = dragMove(view, {std::round(c.x), 20}, *data);
    // Entering is accepted even over a stop, with the ignore action: Qt sends no move events after
    // a refused enter, so the drag could not go on to a free place.
    EXPECT_TRUE(enter.accepted);
    // A fractional case cannot be judged by its hover: 0.9 is rounded to 1, a free place, while
    // the drop at 0.9 is refused.
    if (c.x == std::round(c.x)) {
      EXPECT_EQ(enter.action, c.taken ? Qt::CopyAction : Qt::IgnoreAction);
      EXPECT_EQ(hover.accepted, c.taken);
    }
    EXPECT_EQ(drop(view, {c.x, 20}, *data).accepted, c.taken);
    EXPECT_EQ(view.colorSpread()->count(), c.taken ? 3 : 2);
  }
}

TEST_F(ColorSpreadViewTest, DragsWithoutAColourOrWithoutCopyAreNotTaken) {
  QMimeData text;
  text.setText("red");
  EXPECT_FALSE(dragEnter(view, {50, 20}, text).accepted);
  EXPECT_FALSE(drop(view, {50, 20}, text).accepted);
  auto data = colorData(Color::calibratedRGB(1, 0, 0, 1));
  // A source offering only a move is turned away, even though it carries a colour.
  EXPECT_FALSE(dragEnter(view, {50, 20}, *data, Qt::MoveAction).accepted);
  EXPECT_FALSE(dragMove(view, {50, 20}, *data, Qt::MoveAction).accepted);
  EXPECT_EQ(view.colorSpread()->count(), 2);
}

TEST_F(ColorSpreadViewTest, ColoursKeepTheirSpaceThroughADrag) {
  const Color ink = Color::deviceCMYK(0.5f, 0.25f, 0, 0.5f, 1);
  auto data = colorData(ink);
  const std::optional<Color> back = colorFromMimeData(data.get());
  ASSERT_TRUE(back);
  // The colour must come back as CMYK, not converted to RGB on the way.
  EXPECT_EQ(back->space(), Color::Space::DeviceCMYK);
  EXPECT_NEAR(back->cyanComponent(), 0.5, 1e-4);
  EXPECT_NEAR(back->blackComponent(), 0.5, 1e-4);
  EXPECT_FALSE(colorFromMimeData(nullptr));
}

TEST_F(ColorSpreadViewTest, ClickOnASwatchShowsItsColourInThePanel) {
  const Color blue = Color::calibratedRGB(0, 0, 1, 1);
  show({{Color::blackColor(), 0.0}, {blue, 0.5}});
  const Color before = Color::calibratedRGB(1, 1, 0, 1);
  SharedColorPanel::setColor(before);
  // The swatch of the stop at 0.5 covers x 94..105, y 45..56.
  press(view, {96, 50});
  release(view, {96, 50});
  EXPECT_EQ(SharedColorPanel::color(), blue);
  EXPECT_EQ(view.colorSpread()->count(), 2);
}

TEST_F(ColorSpreadViewTest, ClickBesideASwatchDoesNothing) {
  show({{Color::blackColor(), 0.0}, {Color::calibratedRGB(0, 0, 1, 1), 0.5}});
  const Color before = Color::calibratedRGB(1, 1, 0, 1);
  // Two points lie left and right of the swatch (106 is the first column outside), one in the
  // strip above it and one in the band.
  for (QPointF p : {QPointF(92, 50), QPointF(106, 50), QPointF(100, 43), QPointF(100, 30)}) {
    // Folds the point into one number for the failure message: (92, 50) prints as 92050.
    SCOPED_TRACE(p.x() * 1000 + p.y());
    SharedColorPanel::setColor(before);
    press(view, p);
    // From x 92 this ends at 102, on the swatch: what counts is where the press began.
    move(view, p + QPointF(10, 0));
    release(view, p + QPointF(10, 0));
    EXPECT_EQ(SharedColorPanel::color(), before);
    EXPECT_EQ(view.colorSpread()->count(), 2);
  }
}

TEST_F(ColorSpreadViewTest, DraggingASwatchAwayRemovesItsStop) {
  const Color blue = Color::calibratedRGB(0, 0, 1, 1);
  show({{Color::blackColor(), 0.0}, {blue, 0.5}, {Color::whiteColor(), 1.0}});
  press(view, {100, 50});
  // The offset (2, 2) has a Manhattan length of 4 and still must not start a drag; three pixels
  // straight up must.
  move(view, {102, 52});  // under the drag distance: still a click
  EXPECT_EQ(view.colorSpread()->count(), 3);
  move(view, {100, 47});  // three pixels up: a drag
  // The stop is gone as soon as the drag starts; the release changes nothing more.
  auto spread = view.colorSpread();
  ASSERT_EQ(spread->count(), 2);
  EXPECT_DOUBLE_EQ(spread->locationAtIndex(0), 0.0);
  EXPECT_DOUBLE_EQ(spread->locationAtIndex(1), 1.0);
  release(view, {100, 47});
  EXPECT_EQ(spread->count(), 2);
}

// -- Drawing

TEST_F(ColorSpreadViewTest, DrawsRulerBandAndSwatches) {
  show({{Color::blackColor(), 0.0}, {Color::calibratedRGB(1, 0, 0, 1), 0.5}, {Color::whiteColor(), 1.0}});
  const QImage image = rendered(view);
  const QRgb control = view.palette().color(QPalette::Button).rgb();
  const QRgb shadow = view.palette().color(QPalette::Dark).rgb();
  // If both palette colours were equal, ticks could not be told from the background.
  ASSERT_NE(control, shadow);
  // Ticks at the locations 0, 0.1, 0.5, 0.9 and 1. They reach row 3 and end above row 5; x = 10,
  // location 0.05, has none.
  for (int x : {0, 20, 100, 180, 200}) {
    EXPECT_EQ(image.pixel(x, 0), shadow) << x;
    EXPECT_EQ(image.pixel(x, 3), shadow) << x;
    EXPECT_EQ(image.pixel(x, 5), control) << x;
  }
  EXPECT_EQ(image.pixel(10, 0), control);
  // The band blends black to red to white.
  expectNear(image.pixel(0, kBandTop), rgb8(0, 0, 0), "left end");
  // Location 0.25 is halfway from black at 0 to red at 0.5.
  expectNear(image.pixel(50, kBandBottom), rgb8(0.5, 0, 0), "quarter");
  expectNear(image.pixel(100, kBandTop + 10), rgb8(1, 0, 0), "middle");
  expectNear(image.pixel(200, kBandBottom), rgb8(1, 1, 1), "right end");
  EXPECT_EQ(image.pixel(100, kBandTop - 1), control);
  EXPECT_EQ(image.pixel(100, kBandBottom + 1), control);
  // The swatch of the stop at 0.5: a black frame at x 94..105 around red.
  EXPECT_EQ(image.pixel(94, kSwatchTop), qRgb(0, 0, 0));
  // The last corner of the 12 by 12 frame: 94 + 11 = 105 and 45 + 11 = 56. The fill starts one
  // pixel inside.
  EXPECT_EQ(image.pixel(105, kSwatchTop + 11), qRgb(0, 0, 0));
  expectNear(image.pixel(95, kSwatchTop + 1), rgb8(1, 0, 0), "swatch");
  expectNear(image.pixel(104, kSwatchTop + 10), rgb8(1, 0, 0), "swatch corner");
  EXPECT_EQ(image.pixel(93, kSwatchTop + 5), control);
  EXPECT_EQ(image.pixel(106, kSwatchTop + 5), control);
}

TEST_F(ColorSpreadViewTest, TranslucentColourSplitsTheBandDiagonally) {
  // One half-transparent red stop: the colour is the same all along.
  show({{Color::calibratedRGB(1, 0, 0, 0.5f), 0.5}});
  const QImage image = rendered(view);
  // Alpha 0.5 mixes red equally with what lies behind: black gives (0.5, 0, 0), white (1, 0.5,
  // 0.5).
  const QRgb overBlack = rgb8(0.5, 0, 0), overWhite = rgb8(1, 0.5, 0.5);
  // H = 41 - 6 + 1 = 36. Column x has floor((H - 1) x / 201) + 1 pixels over black, counted from
  // the bottom.
  const int H = kBandBottom - kBandTop + 1;
  // Leftmost column: only its bottom pixel over black.
  expectNear(image.pixel(0, kBandBottom), overBlack, "left bottom");
  expectNear(image.pixel(0, kBandBottom - 1), overWhite, "left above bottom");
  expectNear(image.pixel(0, kBandTop), overWhite, "left top");
  // Rightmost column: floor((H - 1) * 200 / 201) + 1 = H - 1 pixels over black.
  const int h = static_cast<int>(std::floor(double(H - 1) * 200 / kWidth)) + 1;
  ASSERT_EQ(h, H - 1);
  expectNear(image.pixel(200, kBandTop), overWhite, "right top");
  expectNear(image.pixel(200, kBandTop + 1), overBlack, "right below top");
  expectNear(image.pixel(200, kBandBottom), overBlack, "right bottom");
  // Halfway along, about half the column each.
  const int hMid = static_cast<int>(std::floor(double(H - 1) * 100 / kWidth)) + 1;
  // hMid = floor(35 * 100 / 201) + 1 = 18, so rows 24..41 are over black and row 23 is over white.
  expectNear(image.pixel(100, kBandBottom - hMid + 1), overBlack, "middle split below");
  expectNear(image.pixel(100, kBandBottom - hMid), overWhite, "middle split above");
}

TEST_F(ColorSpreadViewTest, HoverShowsFeedbackUntilTheDragLeaves) {
  auto data = colorData(Color::calibratedRGB(1, 0, 0, 1));
  const QRgb black = qRgb(0, 0, 0);
  // Column 60 of the band is grey without feedback.
  EXPECT_NE(rendered(view).pixel(60, 30), black);
  dragEnter(view, {60, 30}, *data);
  dragMove(view, {60, 30}, *data);
  QImage image = rendered(view);
  // The marker line runs through the ruler and the swatch strip too, not just the band.
  for (int y : {0, 30, kHeight - 1}) EXPECT_EQ(image.pixel(60, y), black) << y;
  // The label sits right of the pointer in the left half: its box starts at x 64.
  EXPECT_EQ(image.pixel(64, 1), black);
  dragLeave(view);
  EXPECT_NE(rendered(view).pixel(60, 30), black);

  // In the right half the label moves to the left of the pointer.
  dragEnter(view, {150, 30}, *data);
  image = rendered(view);
  EXPECT_EQ(image.pixel(145, 1), black);
  // Here the label box would start if it were still right of the pointer: 150 + 4, as 60 + 4 = 64
  // above.
  EXPECT_EQ(image.pixel(154, 3), view.palette().color(QPalette::Button).rgb());
  drop(view, {150, 30}, *data);
  // A drop must end the feedback just as a leave does; the column then shows the dropped red.
  EXPECT_NE(rendered(view).pixel(150, 30), black);
}

}  // namespace
