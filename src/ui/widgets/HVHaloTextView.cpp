/*
 * Draws a line of text with a soft glow and caches the picture. The text is painted at four times
 * the size and averaged down; then its alpha is spread outwards by a round cone of weights and the
 * glow is laid behind the text. The setters only mark the picture stale; the next request for it,
 * as from painting, rebuilds it.
 */
#include "ui/widgets/HVHaloTextView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

HVHaloTextView::HVHaloTextView(QWidget* parent) : QWidget(parent), title_("Halo") {
  font_ = QFont();
  font_.setBold(true);
  font_.setPointSizeF(14.0);
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
}

void HVHaloTextView::setFont(const QFont& font) {
  font_ = font;
  imageIsValid_ = false;
}
void HVHaloTextView::setTitle(const QString& title) {
  title_ = title;
  imageIsValid_ = false;
}
void HVHaloTextView::setTitleColor(const QColor& color) {
  titleColor_ = color;
  imageIsValid_ = false;
}
void HVHaloTextView::setHaloColor(const QColor& color) {
  haloColor_ = color;
  imageIsValid_ = false;
}
void HVHaloTextView::setAlignment(int align) {
  align_ = align;
  imageIsValid_ = false;
}
void HVHaloTextView::setHaloRatio(double ratio) {
  halo_ = ratio;
  imageIsValid_ = false;
}

const QImage& HVHaloTextView::image() {
  if (!imageIsValid_) buildImage();
  return image_;
}

// A cone of amounts to subtract from alpha: 0 at the centre, rising to 255 at the rim and beyond.
// For n = 3 the side neighbours get 255 / 1.4 = 182 and the corners 255.
std::vector<uint8_t> HVHaloTextView::buildStructureElement(int n) {
  std::vector<uint8_t> element(static_cast<size_t>(n) * n);
  const double r = n == 3 ? 1.4 : n / 2.0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j) {
      const double dy = std::fabs(k + 0.5 - n / 2.0) / r;
      const double dx = std::fabs(j + 0.5 - n / 2.0) / r;
      const double t = std::sqrt(dx * dx + dy * dy);
      element[k * n + j] = t > 1 ? 255 : static_cast<uint8_t>(255 * t);
    }
  return element;
}

// Averages blocks of 4 by 4, weighting colour by alpha so that clear pixels do not darken the
// edges. Four opaque red pixels among twelve clear ones give a = 1020, red 255 and alpha 1020 >> 4
// = 63.
QImage HVHaloTextView::buildResampledImage(const QImage& given) {
  const QImage big = given.convertToFormat(QImage::Format_ARGB32);
  const int w = big.width() / 4, h = big.height() / 4;
  QImage out(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int a = 0, r = 0, g = 0, b = 0;
      for (int yy = 0; yy < 4; ++yy) {
        const auto* src = reinterpret_cast<const QRgb*>(big.constScanLine(4 * y + yy)) + 4 * x;
        for (int xx = 0; xx < 4; ++xx) {
          const int alpha = qAlpha(src[xx]);
          a += alpha;
          r += qRed(src[xx]) * alpha;
          g += qGreen(src[xx]) * alpha;
          b += qBlue(src[xx]) * alpha;
        }
      }
      row[x] = a < 1 ? qRgba(0, 0, 0, 0) : qRgba(r / a, g / a, b / a, a >> 4);
    }
  }
  return out;
}

// The side is odd, so that the square has a centre pixel, and at most 63, which bounds the n * n
// neighbours haloBitmap visits for each pixel. A ratio of 0.05 at 14 points gives 5.6, rounded to
// 6, then 7; 2 or less means no halo.
int HVHaloTextView::haloSide(double ratio, double pointSize) {
  int n = static_cast<int>(std::lround(ratio * 8 * pointSize));
  if (n <= 2) return 0;
  return n < 64 ? (n | 1) : 63;
}

QImage HVHaloTextView::haloBitmap(const QImage& given, int n, const QColor& c) {
  const QImage text = given.convertToFormat(QImage::Format_ARGB32);
  const auto element = buildStructureElement(n);
  const int h = n / 2;
  QImage out(text.size(), QImage::Format_ARGB32);
  for (int y = 0; y < text.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* own = reinterpret_cast<const QRgb*>(text.constScanLine(y));
    for (int x = 0; x < text.width(); ++x) {
      int grown = 0;
      for (int k = 0; k < n; ++k) {
        const int yy = y - h + k;
        if (yy < 0 || yy >= text.height()) continue;
        const auto* src = reinterpret_cast<const QRgb*>(text.constScanLine(yy));
        for (int j = 0; j < n; ++j) {
          const int xx = x - h + j;
          if (xx < 0 || xx >= text.width()) continue;
          // The strongest neighbour wins after its distance is taken off: an opaque pixel right
          // beside this one gives 255 - 182 = 73 when n = 3.
          grown = std::max(grown, qAlpha(src[xx]) - element[k * n + j]);
        }
      }
      const QRgb p = own[x];
      const int a = qAlpha(p);
      // The halo only fills what the text leaves open: with grown = 200 and a = 51 it gets 200 *
      // 204 / 255 = 160, and the sum t cannot pass 255.
      const int hA = grown * (255 - a) / 255;
      const int t = hA + a;
      row[x] = t > 0 ? qRgba((c.red() * hA + qRed(p) * a) / t, (c.green() * hA + qGreen(p) * a) / t,
                             (c.blue() * hA + qBlue(p) * a) / t, t)
                     : p;
    }
  }
  return out;
}

QImage HVHaloTextView::renderReduced(QSize size, const QFont& font,
                                     const std::function<void(QPainter&, const QFontMetricsF&)>& draw) {
  QImage big(size * 4, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  {
    // The enclosing block ends the painter before the picture is read.
    QPainter painter(&big);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(4, 4);
    painter.setFont(font);
    draw(painter, QFontMetricsF(font));
  }
  return buildResampledImage(big);
}

void HVHaloTextView::buildImage() {
  const QSize size = this->size();
  QImage reduced = renderReduced(size, font_, [&](QPainter& painter, const QFontMetricsF& metrics) {
    const double tw = metrics.horizontalAdvance(title_);
    const double m = 0.25 + 2 * halo_ * font_.pointSizeF();
    const double d = -metrics.descent();
    // Centred unless align_ is 0 (left) or 1 (right).
    double x = (size.width() - tw) / 2;
    if (align_ == 0) x = m;
    if (align_ == 1) x = size.width() - m - tw;
    painter.setPen(titleColor_);
    // Our y runs down: the lowest descender sits m above the bottom.
    painter.drawText(QPointF(x, size.height() - (m - d)), title_);
  });
  if (const int n = haloSide(halo_, font_.pointSizeF())) reduced = haloBitmap(reduced, n, haloColor_);
  image_ = reduced;
  imageIsValid_ = true;
}

void HVHaloTextView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), image());
}
