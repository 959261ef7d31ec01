#pragma once
// The application's one colour panel: a non-modal colour dialog that shows
// alpha, made on first use and kept for the whole run. Views put a colour
// into it (a click on a swatch) and operations read the colour of the moment.
// Main thread only; needs the widget application object.
#include "platform/Color.h"

class QColorDialog;

class SharedColorPanel {
 public:
  static QColorDialog& panel();
  // The panel's colour. A colour set here is answered as it was given (its
  // own colour space) until the user picks another one in the panel.
  static Color color();
  static void setColor(const Color& color);
};
