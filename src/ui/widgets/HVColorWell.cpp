/*
 * Paints a colour as a small icon on a push button and replaces it with what the user picks in a
 * modal dialog. A click goes through choose, which stores the new colour before telling the
 * listener; setColor alone tells nobody.
 */
#include "ui/widgets/HVColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "kit/ModalDialogs.h"

HVColorWell::HVColorWell(QWidget* parent, const Color& color) : QPushButton(parent) {
  setFixedSize(44, 24);
  connect(this, &QPushButton::clicked, this, [this] { choose(); });
  setColor(color);
}

void HVColorWell::setColor(const std::optional<Color>& color) {
  if (!color) return;
  color_ = *color;
  // The constructor fixes the size at 44 by 24 before the first colour, so the swatch is 30 by 12.
  QPixmap swatch(size() - QSize(14, 12));
  swatch.fill(Qt::transparent);
  QPainter painter(&swatch);
  painter.fillRect(swatch.rect(), Qt::black);
  // Checks under the colour, so that a translucent one shows as such.
  const QRect inner = swatch.rect().adjusted(1, 1, -1, -1);
  painter.fillRect(inner, Qt::white);
  // Every second row starts 4 pixels further right, which makes the chequerboard.
  for (int y = inner.top(); y <= inner.bottom(); y += 4)
    for (int x = inner.left() + ((y - inner.top()) / 4 % 2) * 4; x <= inner.right(); x += 8)
      painter.fillRect(QRect(x, y, 4, 4).intersected(inner), QColor(204, 204, 204));
  painter.fillRect(inner, color_.toQColor());
  // Ended first, so that no painter is active on the pixmap when the icon takes it.
  painter.end();
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
}

void HVColorWell::choose() {
  const std::optional<Color> chosen = runColorPanel(color_, this);
  if (!chosen) return;
  setColor(chosen);
  if (onChange_) onChange_(color_);
}

std::optional<Color> HVColorWell::runColorPanel(const Color& initial, QWidget* parent, const QString& title) {
  QColorDialog panel(initial.toQColor(), parent);
  if (!title.isEmpty()) panel.setWindowTitle(title);
  panel.setOption(QColorDialog::ShowAlphaChannel);
  if (ModalDialogs::run(panel) != QDialog::Accepted || !panel.selectedColor().isValid()) return std::nullopt;
  return Color::fromQColor(panel.selectedColor());
}
