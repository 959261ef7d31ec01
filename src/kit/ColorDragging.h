#pragma once
// Dragging a colour out of a view: the colour's swatch under the pointer,
// the colour as the drag's only data (Qt's colour type, "application/x-color").
#include <optional>

#include "platform/Color.h"

class QMimeData;

class QDrag;
class QMouseEvent;
class QWidget;

// The drag dragColor runs: view as its source, the swatch as its image
// centred on the pointer. The caller owns it until exec().
QDrag* newColorDrag(const Color& color, QWidget* view);
// Drags the colour from the view and answers YES. Qt drags never slide
// back, so with slideBack YES and NO alike a refused drop leaves the image
// where it was let go.
bool dragColor(const Color& color, const QMouseEvent& event, QWidget* view, bool slideBack);

// The colour as drag data. Device CMYK travels as CMYK, so a colour dragged
// from one ink view to another keeps its inks.
void writeColorToMimeData(QMimeData& data, const Color& color);
// The colour the data carries; nil when it holds none.
std::optional<Color> colorFromMimeData(const QMimeData* data);
