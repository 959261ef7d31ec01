/*
 * A push button that shows its colour as a swatch icon, opens the colour dialog when clicked and
 * reports a pick through onChange_.
 */
#include "ui/HVColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

HVColorWell::HVColorWell(QWidget* parent, const Color& color) : QPushButton(parent) {
  setFixedSize(44, 24);
  connect(this, &QPushButton::clicked, this, [this] { choose(); });
  setColor(color);
}

void HVColorWell::setColor(const std::optional<Color>& color) {
  if (!color) return;
  color_ = *color;
  // The fixed size must be set before this: 44 x 24 less 14 x 12 leaves 30 x 12, of which the
  // black frame takes one pixel per side.
  QPixmap swatch(size() - QSize(14, 12));
  swatch.fill(Qt::transparent);
  QPainter painter(&swatch);
  painter.fillRect(swatch.rect(), Qt::black);
  painter.fillRect(swatch.rect().adjusted(1, 1, -1, -1), color_.toQColor());
  painter.end();
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
}

void HVColorWell::choose() {
  const QColor chosen = QColorDialog::getColor(color_.toQColor(), this, QString(), QColorDialog::ShowAlphaChannel);
  if (!chosen.isValid()) return;
  setColor(Color::fromQColor(chosen));
  if (onChange_) onChange_(color_);
}
