/*
 * Draws a title and its shadow into a transparent image, which painting reuses until a setter
 * drops it or the view's size in device pixels changes. The functions at the end build a
 * fixed-size gradient panel, add such views to it as children and place a window on the screen.
 */
#include "app/HVShadowTextView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kShadowOffset = 1;  // the shadow falls one pixel down and right

}  // namespace

HVShadowTextView::HVShadowTextView(QWidget* parent) : QWidget(parent), font_(QWidget::font()) {
  setAttribute(Qt::WA_TranslucentBackground);
}

// Hides QWidget::setFont, which is not virtual: a call through a QWidget pointer changes neither
// font_ nor the cached image.
void HVShadowTextView::setFont(const QFont& font) {
  font_ = font;
  invalidate();
}

void HVShadowTextView::setTitle(const QString& title) {
  title_ = title;
  invalidate();
}

void HVShadowTextView::setTitleColor(const QColor& color) {
  titleColor_ = color;
  invalidate();
}

void HVShadowTextView::setShadowColor(const QColor& color) {
  shadowColor_ = color;
  invalidate();
}

void HVShadowTextView::setAlignment(int alignment) {
  alignment_ = alignment;
  invalidate();
}

void HVShadowTextView::display() { repaint(); }

QSize HVShadowTextView::sizeHint() const {
  QFontMetrics metrics(font_);
  // A title 100 wide in a font 20 high gives 103 by 23: one pixel for the shadow and two to spare.
  return QSize(metrics.horizontalAdvance(title_) + kShadowOffset + 2, metrics.height() + kShadowOffset + 2);
}

QImage HVShadowTextView::renderText() const {
  const qreal scale = devicePixelRatioF();
  // A 200 by 48 view at ratio 2 gets a 400 by 96 image; with the ratio set on it, the painter
  // still works in the view's own units.
  QImage image((size() * scale), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font_);
  Qt::Alignment align = Qt::AlignVCenter;
  // A value other than 1 or 2 falls to the left.
  align |= alignment_ == 1 ? Qt::AlignRight : alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  // One pixel smaller than the view, so that the box moved for the shadow still ends inside it.
  const QRect box = rect().adjusted(0, 0, -kShadowOffset, -kShadowOffset);
  painter.setPen(shadowColor_);
  painter.drawText(box.translated(kShadowOffset, kShadowOffset), align, title_);
  painter.setPen(titleColor_);
  painter.drawText(box, align, title_);
  return image;
}

void HVShadowTextView::paintEvent(QPaintEvent*) {
  // The same rounded product sized the image, so a fractional ratio does not force a new one at
  // each paint.
  if (cache_.isNull() || cache_.size() != size() * devicePixelRatioF()) cache_ = renderText();
  QPainter(this).drawImage(0, 0, cache_);
}

namespace {

class ShadowPanel : public QWidget {
 public:
  ShadowPanel(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient fill(rect().topLeft(), rect().bottomLeft());
    fill.setColorAt(0.0, QColor(84, 110, 140));
    fill.setColorAt(1.0, QColor(32, 46, 70));
    painter.fillRect(rect(), fill);
    painter.setPen(QColor(16, 24, 36));
    // The pen draws one pixel past the rectangle's width and height, hence the smaller rectangle.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// The caller owns the panel, which has no parent; the name view is its child and goes with it.
QWidget* makeShadowPanel(const QSize& size, Qt::WindowFlags flags) {
  auto* panel = new ShadowPanel(flags);
  panel->setFixedSize(size);
  auto* name = new HVShadowTextView(panel);
  QFont big(QStringLiteral("Helvetica"), 30, QFont::Bold);
  name->setFont(big);
  name->setTitle(QStringLiteral("Orvella3"));
  name->setTitleColor(Qt::white);
  name->setShadowColor(QColor::fromRgbF(0.25, 0.1, 0.0, 1.0));
  name->setAlignment(2);
  name->setObjectName(QStringLiteral("applicationName"));
  name->setGeometry(0, 14, size.width(), 48);
  return panel;
}

HVShadowTextView* addShadowLine(QWidget* panel, const char* name, const QRect& frame) {
  auto* line = new HVShadowTextView(panel);
  line->setObjectName(QString::fromLatin1(name));
  line->setGeometry(frame);
  return line;
}

void styleShadowLine(HVShadowTextView* line, int points, const QColor& title, const QColor& shadow) {
  line->setFont(QFont(QStringLiteral("Helvetica"), points, QFont::Bold));
  line->setTitleColor(title);
  line->setShadowColor(shadow);
}

void centreOnScreen(QWidget* window) {
  // Without a screen the window stays where it is. Otherwise half its size comes off the centre:
  // centre x 960 and width 400 put the left edge at 760.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}
