#pragma once
// Colour wells added under the rows of a table-built panel, each in a row
// of its own with a label.
#include <QString>

class HVColorWell;
class QWidget;

namespace basicpanels {

// A new well in the panel's inspector view, above the stretch that closes
// its column; null when the view has no column.
HVColorWell* addColorWell(QWidget* inspector, const QString& label, const QString& name);

}  // namespace basicpanels
