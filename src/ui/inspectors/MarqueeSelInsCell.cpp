/*
 * Draws the icon of a marquee row as a small white page with the selection placed on it. The frame
 * has to be set before the icon is asked for, and the same frame and icon size go to the shape and
 * to the page, so that the two line up.
 */
#include "ui/inspectors/MarqueeSelInsCell.h"

#include <QPainter>

#include <algorithm>

#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"

QImage MarqueeSelInsCell::icon() const {
  GroupObject* object = representedObject().get();
  if (!object || frame_.width() <= 0 || frame_.height() <= 0) return NestCell::icon();
  const QSizeF size(kIconWidth, kIconHeight);
  QImage shape;
  if (auto* marquee = dynamic_cast<Marquee*>(object)) {
    shape = marquee->iconWithSizeForFrame(size, frame_);
  } else if (auto* group = dynamic_cast<MarqueeGroup*>(object)) {
    const auto& members = group->layers();
    const bool any = std::any_of(members.begin(), members.end(),
                                 [](const auto& m) { return dynamic_cast<Marquee*>(m.get()) != nullptr; });
    // A group with no marquee among its direct members leaves the shape null, so the blank page is
    // drawn alone.
    if (any) shape = group->iconWithSizeForFrame(size, frame_);
  }
  // The page as the selection icons place it: fitted, centred.
  const double k = std::min(size.width() / frame_.width(), size.height() / frame_.height());
  // A frame of 200 by 100 gives k = min(0.2, 0.3) = 0.2, hence a page of 40 by 20 at (0, 5).
  const QRectF page((size.width() - k * frame_.width()) / 2, (size.height() - k * frame_.height()) / 2,
                    k * frame_.width(), k * frame_.height());
  QImage image(kIconWidth, kIconHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.fillRect(page, Qt::white);
  painter.save();
  painter.setClipRect(page);
  if (!shape.isNull()) painter.drawImage(0, 0, shape);
  painter.restore();
  painter.setPen(QColor(150, 150, 150));
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is shrunk
  // to stay on the page.
  painter.drawRect(page.adjusted(0, 0, -1, -1));
  return image;
}
