/*
 * Paints one list row from values the inspector has stored in the cell: background and drop bars
 * first, then the name, the status mark and the icon. Icon and text colour are virtual, so a
 * subclass changes the picture without touching the layout. The status mark is chosen by name from
 * the tag and layer state, and its image is shared by the cells.
 */
#include "ui/inspectors/NestCell.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <map>

#include "document/objects/GroupObject.h"

QImage NestCell::icon() const {
  // A cell with no object yields a null image, which the drawing code skips.
  return object_ ? object_->iconWithSize(QSizeF(kIconWidth, kIconHeight)) : QImage();
}

QColor NestCell::textColor() const { return QApplication::palette().color(QPalette::ButtonText); }

QFont NestCell::font() {
  QFont font = QApplication::font();
  font.setPixelSize(12);  // the lists' rows are laid out in pixels
  return font;
}

QRectF NestCell::adjustTextRect(const QRectF& frame) const {
  // The indent moves the left edge and takes the same amount off the width, so the right edge
  // stays put. Level 2 starts at 60 and is 130 wide, ending at 190 like level 0.
  return QRectF(frame.x() + kTextLeft + kIndent * level_, frame.y(), kTextWidth - kIndent * level_, frame.height());
}

QString NestCell::statusImageName() const {
  // Tags are row numbers set on reload, and row 0 holds the root, so its layer state is not
  // consulted.
  if (tag_ == 0) return QStringLiteral("active");  // the root is always drawn shown
  if (state_ == 1) return QStringLiteral("inactive");
  if (state_ == 2) return QStringLiteral("disabled");
  return QStringLiteral("active");
}

// Drawn once: a filled eye for shown, an open ring for inactive, a grey bar
// for hidden.
QImage NestCell::statusImage(const QString& name) {
  // Images are kept by name for the life of the process; later calls return the stored one and
  // paint nothing.
  static std::map<QString, QImage> images;
  auto found = images.find(name);
  if (found != images.end()) return found->second;
  QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (name == QLatin1String("active")) {
    p.setPen(QPen(QColor(20, 110, 30), 1.2));
    p.setBrush(QColor(60, 170, 70));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  } else if (name == QLatin1String("inactive")) {
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 8, 8));
  } else {
    // Besides "disabled", a name that is not known ends up here as well.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(130, 130, 130));
    p.drawRect(QRectF(1, 5, 10, 2));
  }
  // Painting must be over before the image is copied into the map.
  p.end();
  return images.emplace(name, image).first->second;
}

void NestCell::drawInteriorWithFrame(QPainter& painter, const QRectF& r) const {
  const QPalette palette = QApplication::palette();
  painter.fillRect(r, highlighted_ ? palette.color(QPalette::Highlight) : palette.color(QPalette::Button));
  // The bars go over the background but under the text and pictures, which are drawn after them.
  if (dragHigh_ == 1) painter.fillRect(QRectF(r.x(), r.y(), r.width(), kBarHeight), Qt::red);
  if (dragHigh_ == 2) painter.fillRect(QRectF(r.x(), r.y() + r.height() - kBarHeight, r.width(), kBarHeight), Qt::red);
  const QFont f = font();
  painter.setFont(f);
  painter.setPen(highlighted_ ? palette.color(QPalette::HighlightedText) : textColor());
  // With the editable flag set the name is left out, while status and icon are still drawn.
  if (!editable_) {
    const QRectF text = adjustTextRect(r);
    const QString shown = QFontMetrics(f).elidedText(name_, Qt::ElideRight, static_cast<int>(text.width()));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  const QImage status = statusImage(statusImageName());
  painter.drawImage(QPointF(r.x() + kStatusLeft, r.y() + (r.height() - status.height()) / 2), status);
  const QImage picture = icon();
  if (!picture.isNull()) {
    // Narrow icons are centred in the icon column: 30 wide starts at 7. A full 40 starts at 2 and
    // ends at 42, just short of the text at 44.
    const qreal x = r.x() + (kIconWidth - picture.width()) / 2.0 + 2;
    painter.drawImage(QPointF(x, r.y() + (r.height() - picture.height()) / 2), picture);
  }
}
