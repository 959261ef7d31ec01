#include "platform/SharedColorPanel.h"

#include <QColorDialog>
#include <QPointer>

namespace {

struct PanelState {
  // Kept for the whole run; should the application take the panel down
  // with its windows, the next use makes a new one.
  QPointer<QColorDialog> dialog;
  Color lastSet;
  bool hasLastSet = false;
};

PanelState& state() {
  static PanelState s;
  return s;
}

}  // namespace

QColorDialog& SharedColorPanel::panel() {
  PanelState& s = state();
  if (!s.dialog) {
    s.dialog = new QColorDialog();
    s.dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons);
    s.dialog->setModal(false);
  }
  return *s.dialog;
}

Color SharedColorPanel::color() {
  PanelState& s = state();
  const QColor shown = panel().currentColor();
  // The dialog keeps 8 bits per channel, so compare at that precision.
  if (s.hasLastSet && s.lastSet.toQColor().rgba() == shown.rgba()) return s.lastSet;
  return Color::fromQColor(shown);
}

void SharedColorPanel::setColor(const Color& color) {
  PanelState& s = state();
  panel().setCurrentColor(color.toQColor());
  s.lastSet = color;
  s.hasLastSet = true;
}
