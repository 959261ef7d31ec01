#pragma once
// A click in the document window sets the centre of a panel's operation:
// the two origin fields take the click's position in percent of the box
// that the panel's bounds matrix chooses (tag 0: the whole document, any
// other tag: the layer). The data changes when the panel's settings are
// next written.
#include "kit/NSGeometry.h"

class Document;
class Layer;
class QButtonGroup;
class QLineEdit;

// The point in document coordinates. A missing layer or document, or an
// empty box, leaves the fields as they were.
void setCentreFromClick(NSPoint point, const Layer* layer, const Document* document, int boundsTag,
                        QLineEdit* originX, QLineEdit* originY);
// The same with the tag of the matrix's selected cell (-1, as the layer,
// when none is selected).
void setCentreFromClick(NSPoint point, const Layer* layer, const Document* document, const QButtonGroup* bounds,
                        QLineEdit* originX, QLineEdit* originY);
