// The shadow text view: its defaults, the cached rendering that setters
// forget and resizes keep, and where text and shadow fall for each offset
// and alignment (a red title over a blue shadow, measured in the image).
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "app/shell/HVShadowTextView.h"

namespace {

// The box of the pixels that are mostly of one colour channel and opaque.
QRect boxOf(const QImage& image, bool red) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int own = red ? qRed(p) : qBlue(p), other = red ? qBlue(p) : qRed(p);
      if (qAlpha(p) > 160 && own > 160 && other < 60) box |= QRect(x, y, 1, 1);
    }
  return box;
}

struct Shadow : ::testing::Test {
  void SetUp() override {
    view.resize(120, 40);
    view.setTitle(QStringLiteral("IH"));
    view.setTitleColor(Qt::red);
    view.setShadowColor(Qt::blue);
    QFont font = view.font();
    font.setPointSize(18);
    view.setFont(font);
  }
  HVShadowTextView view;
};

TEST(ShadowTextDefaults, WhiteOverBlackNaturalAlignmentOnePointRightAndDown) {
  HVShadowTextView view;
  EXPECT_EQ(view.titleColor(), QColor(Qt::white));
  EXPECT_EQ(view.shadowColor(), QColor(Qt::black));
  EXPECT_EQ(view.alignment(), 4);
  EXPECT_EQ(view.offsetX(), 1.0);
  EXPECT_EQ(view.offsetY(), -1.0);
  EXPECT_TRUE(view.font().bold());
  EXPECT_EQ(view.font().pointSizeF(), 14.0);
  EXPECT_FALSE(view.imageIsValid());
  EXPECT_FALSE(view.autoFillBackground());
}

TEST_F(Shadow, SettersForgetTheImageAndAResizeKeepsIt) {
  const QImage first = view.image();
  ASSERT_TRUE(view.imageIsValid());
  EXPECT_EQ(first.size(), QSize(120, 40));  // four times drawn, four times reduced
  view.resize(200, 60);
  EXPECT_TRUE(view.imageIsValid());
  EXPECT_EQ(view.image().size(), QSize(120, 40));
  struct Setter {
    const char* name;
    std::function<void()> set;
  } setters[] = {{"title", [&] { view.setTitle("HI"); }},
                 {"font", [&] { view.setFont(view.font()); }},
                 {"title colour", [&] { view.setTitleColor(Qt::green); }},
                 {"shadow colour", [&] { view.setShadowColor(Qt::gray); }},
                 {"alignment", [&] { view.setAlignment(0); }},
                 {"offset", [&] { view.setOffset(2, -2); }}};
  for (const Setter& s : setters) {
    SCOPED_TRACE(s.name);
    (void)view.image();
    s.set();
    EXPECT_FALSE(view.imageIsValid());
  }
  EXPECT_EQ(view.image().size(), QSize(200, 60));
}

TEST_F(Shadow, TheShadowFallsByTheOffsetAndTheTextKeepsRoomForIt) {
  view.setAlignment(0);
  view.setOffset(5, -5);
  const QImage down = view.image();
  const QRect title = boxOf(down, true), shadow = boxOf(down, false);
  ASSERT_FALSE(title.isEmpty());
  ASSERT_FALSE(shadow.isEmpty());
  // Five right and five down (the text covers the shadow's top left).
  EXPECT_NEAR(shadow.right() - title.right(), 5, 1);
  EXPECT_NEAR(shadow.bottom() - title.bottom(), 5, 1);

  // With the shadow up and left the text moves right and down by as much:
  // left-aligned text starts one point plus the shadow's room from the edge.
  view.setOffset(-5, 5);
  const QImage up = view.image();
  const QRect moved = boxOf(up, true), above = boxOf(up, false);
  EXPECT_NEAR(moved.left() - title.left(), 5, 1);
  EXPECT_NEAR(moved.bottom() - title.bottom(), 5, 1);
  EXPECT_NEAR(title.left() - above.left(), 0, 1);

  // Right alignment: the shadow's right edge keeps about a point from the edge.
  view.setAlignment(1);
  view.setOffset(5, -5);
  const QRect right = boxOf(view.image(), false);
  EXPECT_GE(right.right(), 120 - 5);
  EXPECT_LE(right.right(), 120 - 1);

  // Centred (and the natural alignment): the text's middle is the view's.
  for (int align : {2, 4}) {
    view.setAlignment(align);
    view.setOffset(0, 0);
    const QRect centred = boxOf(view.image(), true);
    EXPECT_NEAR(centred.center().x(), 60, 3) << align;
  }
}

TEST_F(Shadow, AnEmptyTitleIsFullyTransparent) {
  view.setTitle(QString());
  const QImage image = view.image();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
}

}  // namespace
