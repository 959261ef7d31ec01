// The histogram pane: statistics of a channel against a direct count, the
// channel items each kind of layer offers, the rendered bars and grid, the
// remembered cumulative choice, and its layout.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <vector>

#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "kit/HVDefaults.h"
#include "raster/OBitmap.h"
#include "ui/inspectors/HistogramInspector.h"
#include "ui/inspectors/HistogramView.h"
#include "InspectorFixtures.h"

namespace {

// Checks the histogram at two levels: a bare view that is given hand-made counts, and the whole
// pane working on small bitmaps with known pixels. In the pane tests show() wraps a bitmap in a
// layer, makes it the document's main layer and updates the pane, choose() picks a channel, and
// the results are read back as the text of the fields. The view keeps its statistics as levels
// divided by 255, while the fields show them as whole percentages.
TEST(HistogramStatistics, LowestHighestModeAndMeanOfTheCounts) {
  // Without counts the minimum stays at 255, above the maximum of 0, and the mean is 0. In the
  // third row levels 10 and 200 tie with two each, so the mode is 10, and the mean is 450 / 5 =
  // 90.
  const struct { std::vector<std::pair<int, int>> counts; double min, max, mode, mean; } cases[] = {
      {{}, 255, 0, 0, 0},
      {{{128, 7}}, 128, 128, 128, 128},
      {{{10, 2}, {200, 2}, {30, 1}}, 10, 200, 10, (20 + 400 + 30) / 5.0},  // equal counts: the lowest level
      {{{0, 1}, {255, 3}}, 0, 255, 255, (0 + 765) / 4.0}};
  HistogramView view;
  for (const auto& c : cases) {
    int counts[256] = {};
    for (auto [level, n] : c.counts) counts[level] = n;
    view.evaluateParameters(counts);
    EXPECT_DOUBLE_EQ(view.minimum(), c.min / 255.0);
    EXPECT_DOUBLE_EQ(view.maximum(), c.max / 255.0);
    EXPECT_DOUBLE_EQ(view.mode(), c.mode / 255.0);
    EXPECT_NEAR(view.mean(), c.mean / 255.0, 1e-12);
  }
}

// A bitmap from rows of pixels given top row first.
std::shared_ptr<OBitmap> rgbBitmap(const std::vector<RGBAPixel>& pixels, bool alpha) {
  // One row high and as wide as the list is long, with a fourth sample per pixel only if there is
  // alpha.
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, static_cast<int>(pixels.size()), 1, 8, alpha ? 4 : 3,
                                                     alpha, false, NSDeviceRGBColorSpace);
  b->putRGBAPixel(pixels.data(), 0, 0, static_cast<int>(pixels.size()));
  return b;
}

std::shared_ptr<OBitmap> spaceBitmap(const std::string& space, int spp, bool alpha, uint8_t level) {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 6, 4, 8, spp, alpha, false, space);
  // All three components are equal, so the pixels are a neutral grey of this level; alpha is full
  // in both rows.
  std::vector<RGBAPixel> row(6, RGBAPixel{level, level, level, 255});
  std::vector<CMYKAPixel> inks(6, CMYKAPixel{level, level, level, level, 255});
  for (int y = 0; y < 4; ++y) {
    if (space == NSDeviceCMYKColorSpace) b->putCMYKAPixel(inks.data(), 0, y, 6);
    else b->putRGBAPixel(row.data(), 0, y, 6);
  }
  return b;
}

class HistogramPane : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    // The base class comes first, because the pane looks at the active document as soon as it is
    // activated. TearDown goes the other way round, so the pane is inactive before the document
    // goes.
    ActiveDocument::SetUp();
    pane.box()->show();
    pane.activate();
  }
  void TearDown() override {
    pane.deactivate();
    pane.box()->hide();
    ActiveDocument::TearDown();
  }
  void show(std::shared_ptr<OBitmap> bitmap) {
    auto layer = Layer::initWithBitmap(std::move(bitmap), document.get());
    document->addLayer(layer);
    view->setToProcessLayer(layer);
    pane.update();
  }
  void choose(int index) {
    pane.channelPopup()->setCurrentIndex(index);
    // Qt emits activated only when the user picks an item, not when setCurrentIndex is called, so
    // the signal is sent by hand.
    emit pane.channelPopup()->activated(index);
  }
  QString field(int i) const { return pane.field(i)->text(); }
  HistogramInspector pane;
};

TEST_F(HistogramPane, StatisticsOfAChannelMatchADirectCount) {
  show(rgbBitmap({{10, 128, 0, 255}, {10, 128, 0, 255}, {200, 128, 0, 255}, {255, 128, 0, 255}}, false));
  choose(1);  // red
  // Percentages are cut, not rounded: 10 / 255 is 3.9 and shows as 3, and the mean, 475 / 4 =
  // 118.75, gives 46.6 and shows as 46.
  EXPECT_EQ(field(0), "3");   // 10 / 255
  EXPECT_EQ(field(1), "100");
  EXPECT_EQ(field(2), "3");
  EXPECT_EQ(field(3), "46");  // 118.75 / 255
  EXPECT_EQ(field(4), "3");   // colours
  choose(0);  // the colour channels together: 12 samples
  EXPECT_EQ(field(0), "0");
  // Levels 0 and 128 both occur four times, and a tie goes to the lower one.
  EXPECT_EQ(field(2), "0");   // four blue zeros
  // The blue zeros add nothing to the sum but count among the samples: 987 / 12 = 82.25, which
  // shows as 32.
  EXPECT_EQ(field(3), QString::number(int((10 + 10 + 200 + 255 + 4 * 128) / 12.0 / 255 * 100)));
}

TEST_F(HistogramPane, ChannelItemsFollowTheLayersColourSpace) {
  const struct { const char* name; std::string space; int spp; bool alpha; QStringList items; } cases[] = {
      {"rgb with alpha", NSDeviceRGBColorSpace, 4, true, {"Channels", "Red", "Green", "Blue", "Alpha"}},
      {"cmyk", NSDeviceCMYKColorSpace, 4, false, {"Channels", "Cyan", "Magenta", "Yellow", "Black"}},
      {"grey with alpha", NSCalibratedWhiteColorSpace, 2, true, {"Channels", "Alpha"}},
      {"grey", NSCalibratedWhiteColorSpace, 1, false, {"Channels"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass adds another layer and makes it the main one, so the pane has to change its items
    // while it stays open.
    show(spaceBitmap(c.space, c.spp, c.alpha, 128));
    QStringList items;
    for (int i = 0; i < pane.channelPopup()->count(); ++i) items << pane.channelPopup()->itemText(i);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(pane.channelPopup()->isEnabled(), c.items.size() > 1);
  }
  // Alpha of an RGB layer, then a grey layer of two items: back to the first.
  show(spaceBitmap(NSDeviceRGBColorSpace, 4, true, 128));
  choose(4);
  // The channel is one less than the item for an RGB layer: item 4 is channel 3, and the first
  // item, all channels together, is -1.
  EXPECT_EQ(pane.histView()->channel(), 3);
  show(spaceBitmap(NSCalibratedWhiteColorSpace, 2, true, 128));
  EXPECT_EQ(pane.channelPopup()->currentIndex(), 0);
  EXPECT_EQ(pane.histView()->channel(), -1);
  choose(1);
  // Alpha is channel 3 for a grey layer too, although it is the second item there, so the item's
  // index alone does not give the channel.
  EXPECT_EQ(pane.histView()->channel(), 3);
}

TEST_F(HistogramPane, AUniformGreyShowsOneFullBarAndTheGrid) {
  show(spaceBitmap(NSCalibratedWhiteColorSpace, 1, false, 128));
  EXPECT_EQ(field(0), "50");
  EXPECT_EQ(field(1), "50");
  EXPECT_EQ(field(2), "50");
  EXPECT_EQ(field(3), "50");
  EXPECT_EQ(field(4), "1");
  HistogramView view;
  view.resize(200, 100);
  int counts[5][256] = {};
  view.setHistogram(counts, NSDeviceRGBColorSpace);
  // A copy, so that it keeps the empty picture when the view draws again below; the later picture
  // is only a reference.
  const QImage ground = view.picture();  // background and grid only
  // The only count there is, so its bar reaches the full height and can be tested in the top,
  // middle and bottom rows.
  counts[1][64] = 24;
  view.setHistogram(counts, NSDeviceRGBColorSpace);
  view.setChannel(1);  // green: the bars darken red and blue to an eighth
  const QImage& picture = view.picture();
  ASSERT_EQ(picture.size(), QSize(200, 100));
  const int barColumn = 50;  // the only column that maps to level 64
  // Columns map to levels by whole-number division: 50 * 255 / 199 is 64, while column 49 gives 62
  // and column 51 gives 65. The next column therefore shows the bare ground.
  ASSERT_EQ(barColumn * 255 / 199, 64);
  for (int y : {0, 50, 99}) {
    const QColor bar = picture.pixelColor(barColumn, y), under = ground.pixelColor(barColumn, y);
    EXPECT_EQ(bar.red(), under.red() >> 3) << y;
    EXPECT_EQ(bar.green(), under.green()) << y;
    EXPECT_EQ(bar.blue(), under.blue() >> 3) << y;
    EXPECT_EQ(picture.pixelColor(barColumn + 1, y), ground.pixelColor(barColumn + 1, y)) << y;
  }
  // Vertical grid lines every tenth of the width; none across in the plain picture.
  for (int x = 1; x < 200; ++x) {
    // A grid line shows as a drop below three quarters of the red to its left. At a width of 200
    // that happens at 20, 40 and so on; the column after a line is lighter again and does not
    // count.
    const bool darker = ground.pixelColor(x, 10).red() < ground.pixelColor(x - 1, 10).red() * 3 / 4;
    EXPECT_EQ(darker, x % 20 == 0) << x;
  }
  EXPECT_GE(ground.pixelColor(30, 50).red(), ground.pixelColor(30, 51).red() - 1);
}

TEST_F(HistogramPane, TheCumulativeChoiceIsStoredAtOnce) {
  HVInitDefaults();  // as the launch does
  show(spaceBitmap(NSDeviceRGBColorSpace, 3, false, 40));
  QTest::mouseClick(pane.cumulativeCell(0), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_TRUE(pane.histView()->isCumulative());
  {
    // Neither registered nor activated: the constructor alone has to pick up the stored choice.
    // The block ends this pane before the choice is changed back.
    HistogramInspector fresh;  // a new pane starts from the stored choice
    EXPECT_TRUE(fresh.cumulativeCell(0)->isChecked());
    EXPECT_TRUE(fresh.histView()->isCumulative());
  }
  QTest::mouseClick(pane.cumulativeCell(1), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_FALSE(pane.histView()->isCumulative());
  HistogramInspector fresh;
  EXPECT_TRUE(fresh.cumulativeCell(1)->isChecked());
  // Takes the defaults away again, so the stored choice does not reach later tests.
  HVSetDefaults(nullptr);
}

TEST_F(HistogramPane, WithoutALayerTheFieldsShowQuestionMarks) {
  // Stands for having no active document; the pane notices at its next update.
  env.context = nullptr;
  pane.update();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(field(i), "?");
  EXPECT_FALSE(pane.channelPopup()->isEnabled());
  EXPECT_FALSE(pane.cumulativeCell(0)->isEnabled());
}

TEST_F(HistogramPane, LayoutFitsThePaneWidth) {
  QApplication::processEvents();
  EXPECT_LE(pane.box()->minimumSizeHint().width(), 260);
  const QRect histogram = pane.histView()->geometry(), popup = pane.channelPopup()->geometry();
  EXPECT_TRUE(pane.box()->rect().contains(histogram));
  EXPECT_LE(popup.bottom(), histogram.top());
  // mapTo brings positions into the box's coordinates, whichever container holds the widget, so
  // that they can be compared.
  EXPECT_LE(histogram.bottom(), pane.cumulativeCell(0)->mapTo(pane.box(), QPoint(0, 0)).y());
  EXPECT_LE(pane.cumulativeCell(0)->mapTo(pane.box(), QPoint(0, 0)).y(), pane.field(0)->mapTo(pane.box(), QPoint(0, 0)).y());
  EXPECT_GE(pane.field(3)->width(), 40);
}

}  // namespace
