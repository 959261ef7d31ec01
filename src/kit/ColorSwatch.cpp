/*
 * Paints small framed colour samples and keeps one per key string. The shared version calls the
 * painting one only for a key its map lacks, under a lock that covers both lookup and insertion.
 */
#include "kit/ColorSwatch.h"

#include <QPainter>
#include <QPainterPath>

#include <map>
#include <mutex>
#include <string>

#include "kit/HVColor.h"

QSize colorSwatchSize() { return QSize(12, 12); }

QImage colorSwatchImage(const Color& color) {
  const QSize size = colorSwatchSize();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  const QRect inner(1, 1, size.width() - 2, size.height() - 2);
  const QColor q = color.toQColor();
  painter.fillRect(inner, q);
  if (q.alpha() < 255) {
    QPainterPath half;
    // The inner square covers pixels 1 to 10 and right() is 10, so the + 1 puts the triangle's
    // edge at 11, the square's true border.
    half.moveTo(inner.right() + 1, inner.top());
    half.lineTo(inner.right() + 1, inner.bottom() + 1);
    half.lineTo(inner.left(), inner.bottom() + 1);
    half.closeSubpath();
    QColor opaque = q;
    opaque.setAlpha(255);
    painter.fillPath(half, opaque);
  }
  return image;
}

QImage sharedColorSwatchImage(const Color& color) {
  static std::mutex lock;
  static std::map<std::string, QImage> swatches;
  const std::string key = keyString(color);
  std::lock_guard guard(lock);
  auto it = swatches.find(key);
  if (it == swatches.end()) it = swatches.emplace(key, colorSwatchImage(color)).first;
  return it->second;
}
