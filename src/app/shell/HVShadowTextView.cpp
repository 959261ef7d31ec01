/*
 * Renders a title and its shadow into a cached image, and builds the panels that carry such lines.
 * Setters mark the image as stale; the next paintEvent or image() call rebuilds it through
 * buildImage, and display() forces that paint. The free functions assemble a panel:
 * makeShadowPanel creates the window with its name line, addShadowLine adds children to it,
 * styleShadowLine sets font and colours, and centreOnScreen places the result.
 */
#include "app/shell/HVShadowTextView.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "ui/widgets/HVHaloTextView.h"

HVShadowTextView::HVShadowTextView(QWidget* parent) : QWidget(parent), title_(QStringLiteral("Orvella3")) {
  font_ = QFont();
  font_.setBold(true);
  font_.setPointSizeF(14.0);
  // Lets the parent's gradient show through around the letters.
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
}

void HVShadowTextView::setFont(const QFont& font) {
  font_ = font;
  imageIsValid_ = false;
}

void HVShadowTextView::setTitle(const QString& title) {
  title_ = title;
  imageIsValid_ = false;
}

void HVShadowTextView::setTitleColor(const QColor& color) {
  titleColor_ = color;
  imageIsValid_ = false;
}

void HVShadowTextView::setShadowColor(const QColor& color) {
  shadowColor_ = color;
  imageIsValid_ = false;
}

void HVShadowTextView::setAlignment(int alignment) {
  align_ = alignment;
  imageIsValid_ = false;
}

void HVShadowTextView::setOffset(double x, double y) {
  offsetX_ = x;
  offsetY_ = y;
  imageIsValid_ = false;
}

const QImage& HVShadowTextView::image() {
  if (!imageIsValid_) buildImage();
  return image_;
}

void HVShadowTextView::display() { repaint(); }

QSize HVShadowTextView::sizeHint() const {
  const QFontMetricsF metrics(font_);
  // The shadow widens the box by the offset's size, whichever way it falls; the 2 leaves a point
  // on each side.
  return QSize(int(std::ceil(metrics.horizontalAdvance(title_) + std::fabs(offsetX_) + 2)),
               int(std::ceil(metrics.height() + std::fabs(offsetY_) + 2)));
}

void HVShadowTextView::buildImage() {
  const QSize size = this->size();
  image_ = HVHaloTextView::renderReduced(size, font_, [&](QPainter& painter, const QFontMetricsF& metrics) {
    const double tw = metrics.horizontalAdvance(title_);
    // Negative because y runs upward here: subtracting it below lifts the baseline by the descent.
    const double d = -metrics.descent();
    // Measured from the bottom, y upward: the lowest descender (and the
    // shadow below it) keeps one point from the bottom edge.
    const double y0 = 1 + std::max(0.0, -offsetY_);
    // Centred unless one of the two cases below applies, so alignments 2, 3 and 4 share this.
    double x = (size.width() - tw) / 2;
    if (align_ == 0) x = 1 + std::max(0.0, -offsetX_);
    // Width 432, text 100 and offset 1 give x = 330: the shadow then ends at 431, one point inside
    // the edge. A negative offset reserves nothing here, as that shadow falls to the left.
    if (align_ == 1) x = size.width() - std::max(0.0, offsetX_) - tw - 1;
    // With offset -1 and descent 4, y0 is 2 and the baseline 6; in a view 20 high the title is
    // drawn at y 14 and the shadow at 15, so the shadow's descender ends at 19.
    const double baseline = y0 - d;
    // Shadow first, so the title covers it where they overlap.
    painter.setPen(shadowColor_);
    painter.drawText(QPointF(x + offsetX_, size.height() - (baseline + offsetY_)), title_);
    painter.setPen(titleColor_);
    painter.drawText(QPointF(x, size.height() - baseline), title_);
  });
  imageIsValid_ = true;
}

void HVShadowTextView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), image());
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
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle, so it is
    // shrunk to stay in view.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

QWidget* makeShadowPanel(const QSize& size, Qt::WindowFlags flags) {
  auto* panel = new ShadowPanel(flags);
  panel->setFixedSize(size);
  // Owned by the panel through the parent argument, like the lines addShadowLine creates.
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
  // The setters do not repaint, so a line already on screen needs display() after this.
  line->setFont(QFont(QStringLiteral("Helvetica"), points, QFont::Bold));
  line->setTitleColor(title);
  line->setShadowColor(shadow);
}

void centreOnScreen(QWidget* window) {
  // Half the window's size is taken from the centre to get its top-left corner, so the size must
  // be set first. With no screen the window keeps its place.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}
